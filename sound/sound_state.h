// The sound system's state, visible to its own source files, traces and tests.
#pragma once

#include <cstdint>

#include "sound/z80.h"

// The sound system's copy of the chip registers and its two timers.
struct ym_shadow_state {
    uint8_t addr[2];          // latched register address, part 0 and part 1
    uint8_t regs[2][256];     // last byte written to each register of each part
    uint8_t timer_ctrl;       // part-0 register 0x27: 0 load A, 1 load B, 2/3 flag enables, 4/5 flag resets
    uint8_t timer_status;     // bit 0 timer A flag, bit 1 timer B flag
    int64_t timer_a_deadline; // sound_clock of the next expiry; INT64_MAX while stopped
    int64_t timer_b_deadline;
};

constexpr int64_t sound_ring_size = 16384;

// Rendered stereo frames waiting for the host.
struct sound_ring_state {
    int16_t frames[sound_ring_size * 2];
    int64_t rendered;  // sample periods rendered, on the scale of sound_clock / 72
    int64_t fill;
    int64_t read;
};

extern int64_t sound_clock;
extern z80_state sound_cpu;
extern ym_shadow_state ym_shadow;
extern sound_ring_state sound_ring;
extern uint32_t sound_bank_offset[4];
extern uint8_t sound_command;
extern uint8_t sound_reply;
extern int sound_rom_select;
extern int command_pending;
extern int nmi_enabled;
extern int nmi_asserted;
extern int audio_trace;
extern int command_trace_count;
extern uint64_t ym_data_write_count;
extern uint64_t key_write_count;
extern uint64_t irq_arrival_count;
extern uint64_t nmi_arrival_count;

// Timer periods in sound cycles from the shadow registers.
int64_t timer_a_period();
int64_t timer_b_period();
// Fills the ring up to sound_clock / 72.
void render_up_to_now();
