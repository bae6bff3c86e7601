; A PIC16C63A driving its two CCP modules as PWM outputs: CCP1CON at 17H and CCP2CON at 1DH,
; which the listing must name as the device's header does. The pins are set up last, in bank 1.
        LIST    P=16C63A
        INCLUDE "p16c63a.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _BODEN_ON & _XT_OSC

        ORG     0x0000
        GOTO    START
        ORG     0x0004
        RETFIE

START   CLRF    CCPR1L
        CLRF    CCPR2L
        MOVLW   0x0C            ; PWM mode
        MOVWF   CCP1CON
        MOVWF   CCP2CON
        MOVLW   0x04            ; timer 2 on, no prescaler
        MOVWF   T2CON
        CALL    PINS
RAMP    INCF    CCPR1L, F
        DECF    CCPR2L, F
        BTFSS   CCP1CON, 4      ; the duty cycle's low bits
        BSF     CCP1CON, 4
        CALL    WAIT
        GOTO    RAMP

WAIT    CLRF    TMR0
WAIT1   BTFSS   TMR0, 7
        GOTO    WAIT1
        RETURN

PINS    BSF     STATUS, RP0
        MOVLW   0xF9            ; RC1 and RC2 drive the PWM outputs
        MOVWF   TRISC
        MOVLW   0x3F
        MOVWF   PR2
        BCF     STATUS, RP0
        RETURN
        END
