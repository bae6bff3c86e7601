; The PIC16F88's two configuration words, at 2007H and 2008H.
        LIST    P=16F88
        INCLUDE "p16f88.inc"
        __CONFIG _CONFIG1, _CP_OFF & _LVP_OFF & _BODEN_OFF & _MCLR_ON & _PWRTE_ON & _WDT_OFF & _INTRC_IO
        __CONFIG _CONFIG2, _IESO_OFF & _FCMEN_OFF

        ORG     0x0000
START   BSF     STATUS, RP0
        CLRF    TRISB
        BCF     STATUS, RP0
        INCF    PORTB, F
        GOTO    START
        END
