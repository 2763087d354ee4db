// The window side of the host on SDL2: window, renderer and streaming texture, the
// event loop, keyboard and two gamepads into the input, presenting and pacing.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "host/sdl_host.h"

// Defined here to match the header's extern; the audio functions in sdl_audio.cpp read and write
// the audio fields of this same object.
sdl_state sdl;

namespace {

// Bytes per row of the ARGB8888 pixel buffer handed to SDL_UpdateTexture, at four bytes a pixel.
constexpr int frame_pitch = frame_width * 4;
// pacing_step divides the performance-counter frequency by this to get the ticks one frame lasts.
constexpr double frames_per_second = 59.185606;
// SDL reports stick axes from -32768 to 32767; only a deflection beyond this magnitude counts as a
// direction.
constexpr int stick_threshold = 12000;

}  // namespace

// Fullscreen examples: a 1920x1080 output gives c = 1440, which fits, so dst = {240, 0, 1440,
// 1080}. A 1280x1024 output gives c = 1365, too wide, so h4 = 960 and dst = {0, 32, 1280, 960}. A
// window, or a zero or negative size, gets the whole w x h.
SDL_Rect letterbox_destination(int w, int h, int fullscreen) {
  SDL_Rect dst{0, 0, w, h};
  if (fullscreen && w > 0 && h > 0) {
    int c = 4 * h / 3;
    if (w >= c) {
      dst = SDL_Rect{(w - c) / 2, 0, c, h};
    } else {
      int h4 = 3 * w / 4;
      dst = SDL_Rect{0, (h - h4) / 2, w, h4};
    }
  }
  return dst;
}

// With a counter at 1,000,000 ticks a second, a frame is about 16,896 ticks. If the new due time
// is 5,000 ticks ahead, the result is 5 ms, and anything under 1 ms truncates to 0. If it is
// 150,000 ticks behind, which is more than frequency / 10, the schedule jumps to now so no burst
// of catch-up frames follows.
uint32_t pacing_step(uint64_t& pacing_next, uint64_t now, uint64_t frequency) {
  pacing_next += uint64_t(double(frequency) / frames_per_second);
  if (pacing_next > now) return uint32_t((pacing_next - now) * 1000 / frequency);
  if (now - pacing_next > frequency / 10) pacing_next = now;
  return 0;
}

// Runs in this order: video, window, renderer, texture, pacing start, audio, gamepads. Only the
// first four can fail it, with -1; anything already created stays in sdl for sdl_close, which
// checks each handle. A missing sound device or gamepad subsystem only prints a warning.
int sdl_open(const char* title, int scale, int fullscreen) {
  // SIGINT and SIGTERM stay with the host facade, which makes the first a quit and lets
  // a second end the process, the same in a window as headless.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "error: SDL_Init: %s\n", SDL_GetError());
    return -1;
  }
  sdl.fullscreen = fullscreen;
  // A 0x0 desktop-fullscreen window takes the desktop's size, so scale is not used here.
  if (fullscreen) {
    sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0,
                                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE);
  } else {
    sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  frame_width * scale, frame_height * scale,
                                  SDL_WINDOW_RESIZABLE);
  }
  if (!sdl.window) {
    std::fprintf(stderr, "error: SDL_CreateWindow: %s\n", SDL_GetError());
    return -1;
  }
  // The accelerated renderer is tried first; the software renderer is the one fallback before
  // giving up.
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl.renderer) {
    std::fprintf(stderr, "warning: no accelerated renderer (%s), using software\n",
                 SDL_GetError());
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
      std::fprintf(stderr, "error: SDL renderer: %s\n", SDL_GetError());
      return -1;
    }
  }
  sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
  if (!sdl.texture) {
    std::fprintf(stderr, "error: SDL renderer: %s\n", SDL_GetError());
    return -1;
  }
  // The first frame's due time is measured from the moment the window is ready.
  sdl.pacing_next = SDL_GetPerformanceCounter();
  sdl_audio_open();
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    std::fprintf(stderr, "warning: no gamepads: %s\n", SDL_GetError());
  return 0;
}

void sdl_read_keyboard(const uint8_t* keys, uint8_t* input) {
  // Byte 0: the player 1 directions and buttons.
  static const struct {
    SDL_Scancode key;
    uint8_t bit;
  } player_keys[] = {
      {SDL_SCANCODE_UP, 0x01},   {SDL_SCANCODE_DOWN, 0x02}, {SDL_SCANCODE_LEFT, 0x04},
      {SDL_SCANCODE_RIGHT, 0x08}, {SDL_SCANCODE_Z, 0x10},    {SDL_SCANCODE_X, 0x20},
      {SDL_SCANCODE_C, 0x40},    {SDL_SCANCODE_V, 0x80},
  };
  // Byte 0 bits are only ever set here, never cleared, so the byte keeps whatever bits the caller
  // left in it.
  for (const auto& k : player_keys)
    if (keys[k.key]) input[0] |= k.bit;
  // Flag bytes: [2] start 1, [3] start 2, [4] select 1, [6] coin 1, [7] coin 2,
  // [8] service, [9] test.
  static const struct {
    SDL_Scancode key;
    int byte;
  } flag_keys[] = {
      {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_5, 6},
      {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_9, 8}, {SDL_SCANCODE_F2, 9},
  };
  // Each flag byte is overwritten with 0 or 1 on every call. The gamepads, read after this, can
  // then only OR their own buttons on top.
  for (const auto& k : flag_keys) input[k.byte] = keys[k.key] ? 1 : 0;
}

