; Every instruction of the baseline (12-bit) core at the ends of its operands, on a PIC12F508:
; file addresses 00 and 1F, both destinations, bits 0 and 7, literals 00 and FF, CALL and GOTO at
; both ends of the page, TRIS to each port address, a computed jump through PCL, and the ID and
; configuration words.
        LIST    P=12F508
        INCLUDE "p12f508.inc"
        __CONFIG _IntRC_OSC & _WDT_ON & _CP_ON & _MCLRE_OFF
        __IDLOCS 0x0F0F

        ORG     0x0000
        GOTO    START
TABLE   ADDWF   PCL, F
        RETLW   0x00
        RETLW   0xFF
        RETLW   'A'
START   NOP
        OPTION
        SLEEP
        CLRWDT
        TRIS    5
        TRIS    GPIO
        TRIS    7
        MOVWF   INDF
        MOVWF   0x1F
        CLRW
        CLRF    TMR0
        CLRF    0x1F
        SUBWF   FSR, W
        SUBWF   0x1F, F
        DECF    OSCCAL, W
        DECF    0x1F, F
        IORWF   GPIO, W
        IORWF   0x1F, F
        ANDWF   0x07, W
        ANDWF   0x1F, F
        XORWF   0x08, W
        XORWF   0x1F, F
        ADDWF   0x09, W
        ADDWF   0x1F, F
        MOVF    0x0A, W
        MOVF    0x1F, F
        COMF    0x0B, W
        COMF    0x1F, F
        INCF    0x0C, W
        INCF    0x1F, F
        DECFSZ  0x0D, W
        DECFSZ  0x1F, F
        RRF     0x0E, W
        RRF     0x1F, F
        RLF     0x0F, W
        RLF     0x1F, F
        SWAPF   0x10, W
        SWAPF   0x1F, F
        INCFSZ  0x11, W
        INCFSZ  0x1F, F
        BCF     STATUS, 0
        BCF     0x1F, 7
        BSF     0x12, 0
        BSF     0x1F, 7
        BTFSC   0x13, 0
        BTFSC   0x1F, 7
        BTFSS   0x14, 0
        BTFSS   0x1F, 7
        RETLW   0x00
        RETLW   0xFF
        MOVLW   0x00
        MOVLW   0xFF
        IORLW   0x00
        IORLW   0xFF
        ANDLW   0x00
        ANDLW   0xFF
        XORLW   0x00
        XORLW   0xFF
        MOVLW   2
        CALL    TABLE
        CALL    LAST
        GOTO    FAR
        ORG     0x00FF
LAST    RETLW   0x80
        ORG     0x01FE
FAR     GOTO    START
        MOVLW   0x34            ; the calibration word
        END
