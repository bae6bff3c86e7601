; An image that begins at 0200H: an application placed above a bootloader that is not part of it.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_ON & _PWRTE_OFF & _HS_OSC

        ORG     0x0200
APP     BSF     STATUS, RP0
        CLRF    TRISB
        BCF     STATUS, RP0
LOOP    COMF    PORTB, F
        CLRWDT
        GOTO    LOOP
        END
