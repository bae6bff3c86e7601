; Every instruction of the 14-bit core but TRIS, in both banks, for the round trip through gpasm.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_ON & _PWRTE_ON & _HS_OSC

VALUE   EQU     0x0C
TEMP    EQU     0x2F

        ORG     0x0000
        GOTO    MAIN
        NOP
        NOP
        NOP
        ORG     0x0004
ISR     MOVWF   TEMP
        SWAPF   STATUS, W
        BCF     INTCON, T0IF
        RETFIE
MAIN    CLRW
        CLRF    VALUE
        ADDLW   0x01
        ANDLW   0xF0
        IORLW   0x0F
        MOVLW   0xA5
        SUBLW   0x10
        XORLW   0xFF
        ADDWF   VALUE, F
        ANDWF   VALUE, W
        COMF    VALUE, F
        DECF    VALUE, F
        INCF    VALUE, W
        IORWF   PORTB, F
        MOVF    VALUE, W
        MOVWF   PORTB
        RLF     VALUE, F
        RRF     VALUE, W
        SUBWF   TEMP, F
        SWAPF   TEMP, W
        XORWF   TEMP, F
        BSF     STATUS, RP0
        MOVLW   0x00
        MOVWF   TRISB
        CLRF    TRISA
        OPTION
        BCF     OPTION_REG, 7
        BSF     EECON1, 0
        BCF     STATUS, RP0
LOOP    DECFSZ  VALUE, F
        GOTO    LOOP
        INCFSZ  VALUE, F
        CALL    SUB
        BTFSC   PORTA, 0
        BTFSS   PORTA, 1
        CLRWDT
        SLEEP
        GOTO    LOOP
SUB     MOVLW   0x3F
        MOVWF   EEDATA
        CALL    TABLE
        RETURN
TABLE   ADDWF   PCL, F
        RETLW   'H'
        RETLW   'i'
        RETLW   0x00

        ORG     0x2100
        DE      "OK", 0x00, 0xFF
        END
