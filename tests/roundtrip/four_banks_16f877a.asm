; A PIC16F877A program that uses registers of all four banks, chosen by RP0 and RP1: the data
; EEPROM registers of banks 2 and 3, general purpose registers with no name in each bank, and
; STATUS and FSR as the core registers every bank shares.
        LIST    P=16F877A
        INCLUDE "p16f877a.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _HS_OSC & _LVP_OFF & _BODEN_ON

        ORG     0x0000
        GOTO    start
        ORG     0x0004
        RETFIE

start   BCF     STATUS, RP1
        BSF     STATUS, RP0     ; bank 1
        CLRF    TRISB
        MOVWF   0xA0
        BSF     STATUS, RP1     ; bank 3
        BCF     EECON1, EEPGD
        BSF     EECON1, RD
        MOVWF   0x1A0
        BCF     STATUS, RP0     ; bank 2
        MOVF    EEDATA, W
        MOVWF   EEADR
        MOVWF   0x110
        INCF    FSR, F
        BCF     STATUS, RP1     ; bank 0
        MOVWF   PORTB
        MOVWF   0x20
        BSF     STATUS, RP1     ; bank 2 through RP1 alone
        MOVWF   EEDATH
        BCF     STATUS, RP1
        GOTO    start
        END
