; A part whose port is GPIO: its TRIS word is rewritten as MOVWF of the register that the part
; itself has in bank 1 (TRISIO), between the bank lines; a TRIS word of no port stays a DW line.
        LIST    P=12F675
        INCLUDE "p12f675.inc"
        __CONFIG _CPD_OFF & _CP_OFF & _BODEN_OFF & _MCLRE_OFF & _PWRTE_ON & _WDT_OFF & _INTRC_OSC_NOCLKOUT

        ORG     0x0000
        GOTO    START
        DW      0x0061          ; TRIS 1: no port

        ORG     0x0010
START   MOVLW   0x0F
        DW      0x0065          ; TRIS GPIO
        MOVWF   GPIO
        BSF     STATUS,RP0
        CLRF    ANSEL
        BCF     STATUS,RP0
LOOP    INCF    GPIO,F
        GOTO    LOOP
        END
