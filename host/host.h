// The host shell: the only way the runtime driver reaches the window, the audio
// device, the encoder for recordings and the capture files.
#pragma once

#include <cstdint>

// One frame's input, ten bytes: [0] player 1 bits (0x01 up, 0x02 down, 0x04 left,
// 0x08 right, 0x10 a, 0x20 b, 0x40 c, 0x80 d), [1] player 2 bits, [2] start 1,
// [3] start 2, [4] select 1, [5] select 2, [6] coin 1, [7] coin 2, [8] service, [9] test.
// The driver owns it and zeroes it before each host_frame.
typedef uint8_t input_state[10];

// The picture the host shows, records and captures: 320x224 pixels 0xFFRRGGBB.
constexpr int frame_width = 320;
constexpr int frame_height = 224;

// The first call of the run; nothing to do yet.
void host_startup();

// Opens the host side. record_path, when not null, starts the encoder that receives
// every frame. From here on the first SIGINT or SIGTERM asks for a quit and a second
// one ends the process. Returns 0, or -1 after printing why (the run then ends).
int host_open(const char* title, int scale, int fullscreen, int headless,
              const char* record_path);

// No samples reach the audio device after this; the WAV file still gets them.
void host_set_mute();

// Hands over the finished frame (320x224 pixels 0xFFRRGGBB, or null before the first
// one) and fills input (10 bytes, zeroed by the caller). Returns 0 when the user quit,
// in the window or with SIGINT or SIGTERM.
int host_frame(const uint32_t* pixels, uint8_t* input);

// Hands over count stereo frames (left, right; 55,555 a second), count <= 4096.
void host_audio(const int16_t* frames, unsigned count);

// Ends the recording, finishes the WAV file and closes the window.
void host_close();

// Creates the WAV file that collects every sample handed to host_audio. Returns 0, or -1
// after printing "error: cannot write <path>".
int wav_open(const char* path);

// Writes width x height pixels 0xFFRRGGBB as an uncompressed 8-bit RGB PNG.
// Returns 0, or -1 when the file cannot be written; prints nothing.
int png_write(const char* path, const uint32_t* pixels, int width, int height);
