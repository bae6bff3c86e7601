; A compiler's image: the reset vector's record, the ID words and the EEPROM data all come twice
; in its HEX file (the round trip writes every record again before the end).
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC
        __IDLOCS H'0102'

        ORG     0x0000
        MOVLW   0x00
        MOVWF   PCLATH
        GOTO    MAIN
        NOP
        ORG     0x0004
        RETFIE
MAIN    BSF     STATUS, RP0
        CLRF    TRISB
        BCF     STATUS, RP0
LOOP    INCF    PORTB, F
        CALL    WAIT
        GOTO    LOOP
WAIT    DECFSZ  0x0C, F
        GOTO    WAIT
        RETURN

        ORG     0x2100
        DE      0x12, 0x34, 0x56
        END
