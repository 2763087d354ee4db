| Small 68000 fixtures for the recompiler's routine tests, one per behaviour, each at a
| fixed address that tests/recompiler_routines.cpp names.
    .text
    .org 0
    .long 0x0010F000
    .long poll
    .org 0x1000
poll:                                   | a polling loop that writes the watchdog address
    move.b %d0,(0x300001).l
    bra.s poll
    .org 0x1100
reply:                                  | a read of the sound reply port
    move.b (0x320000).l,%d1
    rts
    .org 0x1200
merged:                                 | three instructions before the first access
    subq.b #1,%d2
    beq.w merged_out
    move.w %sr,-(%a7)
merged_out:
    rts
    .org 0x1300
count_down:                             | a DBRA loop on itself
    dbra %d3,count_down
    rts
    .org 0x1340
not_equal:                              | DBNE: a true condition leaves the counter alone
    dbne %d3,not_equal
    rts
    .org 0x1400
bank:                                   | a bank write, then a read from the window
    move.b %d0,(0x2FFFF0).l
    move.w (0x200000).l,%d4
    rts
    .org 0x1500
sr_write:                               | a status-register write ends the routine
    move.w #0x2000,%sr
    nop
    rts
    .org 0x1600
trap_15:
    trap #15
    rts
    .org 0x1640
illegal_word:
    illegal
    .org 0x1680
divide_by_zero:
    divu.w #0,%d5
    rts
    .org 0x16C0
check:
    chk.w #5,%d6
    rts
    .org 0x1700
push_long:                              | a long to -(A7): low word first
    move.l %d1,-(%a7)
    rts
    .org 0x1740
call:                                   | a call pushes the return address, high word first
    jsr (0x1800).l
    rts
    .org 0x1780
return_from_exception:
    rte
    .org 0x1800
leaf:
    rts
    .org 0x1840
to_user_stack:                          | MOVE An,USP: the inactive pointer, or A7 in user mode
    move.l %a3,%usp
    rts
