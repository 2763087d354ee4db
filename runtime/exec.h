// The execution core: entry-point slot tables, the dispatcher that runs the 68000
// natively or in the interpreter, verification of native blocks, the miss list,
// and the statistics printed at exit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recompiled/entry_table.h"

// Slot tables -------------------------------------------------------------------

// Fills the three slot tables from the records and configures the interpreter.
// With interp_only set the dispatcher never looks a routine up.
void install_entry_points(const entry_point* table, uint64_t count, uint32_t interp_only);
// The routine with an entry at pc, or null.
recompiled_routine lookup_routine(uint32_t pc);
extern uint32_t interp_only;

// Keeps out the routines made from another ROM image than the one loaded: returns
// the records whose source matches (the whole table when both match) and their
// count through *count, printing one warning per source that does not match.
const entry_point* usable_entry_points(const uint8_t* program_rom, size_t program_rom_size,
                                       const uint8_t* system_rom, size_t* count);

// Dispatcher -------------------------------------------------------------------

// Runs the machine until cycle_count reaches target, firing the raster timer and
// the watchdog reset on the way.
void run_until(int64_t target);
// Runs the CPU until cycle_count reaches cycle_deadline.
void dispatch(int64_t deadline);
void watchdog_kick();
// Called by a routine entered at a PC it does not contain: prints and aborts.
[[noreturn]] void bad_entry(uint32_t pc);

extern uint64_t native_blocks;
extern uint64_t native_instructions;
extern uint64_t interpreted_instructions;

// Verification -----------------------------------------------------------------

void set_verify(uint32_t flag);
extern uint32_t verify_enabled;
// Runs the routine natively, replays the block in the interpreter and compares.
void verified_call(recompiled_routine routine, uint32_t pc);
extern uint64_t verified_blocks;
extern uint64_t mismatch_count;

// Replay behaviour of the interpreter's memory functions while a block is replayed.
extern uint32_t replay_active;
uint32_t replay_read16(uint32_t address, int size);
void replay_write(uint32_t address, int size, uint32_t value);

// Miss list, profile and statistics ------------------------------------------------

void record_miss(uint32_t pc);
void profile_add(uint32_t start, uint64_t count);
void print_exec_stats();
int dump_misses(const char* path);
int miss_compare(const void* a, const void* b);
