; A PIC16F527, a baseline part with MOVLB, RETURN and RETFIE: MOVLB (BANKSEL's form here) chooses
; the bank of every file address, the interrupt vector at 0004H ends with RETFIE, a CALL returns
; by RETURN, and the data flash at 0400H holds bytes of a table.
        LIST    P=16F527
        INCLUDE "p16f527.inc"
        __CONFIG _FOSC_INTRC_IO & _WDTE_OFF & _CP_OFF & _MCLRE_OFF & _BOREN_ON
        __IDLOCS 0x0527

        ORG     0x0000
        GOTO    START
        ORG     0x0004
        BANKSEL EECON
        BCF     EECON, 3
        MOVLB   0
        RETFIE

START   BANKSEL ANSEL
        CLRF    ANSEL
        MOVLB   0
        CLRF    PORTA
        MOVLW   0x00
        TRIS    PORTC
        CALL    READ
        BANKSEL VRCON
        MOVWF   VRCON
        MOVLB   3
        MOVWF   0x70
        BSF     STATUS, PA0     ; page 1
        GOTO    TAIL

READ    MOVLB   1
        MOVLW   0x00
        MOVWF   EEADR
        BSF     EECON, 0
        MOVF    EEDATA, W
        MOVLB   0
        RETURN

        ORG     0x0200
TAIL    SLEEP
        BCF     STATUS, PA0
        GOTO    START

        ORG     0x0400
        DE      0x12, 0x34, 0x56, 0xFF
        END
