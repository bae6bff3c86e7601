; gpasm's BANKSEL through the four banks of a PIC16F877A, each bank's registers named, and a
; CLRF STATUS back to bank 0.
        LIST    P=16F877A
        INCLUDE "p16f877a.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _HS_OSC & _LVP_OFF

        ORG     0x0000
START   BANKSEL TRISB
        CLRF    TRISB
        BANKSEL EEDATA
        MOVWF   EEDATA
        BANKSEL EECON1
        BSF     EECON1, RD
        BANKSEL TRISC
        CLRF    TRISC
        CLRF    STATUS
        MOVWF   PORTC
        BANKSEL EEADR
        MOVF    EEADR, W
        BANKSEL PORTB
        MOVWF   PORTB
        GOTO    START
        END
