// The WAV output of the host shell: 16-bit stereo PCM at 55,555 Hz behind a 44-byte
// header that is written provisionally at creation and rewritten at the end.
#pragma once

#include <cstdint>
#include <cstdio>

struct wav_output {
  FILE* file = nullptr;
  uint32_t data_bytes = 0;  // sample bytes written so far
  int full = 0;             // 1 once the data reached the largest size the header holds
};

// Largest data size whose RIFF size (36 + data) still fits 32 bits, in whole frames.
constexpr uint32_t wav_data_limit = (0xFFFFFFFFu - 36) / 4 * 4;

// Creates the file with a header for 0 data bytes. Returns 0, or -1 after printing
// "error: cannot write <path>".
int wav_create(wav_output& wav, const char* path);

// Appends count stereo frames. Once the data would pass wav_data_limit it stops growing
// and says so once on standard error.
void wav_append(wav_output& wav, const int16_t* frames, unsigned count);

// Rewrites the header with the final data size and closes the file.
void wav_finish(wav_output& wav);
