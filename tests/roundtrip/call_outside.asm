; A call to 03FFH, where the chip keeps its calibration RETLW that the image does not hold.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _RC_OSC

        ORG     0x0000
        CALL    0x03FF
        MOVWF   0x20
        GOTO    0x0000
        END
