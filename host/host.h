// The host facade: window, input, audio output and the capture files.
#pragma once

#include <cstdint>

void host_startup();
int host_open(const char* title, int scale, int fullscreen, int headless, const char* record_path);
void host_set_mute();
// Presents pixels (or nothing when null), fills input; 0 when the user quits, else 1.
int host_frame(const uint32_t* pixels, uint8_t* input);
// frames: count stereo frames of two signed 16-bit samples, left first.
void host_audio(const int16_t* frames, uint64_t count);
void host_close();
int wav_open(const char* path);
int png_write(const char* path, const uint32_t* pixels, int width, int height);
