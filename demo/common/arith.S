| 32-bit multiply and divide for code compiled for the plain 68000, whose
| MULU/MULS and DIVU/DIVS work on 16-bit operands only. The compiler calls
| these with both operands on the stack and takes the result in d0.

        .text
        .globl  __mulsi3
| d0 = a * b (low 32 bits): al*bl + ((ah*bl + al*bh) << 16)
__mulsi3:
        move.w  4(%sp),%d0      | ah
        mulu.w  10(%sp),%d0     | ah * bl
        move.w  8(%sp),%d1      | bh
        mulu.w  6(%sp),%d1      | bh * al
        add.w   %d1,%d0
        swap    %d0
        clr.w   %d0
        move.w  6(%sp),%d1      | al
        mulu.w  10(%sp),%d1     | al * bl
        add.l   %d1,%d0
        rts

        .globl  __udivsi3
| d0 = a / b, d1 = a % b, unsigned; shift-subtract, one bit per step.
__udivsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0      | dividend, becomes the quotient
        move.l  12(%sp),%d2     | divisor
        moveq   #0,%d1          | remainder
        bsr.s   udiv_core
        move.l  (%sp)+,%d2
        rts

| d0 dividend -> quotient, d2 divisor, d1 -> remainder; uses d3 as the counter.
udiv_core:
        move.l  %d3,-(%sp)
        moveq   #31,%d3
1:      add.l   %d0,%d0
        addx.l  %d1,%d1
        cmp.l   %d2,%d1
        bcs.s   2f
        sub.l   %d2,%d1
        addq.l  #1,%d0
2:      dbra    %d3,1b
        move.l  (%sp)+,%d3
        rts

        .globl  __umodsi3
__umodsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d2
        moveq   #0,%d1
        bsr.s   udiv_core
        move.l  %d1,%d0
        move.l  (%sp)+,%d2
        rts

        .globl  __divsi3
| Signed: divide the magnitudes, negate the quotient when the signs differ.
__divsi3:
        movem.l %d2-%d4,-(%sp)
        move.l  16(%sp),%d0
        move.l  20(%sp),%d2
        move.l  %d0,%d4
        eor.l   %d2,%d4         | sign of the quotient in bit 31
        tst.l   %d0
        bpl.s   1f
        neg.l   %d0
1:      tst.l   %d2
        bpl.s   2f
        neg.l   %d2
2:      moveq   #0,%d1
        bsr.s   udiv_core
        tst.l   %d4
        bpl.s   3f
        neg.l   %d0
3:      movem.l (%sp)+,%d2-%d4
        rts

        .globl  __modsi3
| Signed remainder: takes the sign of the dividend.
__modsi3:
        movem.l %d2-%d4,-(%sp)
        move.l  16(%sp),%d0
        move.l  20(%sp),%d2
        move.l  %d0,%d4
        bpl.s   1f
        neg.l   %d0
1:      tst.l   %d2
        bpl.s   2f
        neg.l   %d2
2:      moveq   #0,%d1
        bsr.s   udiv_core
        move.l  %d1,%d0
        tst.l   %d4
        bpl.s   3f
        neg.l   %d0
3:      movem.l (%sp)+,%d2-%d4
        rts
