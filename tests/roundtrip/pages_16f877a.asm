; Code in all four pages of a PIC16F877A: calls made with PAGESEL and with PCLATH set by hand
; (BSF/BCF PCLATH, MOVLW/MOVWF PCLATH, CLRF PCLATH), jumps inside pages 1 to 3, and a bootloader
; at 1F00H.
        LIST    P=16F877A
        INCLUDE "p16f877a.inc"
        __CONFIG _CP_OFF & _DEBUG_OFF & _WRT_OFF & _CPD_OFF & _LVP_OFF & _BODEN_ON & _PWRTE_ON & _WDT_OFF & _HS_OSC

        ORG     0x0000
        PAGESEL BOOT
        GOTO    BOOT
        ORG     0x0004
        RETFIE
MAIN    PAGESEL ONE
        CALL    ONE
        PAGESEL TWO
        CALL    TWO
        PAGESEL THREE
        CALL    THREE
        BSF     PCLATH, 3
        BCF     PCLATH, 4
        CALL    ONE_B
        MOVLW   HIGH TWO_B
        MOVWF   PCLATH
        CALL    TWO_B
        CLRF    PCLATH
        CALL    SHORT
        GOTO    MAIN
SHORT   RETURN

        ORG     0x0800
ONE     MOVLW   0x01
ONE_L   DECFSZ  0x20, F
        GOTO    ONE_L
        RETURN
ONE_B   CALL    ONE
        RETURN

        ORG     0x1000
TWO     MOVLW   0x02
        CALL    TWO_B
        RETURN
TWO_B   RETLW   0x22

        ORG     0x1800
THREE   MOVWF   0x21
        BCF     PCLATH, 3
        CALL    TWO_B
        BSF     PCLATH, 3
THREE_L BTFSS   0x21, 0
        GOTO    THREE_L
        RETURN

        ORG     0x1F00
BOOT    BSF     STATUS, RP0
        CLRF    TRISB
        BCF     STATUS, RP0
        CLRF    PCLATH
        GOTO    MAIN
        END
