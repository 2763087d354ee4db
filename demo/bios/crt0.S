| System ROM start-up: the exception vectors the board boots from, the entry
| point and the interrupt handlers of the boot screen.

        .equ    BIOS_STACK, 0x10FC00
        .equ    IRQ_ACK, 0x3C000C
        .equ    WATCHDOG, 0x300001

        .section .vectors,"a"
        .long   BIOS_STACK              | 0: initial stack pointer
        .long   bios_start              | 1: initial program counter
        .rept   22
        .long   bios_halt               | 2-23: errors and traps stop the system
        .endr
        .long   bios_halt               | 24: spurious interrupt
        .long   bios_vblank             | 25: level 1, vertical blank
        .long   bios_timer              | 26: level 2, raster timer
        .long   bios_level3             | 27: level 3, reset request
        .rept   4
        .long   bios_halt               | 28-31
        .endr

        .text
        .globl  bios_start
bios_start:
        move.w  #0x2700,%sr
        lea     BIOS_STACK,%sp
        move.b  %d0,WATCHDOG
        move.w  #7,IRQ_ACK              | drop every pending request
        lea     _bss_start,%a0          | zero the system ROM's variables
        lea     _bss_end,%a1
1:      cmp.l   %a1,%a0
        bcc.s   2f
        clr.b   (%a0)+
        bra.s   1b
2:      jsr     bios_main
bios_halt:
        stop    #0x2700
        bra.s   bios_halt

bios_vblank:
        move.w  #4,IRQ_ACK
        move.b  %d0,WATCHDOG
        addq.l  #1,bios_frames
        rte

bios_timer:
        move.w  #2,IRQ_ACK
        rte

bios_level3:
        move.w  #1,IRQ_ACK
        rte

| Hands the board to the game: its vectors are selected by now, so the words
| at 0 and 4 are the game's stack pointer and reset vector.
        .globl  bios_enter_game
bios_enter_game:
        move.w  #0x2700,%sr
        move.w  #7,IRQ_ACK
        move.l  0x000000,%sp
        move.l  0x000004,%a0
        jmp     (%a0)
