// The execution core as the rest of the runtime sees it: the entry table's record,
// installing it, running the machine up to a cycle, verification, the watchdog and
// the reports printed at exit.
#pragma once

#include <cstdint>

// A native function that runs the 68000 code from the entry point in cpu.pc and
// stores the next PC there.
using recompiled_routine = void (*)();

struct entry_point {
    uint32_t address;  // even 24-bit 68000 address
    recompiled_routine routine;
};

void install_entry_points(const entry_point* table, uint64_t count, int interp_only);
void set_verify(int flag);
// Runs the machine (68000, raster timer, watchdog) until cycle_count >= target.
void run_until(int64_t target);
// Moves the watchdog deadline to cycle_count + watchdog_period.
void watchdog_kick();
void print_exec_stats();
// Merges the run's misses into the file at path; 0, or -1 when it cannot be written.
int dump_misses(const char* path);
