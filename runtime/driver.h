// The runtime driver: start-up, power-on, the frame loop and the shutdown.
#pragma once

#include <cstdint>

#include "runtime/exec.h"
#include "runtime/romload.h"

struct run_options;

// Returns the exit status: 0 after a normal run, 1 after a failure at start-up,
// 2 after a wrong command line.
int runtime_main(int argc, char** argv, const rom_layout& layout, const entry_point* table,
                 uint64_t count);

constexpr int64_t cycles_per_frame = 202752;  // 264 lines
constexpr int max_audio_frames = 4096;


// Powers the board on: the clocks to 0, then board_reset.
void power_on();
// Resets the board's parts without touching the clocks: only the level-3 request
// pending, bus, video, palette bank 0, the system's fix tiles and sound program,
// sound, CPU, and the watchdog armed. Power-on and the watchdog reset share it.
void board_reset();
// Runs frames until a quit or the frame limit, then the shutdown; returns 0.
int run_frames(const run_options& options);
