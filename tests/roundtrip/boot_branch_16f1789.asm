; A boot loader at the top of a PIC16F1789's 16K words, reached from the reset vector by a BRA
; with a negative offset: the 15-bit program counter wraps from 0000 to 7FA1, which is 3FA1 of
; this part's memory. The application's own BRAs keep their labels.
        LIST    P=16F1789
        INCLUDE "p16f1789.inc"
        __CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF & _MCLRE_ON & _CP_OFF
        __CONFIG _CONFIG2, _WRT_OFF & _LVP_OFF

        ORG     0x0000
        BRA     $-0x5F          ; to the boot loader at (7FA1)
        ORG     0x0004
        RETFIE

APP     MOVLB   0
        CLRF    PORTA
APP1    INCF    PORTA, F
        BRA     APP1

        ORG     0x3FA1
BOOT    MOVLB   3
        CLRF    ANSELA
        MOVLB   0
        BTFSS   PORTA, 0        ; stay in the loader while RA0 is low
        BRA     STAY
        PAGESEL APP
        GOTO    APP
STAY    MOVLB   0
        CLRF    PORTB
        BRA     STAY
        END
