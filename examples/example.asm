; A small program for the PIC16F84: blinks PORTB from a counter, with an interrupt routine.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC

COUNT   EQU     0x0C
DELAY   EQU     0x0D

        ORG     0x0000
        GOTO    START
        NOP
        NOP
        NOP
        ORG     0x0004
        MOVWF   DELAY           ; interrupt: keep W, clear the flag, return
        BCF     INTCON, T0IF
        RETFIE
START   BSF     STATUS, RP0     ; bank 1: both ports are outputs
        CLRF    TRISA
        MOVLW   0x00
        MOVWF   TRISB
        BCF     STATUS, RP0     ; bank 0
        MOVLW   0x07
        TRIS    PORTA
        CLRF    PORTB
        CLRF    COUNT
LOOP    INCF    COUNT, F
        MOVF    COUNT, W
        MOVWF   PORTB
        CALL    WAIT
        BTFSS   PORTA, 4
        GOTO    LOOP
        CLRWDT
        SLEEP
        GOTO    LOOP
WAIT    MOVLW   0xFF
        MOVWF   DELAY
WAIT1   DECFSZ  DELAY, F
        GOTO    WAIT1
        RETLW   0x00

        ORG     0x2100
        DE      0x41, 0x42
        END
