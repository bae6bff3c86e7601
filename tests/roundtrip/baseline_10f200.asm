; A PIC10F200 blinker: the reset's calibration value kept in OSCCAL, OPTION and TRIS GPIO (the
; baseline core's own instructions, no registers), CALL to a delay, the ID words and the
; oscillator calibration word that the chip keeps in its last program word (MOVLW, 00FFH).
        LIST    P=10F200
        INCLUDE "p10f200.inc"
        __CONFIG _WDT_OFF & _CP_OFF & _MCLRE_OFF
        __IDLOCS 0x1A2B

COUNT   EQU     0x10
LED     EQU     1

        ORG     0x0000
START   MOVWF   OSCCAL          ; W holds the calibration value after the reset
        MOVLW   b'11011111'     ; timer 0 on the instruction clock: GP2 is a pin
        OPTION
        MOVLW   b'11111001'     ; GP1 and GP2 outputs
        TRIS    GPIO
LOOP    BSF     GPIO, LED
        CALL    DELAY
        BCF     GPIO, LED
        CALL    DELAY
        BTFSS   GPIO, 3         ; a button on GP3 stops the blinking
        SLEEP
        CLRWDT
        GOTO    LOOP

DELAY   MOVLW   0x40
        MOVWF   COUNT
WAIT    DECFSZ  COUNT, F
        GOTO    WAIT
        RETLW   0

; The calibration word: the factory's MOVLW at the reset vector, the last program word.
        ORG     0x00FF
        MOVLW   0x24
        END
