// The SDL side of the host shell: window, input, pacing and the audio queue. Only the
// facade in host.cpp calls these, and only when the run is not headless.
#pragma once

#include <SDL.h>

#include <cstdint>

struct sdl_state {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int fullscreen = 0;               // 1 while in desktop fullscreen
  uint64_t pacing_next = 0;         // performance-counter value at which the next frame is due
  SDL_GameController* gamepads[2] = {nullptr, nullptr};  // player 1, player 2
  int window_trace_count = 0;       // presented frames while OV_WINDOW_TRACE is set

  SDL_AudioDeviceID audio_device = 0;
  SDL_AudioStream* audio_stream = nullptr;
  SDL_AudioSpec device_spec{};
  int queue_started = 0;
  int64_t frames_fed = 0;
  int64_t max_queued = 0;
  int stalls = 0;
  int underruns = 0;
  int audio_trace_sdl = 0;
};

int sdl_open(const char* title, int scale, int fullscreen);
int sdl_frame(const uint32_t* pixels, uint8_t* input);
void sdl_read_gamepad(SDL_GameController* controller, uint8_t* directions, uint8_t* start,
                      uint8_t* coin, uint8_t* select);
void sdl_close();
void sdl_audio(const int16_t* frames, unsigned count);

// The one SDL state of the run, shared by the window and the audio side.
extern sdl_state sdl;

// The audio half of sdl_open and sdl_close.
void sdl_audio_open();
void sdl_audio_close();

// Keyboard state (indexed by scancode) into input bytes 0, 2, 3, 4, 6, 7, 8 and 9.
void sdl_read_keyboard(const uint8_t* keys, uint8_t* input);

// Where the 320x224 picture goes on an output of w x h: the whole output in a window,
// the largest centred 4:3 rectangle in fullscreen.
SDL_Rect letterbox_destination(int w, int h, int fullscreen);

// Queue limits in bytes of device audio for a device spec.
struct audio_thresholds {
  int frame_bytes;  // bytes per device frame
  int maximum;      // 250 ms: above it the queue is cut back to the target
  int target;       // 60 ms in whole frames: playback starts here
  int low;          // 8 ms: below it silence is added
};
audio_thresholds audio_thresholds_for(const SDL_AudioSpec& spec);

// Moves pacing_next on by one frame and says how long to sleep, in milliseconds; a
// schedule more than 100 ms behind restarts from now.
uint32_t pacing_step(uint64_t& pacing_next, uint64_t now, uint64_t frequency);
