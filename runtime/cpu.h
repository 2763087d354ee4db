// The 68000 register record and the machine's shared clock values.
//
// One instance of each for the whole run, at fixed places: recompiled routines read
// and write them directly at every instruction, with no accessors in between.
#pragma once

#include <cstdint>

struct cpu_state {
    uint32_t d[8];       // D0-D7
    uint32_t a[8];       // A0-A7; A7 is always the active stack pointer
    uint32_t other_sp;   // the inactive stack pointer (USP while s = 1, SSP while s = 0)
    uint32_t pc;
    uint8_t x, n, z, v, c;  // condition flags, 0 or 1
    uint8_t s;           // supervisor state, 0 or 1
    uint8_t t;           // trace bit, kept but never acted on
    uint8_t ipl;         // interrupt mask, 0-7
    uint8_t stopped;     // 1 while waiting after STOP
};

extern cpu_state cpu;

extern int64_t cycle_count;         // 68000 cycles since power-on; the master clock
extern uint64_t instruction_count;  // instructions run by recompiled routines
extern int64_t cycle_deadline;      // the cycle at which the current dispatch returns
extern uint8_t pending_irq;         // bit 0 level 1, bit 1 level 2, bit 2 level 3
extern int64_t watchdog_deadline;   // reset unless the game kicks the watchdog first
extern int64_t frame_start_cycle;   // cycle_count at which the current video frame began

constexpr int64_t watchdog_period = 0x18BFFF;  // eight frames less one cycle

// T<<15 | S<<13 | mask<<8 | X<<4 | N<<3 | Z<<2 | V<<1 | C
uint16_t pack_sr();
// The interrupt level that pending_irq asks for: 3, 2, 1 or 0.
int pending_irq_level();

void cpu_reset();
void set_sr(uint16_t value);
void take_exception(uint32_t vector, uint32_t pc);
// Interrupt entry at the given level (1-3), as the dispatcher performs it between blocks.
void take_interrupt(int level);
