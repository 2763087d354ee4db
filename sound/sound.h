// The sound system: sound CPU, latches, YM2610 and the mix.
//
// The sound CPU runs lazily behind the 68000 on its own clock (sound_clock, a third
// of cycle_count) and is caught up whenever the 68000 touches the sound board and
// once per video frame. The chip renders one frame per 72 sound cycles into a ring
// that the runtime driver empties once per video frame.
#pragma once

#include <cstdint>

struct z80_state;

// Set-up and lifecycle (runtime driver).
int sound_init(const uint8_t* game_program, uint64_t game_program_size,
               const uint8_t* system_program, const uint8_t* const* sample_roms,
               const uint64_t* sample_sizes, int sample_count);
void sound_reset();
void sound_shutdown();

// The 68000's side of the board (I/O unit).
void sound_select_rom(int select);
void sound_write_command(uint32_t byte);
uint32_t sound_read_reply();

// Runs the sound CPU up to cycle_count / 3.
void sound_catch_up();
// Brings the chip timers up to sound_clock.
void ym_update_timers();
// Moves up to max stereo frames (left, right) into out; returns how many.
uint64_t sound_fetch_audio(int16_t* out, uint64_t max);

// The sound CPU's view: memory and ports (installed as its callbacks).
uint8_t sound_mem_read(void* user, uint16_t address);
void sound_mem_write(void* user, uint16_t address, uint8_t value);
uint8_t sound_port_read(z80_state& state, uint8_t port);
void sound_port_write(z80_state& state, uint8_t port, uint8_t value);

// The chip adapter; each is silent while no adapter exists.
void ym_create(const uint8_t* const* sample_roms, const uint64_t* sample_sizes, int count);
void ym_reset();
void ym_write(uint32_t offset, uint8_t value);
uint8_t ym_read(uint32_t offset);
// n stereo frames of the mixed chip output.
void ym_render(int16_t* out, uint64_t n);
