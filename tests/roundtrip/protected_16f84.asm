; Full code protection on a PIC16F84: the configuration word 000BH, bits 13 to 4 clear.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_ON & _WDT_OFF & _PWRTE_OFF & _RC_OSC

        ORG     0x0000
START   INCF    PORTB, F
        GOTO    START
        END
