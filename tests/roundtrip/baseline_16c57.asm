; A PIC16C57 image, to be read with the device list's generic "PIC16C5x": HS oscillator, code
; protection and watchdog on, a CALL into page 1, and a configuration word without symbols.
        LIST    P=16C57
        INCLUDE "p16c57.inc"
        __CONFIG _HS_OSC & _WDT_ON & _CP_ON

        ORG     0x07FF
        GOTO    START

        ORG     0x0000
START   MOVLW   0xFF
        TRIS    PORTA
        CLRF    PORTB
        MOVLW   0x00
        TRIS    PORTB
LOOP    BSF     STATUS, PA0
        CALL    STEP
        BCF     STATUS, PA0
        MOVWF   PORTB
        CLRWDT
        GOTO    LOOP

        ORG     0x0200
STEP    INCF    0x10, F
        MOVF    0x10, W
        RETLW   0
        END
