; Words that the default listing does not give back as they stand, each by a designed rewrite:
; bits that their instruction ignores, CLRW in the chip maker's encoding, the first 0001 word (an
; empty line), and a TRIS word rewritten between bank lines, whose two more words push the rest of
; its block on. gpasm reassembles the listing; the words it gives back differ where the listing's
; own check says they do.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC

        ORG     0x0000
        GOTO    START
        DW      0x3FFF          ; ADDLW 0FFH with bit 8 set
        DW      0x37AA          ; RETLW with bits 9 and 8 set
        DW      0x0100          ; CLRW
        ORG     0x0004
        DW      0x0020          ; NOP with bit 5 set
        DW      0x0001          ; the first 0001 word
        RETFIE

        ORG     0x0010
START   MOVLW   0x0F
        DW      0x0066          ; TRIS PORTB
        MOVWF   PORTB
        CLRF    PORTA
        GOTO    LOOP

        ORG     0x0020
LOOP    INCF    PORTB,F
        GOTO    LOOP

        ORG     0x2100
        DE      0x12, 0x34
        END
