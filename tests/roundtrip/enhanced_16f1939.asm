; A PIC16F1939 program spread over its 8 pages up to the last word: calls and jumps between pages
; through MOVLP and PAGESEL, a jump table by BRW and one by CALLW, linear RAM through FSR0, 16-bit
; arithmetic with the carry instructions, a call outside the image, ID words, two configuration
; words and EEPROM data.
        LIST    P=16F1939
        INCLUDE "p16f1939.inc"
        __CONFIG _CONFIG1, _FOSC_HS & _WDTE_SWDTEN & _PWRTE_OFF & _MCLRE_ON & _CP_OFF & _CPD_ON & _BOREN_OFF & _CLKOUTEN_ON & _IESO_ON & _FCMEN_ON
        __CONFIG _CONFIG2, _WRT_BOOT & _VCAPEN_OFF & _PLLEN_OFF & _STVREN_OFF & _BORV_HI & _LVP_ON

        CBLOCK  0x20
        accL, accH, argL, argH
        ENDC

        ORG     0x0000
        MOVLP   HIGH start
        GOTO    start
        ORG     0x0004
        RETFIE

; Page 0: the main loop.
start   MOVLW   HIGH 0x2000     ; linear RAM from its start
        MOVWF   FSR0H
        CLRF    FSR0L
        MOVLW   .80
        MOVWF   argL
clear   CLRW
        MOVWI   FSR0++
        DECFSZ  argL, F
        BRA     clear
        MOVLP   HIGH add16
        CALL    add16
        MOVLP   HIGH table7
        CALL    table7
        PAGESEL jump3
        CALL    jump3
        MOVLP   HIGH 0x2345         ; a routine the image does not hold
        CALL    0x2345
        MOVLP   0
        MOVLW   LOW pick
        CALLW
        CLRF    PCLATH
        GOTO    start
pick    RETLW   .0

; Page 3: 16-bit arithmetic.
        ORG     0x1800
add16   MOVF    argL, W
        ADDWF   accL, F
        MOVF    argH, W
        ADDWFC  accH, F
        MOVF    argL, W
        SUBWF   accL, F
        MOVF    argH, W
        SUBWFB  accH, F
        MOVLB   .31
        MOVF    TOSL, W
        MOVLB   0
        RETURN

jump3   MOVF    accL, W
        ANDLW   0x03
        BRW
        BRA     case0
        BRA     case1
        BRA     case2
        RETURN
case0   MOVLP   HIGH far7
        GOTO    far7
case1   BSF     PCLATH, 3       ; page 1 by hand
        BCF     PCLATH, 4
        GOTO    0x0900
case2   RETURN

; Page 1, reached by hand above.
        ORG     0x0900
        MOVIW   1[FSR1]
        MOVWI   -1[FSR1]
        ADDFSR  FSR1, 2
        RETURN

; Page 7, up to the last word.
        ORG     0x3800
table7  MOVLW   LOW tab
        BRW
tab     RETLW   'A'
        RETLW   'B'
far7    MOVLB   .4
        CLRF    0x20
        MOVLB   .30
        COMF    0x7F, F
        MOVLP   0
        GOTO    start
        ORG     0x3FFE
        NOP
        RESET

        ORG     0x8000
        DW      0x3FFF, 0x3FFF, 0x1234, 0x2ABC
        ORG     0xF000
        DE      "EEPROM"
        END
