// The run loop and the dispatcher: runs the 68000 up to a cycle, between blocks
// taking interrupts and choosing a recompiled routine or the interpreter.
#include <cstdio>
#include <cstdlib>

#include "platform/m68k/m68k.h"
#include "runtime/cpu.h"
#include "runtime/bus.h"
#include "runtime/exec.h"
#include "runtime/interp.h"
#include "sound/sound.h"
#include "video/palette.h"
#include "video/video.h"

uint64_t native_blocks;
uint64_t native_instructions;
uint64_t interpreted_instructions;

namespace {

constexpr int64_t interp_slice_cycles = 100000;
constexpr uint32_t burst_forward_step = 10;  // a larger forward step is a new miss

// The power-on sequence without touching the clocks: the game stopped kicking the
// watchdog, so the board resets while time and frame timing go on.
void watchdog_reset() {
    pending_irq = 4;
    bus_reset();
    video_reset();
    palette_select_bank(0);
    video_select_fix(1);
    sound_select_rom(1);
    sound_reset();
    cpu_reset();
    watchdog_deadline = cycle_count + watchdog_period;
}

void run_interpreter_only() {
    while (cycle_count < cycle_deadline && !m68k_is_stopped()) {
        int64_t left = cycle_deadline - cycle_count;
        cycle_count += m68k_interp_run(int(left < interp_slice_cycles ? left : interp_slice_cycles));
    }
}

// Runs the gap between routines one instruction at a time, noting where it began
// and every backward or far jump as possible entry points for the recompiler.
void run_burst() {
    uint32_t start = cpu.pc;
    record_miss(start);
    uint32_t prev = start;
    uint64_t before = interpreted_instructions;
    while (cycle_count < cycle_deadline) {
        if (m68k_is_stopped()) break;
        cycle_count += m68k_interp_run(1);
        interpreted_instructions++;
        uint32_t pc = m68k_interp_read_reg(nullptr, 16);
        if (lookup_routine(pc)) break;
        if (pc < prev || pc > prev + burst_forward_step) record_miss(pc);
        prev = pc;
    }
    profile_add(start, interpreted_instructions - before);
}

}  // namespace

void watchdog_kick() { watchdog_deadline = cycle_count + watchdog_period; }

void dispatch(int64_t deadline) {
    cycle_deadline = deadline;
    if (cycle_count >= deadline) return;
    for (;;) {
        int level = pending_irq_level();
        if (cpu.ipl < level) {
            take_interrupt(level);
        } else if (cpu.stopped) {
            cycle_count = cycle_deadline;
            return;
        }

        recompiled_routine routine = interp_only ? nullptr : lookup_routine(cpu.pc);
        if (routine) {
            uint64_t before = instruction_count;
            if (verify_enabled)
                verified_call(routine, cpu.pc);
            else
                routine();
            native_instructions += instruction_count - before;
            native_blocks++;
        } else {
            sync_to_interp();
            if (interp_only)
                run_interpreter_only();
            else
                run_burst();
            sync_from_interp();
        }
        if (cycle_count >= cycle_deadline) return;
    }
}

void run_until(int64_t target) {
    while (cycle_count < target) {
        int64_t end = target;
        if (watchdog_deadline < end) end = watchdog_deadline;
        int64_t raster_event = raster_timer_next_event();
        if (raster_event < end) end = raster_event;
        if (cycle_count < end) dispatch(end);
        if (raster_timer_next_event() <= cycle_count) raster_timer_fire();
        if (cycle_count >= watchdog_deadline) watchdog_reset();
    }
}
