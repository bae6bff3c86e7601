; Every instruction of the enhanced mid-range core at the ends of its operands, MOVLB into every
; bank, every MOVIW and MOVWI form, BRA at both ends of its reach, code in both pages, ID words,
; two configuration words and data EEPROM; assembled as INHX32.
        LIST    P=16F1827
        INCLUDE "p16f1827.inc"
        __CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF & _PWRTE_ON & _MCLRE_OFF & _CP_OFF
        __CONFIG _CONFIG2, _WRT_OFF & _PLLEN_OFF & _STVREN_ON & _LVP_OFF

        ORG     0x0000
        GOTO    START
        ORG     0x0004
        RETFIE

START   MOVLB   0
        MOVLP   0x7F
        MOVLP   0
; Byte-oriented operations, both destinations, file addresses 00 and 7F.
        ADDWF   INDF0, W
        ADDWF   0x7F, F
        ADDWFC  PORTA, W
        ADDWFC  0x7F, F
        ANDWF   STATUS, F
        ASRF    WREG, F
        ASRF    0x20, W
        LSLF    INDF1, W
        LSLF    0x7F, F
        LSRF    0x00, W
        LSRF    0x7F, F
        CLRF    0x00
        CLRF    0x7F
        CLRW
        COMF    PORTB, F
        DECF    FSR0L, W
        DECFSZ  0x70, F
        INCF    FSR1H, F
        INCFSZ  0x7F, W
        IORWF   BSR, W
        MOVF    0x2F, W
        MOVWF   0x00
        MOVWF   0x7F
        RLF     0x7E, F
        RRF     0x21, W
        SUBWF   TMR0, F
        SUBWFB  0x00, W
        SUBWFB  0x7F, F
        SWAPF   0x22, W
        XORWF   0x23, F
; Bit-oriented operations, bits 0 and 7.
        BCF     0x00, 0
        BCF     0x7F, 7
        BSF     PORTA, 0
        BSF     0x7F, 7
        BTFSC   STATUS, Z
        BTFSC   0x7F, 7
        BTFSS   0x00, 0
        BTFSS   INTCON, 7
; Literal operations at 00 and FF.
        ADDLW   0x00
        ADDLW   0xFF
        ANDLW   0x00
        ANDLW   0xFF
        IORLW   0x00
        IORLW   0xFF
        MOVLW   0x00
        MOVLW   0xFF
        SUBLW   0x00
        SUBLW   0xFF
        XORLW   0x00
        XORLW   0xFF
; Every bank, with a register of no name in each.
        VARIABLE bnk
bnk = 0
        WHILE bnk < .32
        MOVLB   bnk
        MOVWF   0x20 + bnk
bnk += 1
        ENDW
        MOVLB   0
; FSR arithmetic and the indirect moves.
        ADDFSR  FSR0, .31
        ADDFSR  FSR0, -.32
        ADDFSR  FSR1, 0
        ADDFSR  FSR1, -1
        MOVIW   ++FSR0
        MOVIW   --FSR0
        MOVIW   FSR0++
        MOVIW   FSR0--
        MOVIW   ++FSR1
        MOVIW   --FSR1
        MOVIW   FSR1++
        MOVIW   FSR1--
        MOVWI   ++FSR0
        MOVWI   --FSR0
        MOVWI   FSR0++
        MOVWI   FSR0--
        MOVWI   ++FSR1
        MOVWI   --FSR1
        MOVWI   FSR1++
        MOVWI   FSR1--
        MOVIW   .31[FSR0]
        MOVIW   -.32[FSR1]
        MOVWI   0[FSR0]
        MOVWI   -.32[FSR0]
        MOVWI   .31[FSR1]
; Control: BRA to the farthest word back and ahead, a computed jump, calls through W and PCLATH.
BACK    NOP
        FILL    (NOP), .254
        BRA     BACK             ; offset -256
        BRA     AHEAD            ; offset +255
        FILL    (NOP), .255
AHEAD   MOVLW   LOW TABLE
        BRW
TABLE   RETLW   0x00
        RETLW   0xFF
        RETURN
        MOVLP   HIGH FAR
        CALL    FAR
        CALLW
        PAGESEL START
        GOTO    START
        CLRWDT
        SLEEP
        OPTION
        TRIS    PORTA - PORTA + 5
        TRIS    7
        RESET

; Page 1.
        ORG     0x0800
FAR     MOVLP   0
        CALL    START
        MOVLP   HIGH FAR
        GOTO    FAR

; ID words, then data EEPROM.
        ORG     0x8000
        DW      0x0001, 0x0203, 0x3FFF, 0x0000
        ORG     0xF000
        DE      "Hitaki", 0x00, 0xFF
        END
