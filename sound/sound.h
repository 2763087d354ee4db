// The sound system: sound CPU, latches, YM2610 and the mix.
#pragma once

#include <cstdint>

int sound_init(const uint8_t* game_program, uint64_t game_program_size,
               const uint8_t* system_program, const uint8_t* const* sample_roms,
               const uint64_t* sample_sizes, int sample_count);
void sound_reset();
void sound_select_rom(int select);
void sound_catch_up();
// Moves up to max stereo frames into out; returns how many.
uint64_t sound_fetch_audio(int16_t* out, uint64_t max);
void sound_shutdown();
void sound_write_command(uint32_t byte);
uint32_t sound_read_reply();
