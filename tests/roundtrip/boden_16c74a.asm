; A PIC16C74A with brown-out reset off, which the listing's symbolic __CONFIG line cannot name.
        LIST    P=16C74A
        INCLUDE "p16c74a.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _BODEN_OFF & _HS_OSC

        ORG     0x0000
START   BSF     STATUS, RP0
        CLRF    TRISD
        BCF     STATUS, RP0
        INCF    PORTD, F
        GOTO    START
        END
