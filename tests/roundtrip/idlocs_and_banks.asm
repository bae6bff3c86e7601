; ID locations, default-named registers in both banks and a bank switch by INCF STATUS.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_OFF & _RC_OSC
        __IDLOCS H'1234'

        ORG     0x0000
START   MOVLW   0x20
        MOVWF   FSR
CLEAR   CLRF    INDF
        INCF    FSR, F
        BTFSS   FSR, 6
        GOTO    CLEAR
        BSF     PORTB, 1        ; any BSF makes the next STATUS arithmetic pick bank 1
        INCF    STATUS, F
        MOVWF   0x20            ; named in bank 1: AA0
        MOVF    0x4F, W
        BCF     STATUS, RP0
        MOVWF   0x20            ; bank 0: A20
        MOVWF   0x07
        GOTO    START
        END
