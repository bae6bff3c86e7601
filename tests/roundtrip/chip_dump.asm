; What a programmer reads from a PIC16F84: a short program, words with bits the instructions ignore
; (ADDLW with bit 8 set, RETLW and MOVLW with bits 9 and 8 set, NOP with bit 5 set), CLRW and TRIS
; in the chip maker's encoding, the first 0001 word, and the rest of memory erased to 3FFF, ID
; locations included.
        LIST    P=16F84
        INCLUDE "p16f84.inc"
        __CONFIG 0x3FFF
        __IDLOCS 0xFFFF

        ORG     0x0000
        DW      0x0100          ; CLRW
        DW      0x0066          ; TRIS PORTB
        DW      0x0001
        DW      0x37AA, 0x31AA, 0x3DAA, 0x0020, 0x0040
        MOVWF   PORTB
        GOTO    0x0000
        FILL    0x3FFF, 0x0400 - $

        ORG     0x2100
        FILL    0x00FF, 0x40
        END
