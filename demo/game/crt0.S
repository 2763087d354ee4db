| The game's start-up: its exception vectors, the reset entry that sets up
| the C runtime, and the interrupt entries that call the C handlers.

        .equ    GAME_STACK, 0x10F000
        .equ    IRQ_ACK, 0x3C000C

        .section .vectors,"a"
        .long   GAME_STACK              | 0: initial stack pointer
        .long   game_start              | 1: reset
        .rept   22
        .long   game_halt               | 2-23: errors and traps
        .endr
        .long   game_halt               | 24: spurious interrupt
        .long   game_vblank_entry       | 25: level 1, vertical blank
        .long   game_raster_entry       | 26: level 2, raster timer
        .long   game_level3             | 27: level 3, reset request
        .rept   4
        .long   game_halt               | 28-31
        .endr

        .text
        .globl  game_start
game_start:
        move.w  #0x2700,%sr
        lea     GAME_STACK,%sp
        lea     _data_load,%a0          | initialised variables: copy from ROM
        lea     _data_start,%a1
        lea     _data_end,%a2
1:      cmp.l   %a2,%a1
        bcc.s   2f
        move.b  (%a0)+,(%a1)+
        bra.s   1b
2:      lea     _bss_end,%a2            | the rest: zero
3:      cmp.l   %a2,%a1
        bcc.s   4f
        clr.b   (%a1)+
        bra.s   3b
4:      jsr     game_main
game_halt:
        stop    #0x2700
        bra.s   game_halt

game_vblank_entry:
        movem.l %d0-%d1/%a0-%a1,-(%sp)
        jsr     game_vblank
        movem.l (%sp)+,%d0-%d1/%a0-%a1
        rte

game_raster_entry:
        movem.l %d0-%d1/%a0-%a1,-(%sp)
        jsr     game_raster
        movem.l (%sp)+,%d0-%d1/%a0-%a1
        rte

game_level3:
        move.w  #1,IRQ_ACK
        rte
