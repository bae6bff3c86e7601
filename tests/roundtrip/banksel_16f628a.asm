; gpasm's BANKSEL on a part whose register section names banks 0 and 1: BANKSEL TRISB writes
; BSF STATUS,RP0 and BCF STATUS,RP1, and the clear of RP1 must not take the bank back to 0. A
; CLRF STATUS, and MOVLW / MOVWF STATUS, set the bank as they write the bits.
        LIST    P=16F628A
        INCLUDE "p16f628a.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _HS_OSC & _LVP_OFF & _MCLRE_ON & _BOREN_OFF

        ORG     0x0000
START   BANKSEL TRISB
        CLRF    TRISB
        MOVWF   TRISA
        BANKSEL PORTB
        CLRF    PORTB
        BANKSEL PR2
        MOVWF   PR2
        CLRF    STATUS
        MOVWF   PORTA
        MOVLW   0x20
        MOVWF   STATUS
        MOVWF   OPTION_REG
        BCF     STATUS, RP0
        INCF    PORTB, F
        GOTO    START
        END