// Player buttons A, B, X and Y give bits 0x10 to 0x80, the same bits as keys Z, X, C and V. A
// direction counts from either the d-pad or the left stick. Every result is ORed into the caller's
// bytes, so the keyboard and a gamepad can press the same input together.
void sdl_read_gamepad(SDL_GameController* controller, uint8_t* directions, uint8_t* start,
                      uint8_t* coin, uint8_t* select) {
  const int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
  auto button = [controller](SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(controller, b) ? 1 : 0;
  };
  uint8_t bits = 0;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -stick_threshold) bits |= 0x01;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > stick_threshold) bits |= 0x02;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -stick_threshold) bits |= 0x04;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > stick_threshold) bits |= 0x08;
  if (button(SDL_CONTROLLER_BUTTON_A)) bits |= 0x10;
  if (button(SDL_CONTROLLER_BUTTON_B)) bits |= 0x20;
  if (button(SDL_CONTROLLER_BUTTON_X)) bits |= 0x40;
  if (button(SDL_CONTROLLER_BUTTON_Y)) bits |= 0x80;
  *directions |= bits;
  *start |= uint8_t(button(SDL_CONTROLLER_BUTTON_START));
  *coin |= uint8_t(button(SDL_CONTROLLER_BUTTON_BACK));
  *select |= uint8_t(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
}

namespace {

// The pad goes to the first free slot. If opening fails, no other slot is tried, and a third pad
// while both slots are held is ignored.
void gamepad_added(int device_index) {
  for (int slot = 0; slot < 2; ++slot) {
    if (sdl.gamepads[slot]) continue;
    sdl.gamepads[slot] = SDL_GameControllerOpen(device_index);
    if (sdl.gamepads[slot])
      std::fprintf(stderr, "gamepad: %s is player %d\n", SDL_GameControllerName(sdl.gamepads[slot]),
                  slot + 1);
    return;
  }
}

// For removal events SDL gives the joystick instance id, not the device index, so slots are
// matched through each open pad's joystick. The other player keeps their slot.
void gamepad_removed(SDL_JoystickID id) {
  for (auto& pad : sdl.gamepads) {
    if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
  }
}

// Runs the queued events; returns false when the user asked to quit.
bool run_events() {
  SDL_Event event;
  // All pending events are drained each frame, so that F11 and pad hot-plugging take effect before
  // the input is read.
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_KEYDOWN:
        // Returning here leaves any later events in the queue.
        if (event.key.keysym.sym == SDLK_ESCAPE) return false;
        if (event.key.keysym.sym == SDLK_F11) {
          sdl.fullscreen = !sdl.fullscreen;
          SDL_SetWindowFullscreen(sdl.window,
                                  sdl.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        gamepad_added(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        gamepad_removed(event.cdevice.which);
        break;
      default:
        break;
    }
  }
  return true;
}

void present(const uint32_t* pixels) {
  SDL_UpdateTexture(sdl.texture, nullptr, pixels, frame_pitch);
  SDL_RenderClear(sdl.renderer);
  int w = 0, h = 0;
  // If the output size cannot be read, w and h become 0 and the destination rectangle is empty.
  if (SDL_GetRendererOutputSize(sdl.renderer, &w, &h) != 0) w = h = 0;
  const SDL_Rect dst = letterbox_destination(w, h, sdl.fullscreen);
  // The variable is looked up every frame, but only the first traced frame prints.
  if (std::getenv("OV_WINDOW_TRACE")) {
    if (sdl.window_trace_count++ == 0)
      std::fprintf(stderr, "[window] output %dx%d dst %d,%d %dx%d fullscreen=%d\n", w, h, dst.x, dst.y,
                  dst.w, dst.h, sdl.fullscreen);
  }
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &dst);
  SDL_RenderPresent(sdl.renderer);
}

}  // namespace

// Returns 0 when the user asks to quit and 1 otherwise. Events are handled first. The keyboard
// comes before the gamepads because it assigns the flag bytes, while the pads only OR into them.
// Player 1's pad feeds bytes 0, 2, 6 and 4; player 2's feeds 1, 3, 7 and 5.
int sdl_frame(const uint32_t* pixels, uint8_t* input) {
  if (!run_events()) return 0;

  sdl_read_keyboard(SDL_GetKeyboardState(nullptr), input);
  if (sdl.gamepads[0])
    sdl_read_gamepad(sdl.gamepads[0], &input[0], &input[2], &input[6], &input[4]);
  if (sdl.gamepads[1])
    sdl_read_gamepad(sdl.gamepads[1], &input[1], &input[3], &input[7], &input[5]);

  // With no picture this call still reads input and keeps the pacing.
  if (pixels) present(pixels);

  // Pacing comes after presenting, so the sleep absorbs the time already spent this frame.
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint32_t delay = pacing_step(sdl.pacing_next, SDL_GetPerformanceCounter(), frequency);
  if (delay > 0) SDL_Delay(delay);
  return 1;
}

// Teardown runs in reverse order of creation: the pads and audio first, then the texture before
// the renderer before the window, and SDL_Quit last. Null handles are skipped, so this also works
// after sdl_open stopped part way.
void sdl_close() {
  for (auto& pad : sdl.gamepads) {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
  }
  sdl_audio_close();
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window) SDL_DestroyWindow(sdl.window);
  sdl.texture = nullptr;
  sdl.renderer = nullptr;
  sdl.window = nullptr;
  SDL_Quit();
}
