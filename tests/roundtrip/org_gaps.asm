; Code with gaps: the reset vector, an interrupt routine, a look-up table at 0200H reached through
; PCL, more code at 0300H, and EEPROM data at 2100H. Every block must land at its own address.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC

COUNT   EQU     0x0C

        ORG     0x0000
        GOTO    MAIN
        ORG     0x0004
        RETFIE
MAIN    CLRF    COUNT
NEXT    MOVF    COUNT, W
        CALL    DIGIT
        MOVWF   PORTB
        CALL    DELAY
        INCF    COUNT, F
        GOTO    NEXT

        ORG     0x0200
DIGIT   ADDWF   PCL, F
        RETLW   0x3F
        RETLW   0x06
        RETLW   0x5B
        RETLW   0x4F

        ORG     0x0300
DELAY   MOVLW   0x40
        MOVWF   COUNT
SPIN    DECFSZ  COUNT, F
        GOTO    SPIN
        RETURN

        ORG     0x2100
        DE      0x10, 0x20, 0x30
        END
