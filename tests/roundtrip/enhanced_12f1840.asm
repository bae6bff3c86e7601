; A small PIC12F1840 program in the usual style: an interrupt that counts timer overflows, the
; UART set up through BANKSEL, a table read by BRW, a routine in page 1 reached through PAGESEL,
; a byte of data EEPROM read at start, and its ID and configuration words.
        LIST    P=12F1840
        INCLUDE "p12f1840.inc"
        __CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF & _PWRTE_ON & _MCLRE_ON & _CP_ON & _CPD_OFF & _BOREN_ON & _CLKOUTEN_OFF & _IESO_OFF & _FCMEN_OFF
        __CONFIG _CONFIG2, _WRT_OFF & _PLLEN_ON & _STVREN_ON & _BORV_LO & _LVP_OFF

        CBLOCK  0x70            ; common RAM, seen from every bank
        ticks
        count
        ENDC

        ORG     0x0000
        PAGESEL main
        GOTO    main

        ORG     0x0004
isr     BANKSEL PIR1
        BTFSS   PIR1, TMR1IF
        RETFIE
        BCF     PIR1, TMR1IF
        INCF    ticks, F
        RETFIE

digit   BRW                     ; W = 0 to 3
        RETLW   '0'
        RETLW   '1'
        RETLW   '2'
        RETLW   '3'

main    BANKSEL OSCCON
        MOVLW   b'01111010'     ; 16 MHz
        MOVWF   OSCCON
        BANKSEL ANSELA
        CLRF    ANSELA
        BANKSEL TRISA
        MOVLW   b'00101010'
        MOVWF   TRISA
        BANKSEL SPBRGL
        MOVLW   .25
        MOVWF   SPBRGL
        CLRF    SPBRGH
        BSF     TXSTA, TXEN
        BSF     RCSTA, SPEN
        BANKSEL EEADRL          ; the first byte of data EEPROM
        CLRF    EEADRL
        BCF     EECON1, CFGS
        BCF     EECON1, EEPGD
        BSF     EECON1, RD
        MOVF    EEDATL, W
        MOVWF   count
        BANKSEL PIE1
        BSF     PIE1, TMR1IE
        BSF     INTCON, PEIE
        BSF     INTCON, GIE
loop    MOVF    count, W
        ANDLW   0x03
        CALL    digit
        PAGESEL send
        CALL    send
        PAGESEL loop
        DECFSZ  count, F
        BRA     loop
        LSRF    ticks, W
        ASRF    ticks, F
        LSLF    count, F
        BRA     loop

        ORG     0x0800
send    BANKSEL PIR1
wait    BTFSS   PIR1, TXIF
        BRA     wait
        BANKSEL TXREG
        MOVWF   TXREG
        MOVLB   0
        RETURN

        ORG     0x8000
        DW      0x0012, 0x0034, 0x0056, 0x0078
        ORG     0xF000
        DE      .3, .200, 0x7F
        END
