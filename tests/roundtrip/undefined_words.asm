; Words that are no instruction of the 14-bit core, between ordinary ones: each keeps its place.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC

        ORG     0x0000
START   MOVLW   0x12
        DW      0x3B00
        MOVWF   PORTB
        DW      0x0002, 0x001F, 0x3BFF
        GOTO    START
        END
