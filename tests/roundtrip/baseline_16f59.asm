; A PIC16F59 program that works in all 8 register banks: FSR bits 5 to 7 choose the bank of the
; file addresses 10-1F, set by MOVLW and MOVWF FSR, by BSF and BCF of FSR (BANKSEL's form; gpasm's
; own BANKSEL stops at 4 banks) and by CLRF FSR; 00-0F are the same registers in every bank.
        LIST    P=16F59
        INCLUDE "p16f59.inc"
        __CONFIG _HS_OSC & _WDT_OFF & _CP_OFF

        ORG     0x0000
        MOVLW   0x00
        TRIS    PORTC
        MOVLW   0x30            ; bank 1
        MOVWF   FSR
        MOVWF   0x30
        MOVF    PORTA, W        ; the ports are in every bank
        MOVWF   0x3F
        BCF     FSR, 5          ; bank 0
        BSF     FSR, 6          ; bank 2
        CLRF    0x55
        BSF     FSR, 5          ; bank 3
        INCF    0x70, F
        MOVLW   0x90            ; bank 4
        MOVWF   FSR
        DECF    0x9A, F
        BSF     FSR, 5          ; bank 5
        SWAPF   0xB1, W
        BCF     FSR, 5          ; bank 4
        BSF     FSR, 6          ; bank 6
        MOVWF   0xD2
        BSF     FSR, 5          ; bank 7
        MOVWF   0xFF
        MOVWF   PORTE
        CLRF    FSR             ; bank 0
        MOVWF   0x1C
        MOVLW   0xB0            ; bank 5, then an increment the listing does not follow: bank 0
        MOVWF   FSR
        INCF    FSR, F
        MOVWF   0x11
        GOTO    0x0000
        END
