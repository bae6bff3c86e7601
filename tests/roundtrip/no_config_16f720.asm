; A PIC16F720 program without a __CONFIG line. The part's header names its watchdog and
; oscillator bits otherwise than the window's options (_WDTEN_OFF, _FOSC_INTOSCIO), so with no
; configuration word in the image the listing must name none.
        LIST    P=16F720
        INCLUDE "p16f720.inc"

        ORG     0x0000
        GOTO    MAIN
        ORG     0x0004
        RETFIE

MAIN    BSF     STATUS, RP0
        CLRF    TRISC
        BSF     STATUS, RP1     ; bank 3
        CLRF    ANSELC
        BCF     STATUS, RP0
        BCF     STATUS, RP1
LOOP    INCF    PORTC, F
        CALL    DELAY
        GOTO    LOOP

DELAY   MOVLW   0x40
        MOVWF   0x70
DELAY1  DECFSZ  0x70, F
        GOTO    DELAY1
        RETURN
        END
