; A baseline program that selects the page of its call before 0004 and calls from 0004 on: the
; 12-bit core has no interrupt vector, so the page bits still hold there.
        LIST    P=16F57
        INCLUDE "p16f57.inc"
        __CONFIG _XT_OSC & _WDT_OFF & _CP_OFF

        ORG     0x07FF
        GOTO    START

        ORG     0x0000
START   MOVLW   0x00
        TRIS    PORTB
        PAGESEL FAR
        CALL    FAR
        PAGESEL HIGH3
        GOTO    HIGH3

        ORG     0x0210
FAR     MOVWF   PORTB
        RETLW   0

        ORG     0x0640
HIGH3   INCF    PORTB, F
        PAGESEL START
        GOTO    START
        END
