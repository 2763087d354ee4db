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

constexpr int frame_width = 320;
constexpr int frame_height = 224;
constexpr int64_t line_cycles = 768;
constexpr int64_t cycles_per_frame = 202752;  // 264 lines
constexpr int max_audio_frames = 4096;

// The frame buffer, row k is visible line k, pixels 0xFFRRGGBB; the driver owns it.
extern uint32_t frame_pixels[frame_width * frame_height];

// Powers the board on: clocks, bus, video, palette bank, fix tiles, sound, CPU, IRQ.
void power_on();
// Runs frames until a quit or the frame limit, then the shutdown; returns 0.
int run_frames(const run_options& options);
