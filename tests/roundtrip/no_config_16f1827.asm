; An enhanced program without a __CONFIG line, as a compiler's start-up code may be written when
; the configuration comes from elsewhere: the image holds no configuration word, and the listing
; must name none.
        LIST    P=16F1827
        INCLUDE "p16f1827.inc"

        ORG     0x0000
        GOTO    MAIN
        ORG     0x0004
        RETFIE

MAIN    MOVLB   1
        CLRF    TRISB
        MOVLB   0
        CLRF    PORTB
LOOP    INCF    PORTB, F
        CALL    DELAY
        BRA     LOOP

DELAY   MOVLW   0x40
        MOVWF   0x70
DELAY1  DECFSZ  0x70, F
        BRA     DELAY1
        RETURN
        END
