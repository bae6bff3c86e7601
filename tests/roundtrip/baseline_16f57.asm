; A PIC16F57 program over its 4 pages of 512 words: the reset vector at the last word, PAGESEL
; (BSF and BCF of STATUS,PA0 and PA1) before every CALL and GOTO into another page, CALLs into
; the first half of the second page, a return to page 0 and a computed jump through PCL.
        LIST    P=16F57
        INCLUDE "p16f57.inc"
        __CONFIG _XT_OSC & _WDT_OFF & _CP_OFF

COUNT   EQU     0x08
INDEX   EQU     0x09

        ORG     0x07FF
        GOTO    MAIN            ; the reset clears PA0 and PA1: page 0

        ORG     0x0000
MAIN    MOVLW   0x00
        TRIS    PORTB
        MOVLW   0xF0
        TRIS    PORTC
        CLRF    COUNT
AGAIN   PAGESEL DIGIT
        MOVF    COUNT, W
        CALL    DIGIT
        PAGESEL MAIN
        MOVWF   PORTB
        PAGESEL SHOW
        CALL    SHOW
        PAGESEL MAIN
        INCF    COUNT, F
        BTFSC   COUNT, 4
        CLRF    COUNT
        PAGESEL FAR2
        GOTO    FAR2
BACK    CLRWDT
        GOTO    AGAIN

; Page 1: called from page 0. CALL reaches the first 256 words of a page.
        ORG     0x0200
DIGIT   ANDLW   0x0F
        ADDWF   PCL, F
        RETLW   0x3F
        RETLW   0x06
        RETLW   0x5B
        RETLW   0x4F
        RETLW   0x66
        RETLW   0x6D
        RETLW   0x7D
        RETLW   0x07
        RETLW   0x7F
        RETLW   0x6F
        RETLW   0x77
        RETLW   0x7C
        RETLW   0x39
        RETLW   0x5E
        RETLW   0x79
        RETLW   0x71
SHOW    MOVWF   INDEX
        BSF     PORTC, 0
        CALL    PAUSE           ; PA bits unchanged: page 1
        BCF     PORTC, 0
        RETLW   0
PAUSE   DECFSZ  INDEX, F
        GOTO    PAUSE
        RETLW   0

; Page 2 and page 3: a GOTO through both, and back to page 0.
        ORG     0x0400
FAR2    PAGESEL FAR3
        GOTO    FAR3
        ORG     0x0600
FAR3    NOP
        PAGESEL BACK
        GOTO    BACK
        END
