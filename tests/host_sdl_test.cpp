// The SDL side of the host on SDL's dummy video and audio drivers: events, keyboard and
// gamepads into the input, letterboxing, pacing, and the audio queue's thresholds.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>

#include <unistd.h>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sdl_host.h"

namespace {

bool same_rect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(Letterbox, FourToThreeInFullscreenOnly) {
  struct Case {
    int w, h, fullscreen;
    SDL_Rect dst;
  } cases[] = {
      {1920, 1080, 1, {240, 0, 1440, 1080}},
      {1080, 1920, 1, {0, 555, 1080, 810}},
      {1280, 1024, 1, {0, 32, 1280, 960}},
      {1024, 768, 1, {0, 0, 1024, 768}},
      {1920, 1080, 0, {0, 0, 1920, 1080}},  // windowed: stretched over the whole output
      {0, 0, 1, {0, 0, 0, 0}},              // output size unknown
  };
  for (const Case& c : cases)
    EXPECT_TRUE(same_rect(letterbox_destination(c.w, c.h, c.fullscreen), c.dst))
        << c.w << "x" << c.h << " fullscreen=" << c.fullscreen;
}

TEST(Pacing, SleepsToTheScheduleAndForgivesOnlyLongStalls) {
  const uint64_t f = 1000000000;  // a 1 GHz counter: 16,896,000 ticks a frame
  const uint64_t tick = 16896000;
  uint64_t next = 0;
  EXPECT_EQ(pacing_step(next, 1000000, f), 15u);  // (16.896 - 1) ms, truncated
  EXPECT_EQ(next, tick);

  // 150 ms late: the schedule restarts from now.
  next = 0;
  EXPECT_EQ(pacing_step(next, tick + 150000000, f), 0u);
  EXPECT_EQ(next, tick + 150000000);

  // 50 ms late: kept; the next frames run without delay until the schedule is met.
  next = 0;
  uint64_t now = tick + 50000000;
  EXPECT_EQ(pacing_step(next, now, f), 0u);
  EXPECT_EQ(next, tick);
  int frames_without_delay = 0;
  for (;;) {
    now += 1000000;  // frames now take 1 ms each
    if (pacing_step(next, now, f) > 0) break;
    ++frames_without_delay;
  }
  EXPECT_EQ(frames_without_delay, 3);  // 50 ms of debt less 15.9 ms a frame
  EXPECT_EQ(next, 5 * tick);
}

TEST(Thresholds, FromTheDeviceSpec) {
  struct Case {
    int freq;
    SDL_AudioFormat format;
    Uint8 channels;
    audio_thresholds expected;
  } cases[] = {
      {48000, AUDIO_S16LSB, 2, {4, 48000, 11520, 1536}},
      {55555, AUDIO_S16LSB, 2, {4, 55555, 13332, 1777}},
      {44100, AUDIO_F32LSB, 2, {8, 88200, 21168, 2822}},
      {22050, AUDIO_U8, 1, {1, 5512, 1323, 176}},
  };
  for (const Case& c : cases) {
    SDL_AudioSpec spec{};
    spec.freq = c.freq;
    spec.format = c.format;
    spec.channels = c.channels;
    const audio_thresholds t = audio_thresholds_for(spec);
    EXPECT_EQ(t.frame_bytes, c.expected.frame_bytes) << c.freq;
    EXPECT_EQ(t.maximum, c.expected.maximum) << c.freq;
    EXPECT_EQ(t.target, c.expected.target) << c.freq;
    EXPECT_EQ(t.low, c.expected.low) << c.freq;
  }
}

TEST(Keyboard, KeysIntoTheirBytes) {
  struct Case {
    SDL_Scancode key;
    int byte;
    uint8_t value;
  } cases[] = {
      {SDL_SCANCODE_UP, 0, 0x01}, {SDL_SCANCODE_DOWN, 0, 0x02}, {SDL_SCANCODE_LEFT, 0, 0x04},
      {SDL_SCANCODE_RIGHT, 0, 0x08}, {SDL_SCANCODE_Z, 0, 0x10}, {SDL_SCANCODE_X, 0, 0x20},
      {SDL_SCANCODE_C, 0, 0x40}, {SDL_SCANCODE_V, 0, 0x80}, {SDL_SCANCODE_1, 2, 1},
      {SDL_SCANCODE_2, 3, 1}, {SDL_SCANCODE_3, 4, 1}, {SDL_SCANCODE_5, 6, 1},
      {SDL_SCANCODE_6, 7, 1}, {SDL_SCANCODE_9, 8, 1}, {SDL_SCANCODE_F2, 9, 1},
  };
  for (const Case& c : cases) {
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    keys[c.key] = 1;
    uint8_t input[10] = {};
    sdl_read_keyboard(keys, input);
    uint8_t expected[10] = {};
    expected[c.byte] = c.value;
    EXPECT_EQ(0, std::memcmp(input, expected, 10)) << SDL_GetScancodeName(c.key);
  }
  // Nothing maps to player 2's bits or select; an unrelated key changes nothing.
  uint8_t keys[SDL_NUM_SCANCODES] = {};
  keys[SDL_SCANCODE_A] = keys[SDL_SCANCODE_4] = 1;
  uint8_t input[10] = {};
  sdl_read_keyboard(keys, input);
  EXPECT_EQ(0, std::memcmp(input, "\0\0\0\0\0\0\0\0\0\0", 10));
}

// A window on the dummy video driver with the dummy audio device behind it.
class Window : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl = sdl_state{};
    testing::internal::CaptureStderr();
    ASSERT_EQ(sdl_open("host test", 1, 0), 0) << testing::internal::GetCapturedStderr();
    opened_ = testing::internal::GetCapturedStderr();
  }
  void TearDown() override { sdl_close(); }

  static void push_key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  static int queued_events() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  std::string opened_;
};

TEST_F(Window, QuitAndEscapeStopAtOnceAndLeaveLaterEvents) {
  uint8_t input[10] = {};
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  push_quit();
  push_key(SDLK_a);
  EXPECT_EQ(sdl_frame(nullptr, input), 0);
  EXPECT_EQ(queued_events(), 1);

  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  push_key(SDLK_a);
  push_key(SDLK_ESCAPE);
  push_quit();
  EXPECT_EQ(sdl_frame(nullptr, input), 0);
  EXPECT_EQ(queued_events(), 1);

  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  push_key(SDLK_a);
  EXPECT_EQ(sdl_frame(nullptr, input), 1);
}

TEST_F(Window, F11TogglesDesktopFullscreen) {
  uint8_t input[10] = {};
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  push_key(SDLK_F11);
  EXPECT_EQ(sdl_frame(nullptr, input), 1);
  EXPECT_EQ(sdl.fullscreen, 1);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  push_key(SDLK_F11);
  EXPECT_EQ(sdl_frame(nullptr, input), 1);
  EXPECT_EQ(sdl.fullscreen, 0);
  EXPECT_FALSE(SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN);
}

// Gamepads are virtual joysticks that SDL maps as game controllers. The dummy window
// never has the focus, so the pads are let through without it.
class Gamepads : public Window {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    Window::SetUp();
  }
  static int attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;  // button i is controller button i
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "pad";
    return SDL_JoystickAttachVirtualEx(&desc);
  }
  static void set_pad(int device, SDL_GameControllerButton button, int down) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    SDL_JoystickSetVirtualButton(j, button, Uint8(down));
  }
  static void set_axis(int device, SDL_GameControllerAxis axis, int value) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    SDL_JoystickSetVirtualAxis(j, axis, Sint16(value));
  }
};

TEST_F(Gamepads, TwoSlotsFilledInOrderAndFreedOnRemoval) {
  uint8_t input[10] = {};
  testing::internal::CaptureStderr();
  const int first = attach(), second = attach(), third = attach();
  ASSERT_GE(third, 0) << SDL_GetError();
  EXPECT_EQ(sdl_frame(nullptr, input), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "gamepad: pad is player 1\ngamepad: pad is player 2\n");
  ASSERT_NE(sdl.gamepads[0], nullptr);
  ASSERT_NE(sdl.gamepads[1], nullptr);
  const SDL_JoystickID id1 = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl.gamepads[0]));
  const SDL_JoystickID id2 = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl.gamepads[1]));

  // Player 1 leaves: slot 0 empties, and the next pad to arrive becomes player 1.
  SDL_JoystickDetachVirtual(first);
  EXPECT_EQ(sdl_frame(nullptr, input), 1);
  EXPECT_EQ(sdl.gamepads[0], nullptr);
  EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl.gamepads[1])), id2);
  testing::internal::CaptureStderr();
  attach();
  EXPECT_EQ(sdl_frame(nullptr, input), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "gamepad: pad is player 1\n");
  ASSERT_NE(sdl.gamepads[0], nullptr);
  EXPECT_NE(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl.gamepads[0])), id1);
  (void)second;
}

TEST_F(Gamepads, ButtonsSticksAndThresholds) {
  const int pad = attach();
  ASSERT_GE(pad, 0) << SDL_GetError();
  uint8_t input[10] = {};
  testing::internal::CaptureStderr();
  ASSERT_EQ(sdl_frame(nullptr, input), 1);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(sdl.gamepads[0], nullptr);

  struct Case {
    const char* what;
    int button;  // -1: none
    int axis_x, axis_y;
    uint8_t directions, start, coin, select;
  } cases[] = {
      {"nothing", -1, 0, 0, 0, 0, 0, 0},
      {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 0x01, 0, 0, 0},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, 0x08, 0, 0, 0},
      {"A", SDL_CONTROLLER_BUTTON_A, 0, 0, 0x10, 0, 0, 0},
      {"Y", SDL_CONTROLLER_BUTTON_Y, 0, 0, 0x80, 0, 0, 0},
      {"start", SDL_CONTROLLER_BUTTON_START, 0, 0, 0, 1, 0, 0},
      {"back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, 0, 0, 1, 0},
      {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, 0, 0, 0, 1},
      {"stick at exactly 12000", -1, 12000, -12000, 0, 0, 0, 0},
      {"stick at -12000 x, 12000 y", -1, -12000, 12000, 0, 0, 0, 0},
      {"stick just past", -1, 12001, -12001, 0x08 | 0x01, 0, 0, 0},
      {"stick just past the other way", -1, -12001, 12001, 0x04 | 0x02, 0, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.button >= 0) set_pad(pad, SDL_GameControllerButton(c.button), 1);
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.axis_x);
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.axis_y);
    SDL_GameControllerUpdate();
    uint8_t d = 0, s = 0, k = 0, l = 0;
    sdl_read_gamepad(sdl.gamepads[0], &d, &s, &k, &l);
    EXPECT_EQ(d, c.directions) << c.what;
    EXPECT_EQ(s, c.start) << c.what;
    EXPECT_EQ(k, c.coin) << c.what;
    EXPECT_EQ(l, c.select) << c.what;
    if (c.button >= 0) set_pad(pad, SDL_GameControllerButton(c.button), 0);
  }

  // Through sdl_frame: player 1's pad lands in bytes 0, 2, 6 and 4, ORed with the keyboard.
  set_pad(pad, SDL_CONTROLLER_BUTTON_B, 1);
  set_pad(pad, SDL_CONTROLLER_BUTTON_START, 1);
  set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  uint8_t frame_input[10] = {0x01};  // "up" already held by someone else
  ASSERT_EQ(sdl_frame(nullptr, frame_input), 1);
  EXPECT_EQ(frame_input[0], 0x21);
  EXPECT_EQ(frame_input[2], 1);
  EXPECT_EQ(frame_input[1], 0);
  EXPECT_EQ(frame_input[3], 0);
}

// The audio queue on the dummy device (55,555 Hz, 16-bit stereo as asked). The device
// is locked around each step so that its thread cannot drain the queue mid-check.
class AudioQueue : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    ASSERT_NE(sdl.audio_device, 0u) << opened_;
    t_ = audio_thresholds_for(sdl.device_spec);
    frames_.assign(2 * 4096, 0);
    for (size_t i = 0; i < frames_.size(); ++i) frames_[i] = int16_t(i * 97);
  }
  int64_t feed(unsigned count) {
    SDL_LockAudioDevice(sdl.audio_device);
    sdl_audio(frames_.data(), count);
    int64_t q = SDL_GetQueuedAudioSize(sdl.audio_device);
    SDL_UnlockAudioDevice(sdl.audio_device);
    return q;
  }
  audio_thresholds t_{};
  std::vector<int16_t> frames_;
};

TEST_F(AudioQueue, StartsAtTargetCutsBackAndFillsWithSilence) {
  ASSERT_EQ(sdl.device_spec.freq, 55555);
  ASSERT_EQ(t_.target, 13332);

  // 938 frames (3,752 bytes) a call: paused and unpadded until 13,332 bytes are queued.
  for (int call = 1; call <= 3; ++call) {
    EXPECT_EQ(feed(938), 3752 * call);
    EXPECT_EQ(sdl.queue_started, 0);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(sdl.audio_device), SDL_AUDIO_PAUSED);
  }
  EXPECT_EQ(feed(938), 4 * 3752);
  EXPECT_EQ(sdl.queue_started, 1);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(sdl.audio_device), SDL_AUDIO_PLAYING);

  // Past 250 ms: cut back to exactly the target, keeping the newest bytes.
  SDL_LockAudioDevice(sdl.audio_device);
  int64_t q = SDL_GetQueuedAudioSize(sdl.audio_device);
  int calls = 0;
  while (q <= t_.maximum - 4096 * 4) {
    sdl_audio(frames_.data(), 4096);
    q = SDL_GetQueuedAudioSize(sdl.audio_device);
    ++calls;
  }
  EXPECT_EQ(sdl.stalls, 0);
  sdl_audio(frames_.data(), 4096);  // to about 300 ms
  EXPECT_EQ(sdl.stalls, 1);
  EXPECT_EQ(SDL_GetQueuedAudioSize(sdl.audio_device), Uint32(t_.target));
  SDL_UnlockAudioDevice(sdl.audio_device);

  // Let the device drain below 8 ms, then one small call fills it back to the target.
  for (int waited = 0; SDL_GetQueuedAudioSize(sdl.audio_device) >= Uint32(t_.low); waited += 5) {
    if (waited > 2000) GTEST_SKIP() << "the dummy audio device does not play its queue";
    SDL_Delay(5);
  }
  EXPECT_EQ(sdl.underruns, 0);
  EXPECT_EQ(feed(1), t_.target);
  EXPECT_EQ(sdl.underruns, 1);
  EXPECT_EQ(sdl.stalls, 1);
}

// SDL's disk audio driver writes what the device plays into a file, so a cut queue can
// be heard: each frame carries its own index, and after the cut the device must play the
// newest target bytes (3,333 frames) in order, ending with the last frame fed.
TEST(AudioCut, PlaysTheNewestTargetBytesInOrder) {
  const std::string path = "/tmp/tessmark_disk_" + std::to_string(getpid()) + ".raw";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  sdl = sdl_state{};
  testing::internal::CaptureStderr();
  const int opened = sdl_open("cut", 1, 0);
  const std::string said = testing::internal::GetCapturedStderr();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(opened, 0) << said;
  ASSERT_NE(sdl.audio_device, 0u) << said;
  ASSERT_EQ(sdl.device_spec.freq, 55555);
  ASSERT_EQ(sdl.device_spec.format, AUDIO_S16LSB);

  uint32_t next_index = 1;
  std::vector<int16_t> frames(2 * 4096);
  auto feed = [&](unsigned count) {
    for (unsigned i = 0; i < count; ++i, ++next_index) {
      frames[2 * i] = int16_t(next_index & 0xFFFF);
      frames[2 * i + 1] = int16_t(0x4000 | next_index >> 16);
    }
    sdl_audio(frames.data(), count);
  };
  SDL_LockAudioDevice(sdl.audio_device);
  for (unsigned count = 700; sdl.stalls == 0; count = (count + 701) % 3500 + 300) feed(count);
  const uint32_t last = next_index - 1;
  EXPECT_EQ(SDL_GetQueuedAudioSize(sdl.audio_device), 13332u);
  SDL_UnlockAudioDevice(sdl.audio_device);
  for (int waited = 0; SDL_GetQueuedAudioSize(sdl.audio_device) > 0 && waited < 3000; waited += 10)
    SDL_Delay(10);
  SDL_Delay(100);
  sdl_close();
  unsetenv("SDL_DISKAUDIOFILE");

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint32_t> played;
  int16_t pair[2];
  while (std::fread(pair, sizeof pair, 1, f) == 1)
    played.push_back(uint32_t(uint16_t(pair[0])) | uint32_t(pair[1] & 0x3FFF) << 16);
  std::fclose(f);
  std::remove(path.c_str());
  size_t end = 0;
  for (size_t i = 0; i < played.size(); ++i)
    if (played[i] == last) end = i + 1;
  ASSERT_GE(end, 3333u) << "the last frame fed was never played";
  for (uint32_t k = 0; k < 3333; ++k)
    ASSERT_EQ(played[end - 3333 + k], last - 3332 + k) << "frame " << k << " after the cut";
}

// A muted run opens the window and the device but leaves the device queue empty; the
// WAV file still receives every sample.
TEST(Facade, MutedRunFillsTheWavButNotTheDevice) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  sdl = sdl_state{};
  const std::string path = "/tmp/tessmark_muted_" + std::to_string(getpid()) + ".wav";
  testing::internal::CaptureStderr();
  const int opened = host_open("muted", 1, 0, 0, nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(opened, 0);
  host_set_mute();
  ASSERT_EQ(wav_open(path.c_str()), 0);
  std::vector<int16_t> frames(2 * 938, 5);
  uint8_t input[10] = {};
  for (int i = 0; i < 10; ++i) {
    host_audio(frames.data(), 938);
    EXPECT_EQ(host_frame(nullptr, input), 1);
  }
  ASSERT_NE(sdl.audio_device, 0u);
  EXPECT_EQ(SDL_GetQueuedAudioSize(sdl.audio_device), 0u);
  EXPECT_EQ(sdl.frames_fed, 0);
  host_close();
  EXPECT_EQ(sdl.window, nullptr);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 44 + 10 * 3752);
  std::fclose(f);
  std::remove(path.c_str());
}

// The first SIGINT or SIGTERM makes the next host_frame report a quit, headless and in
// the window; after it a second signal of either kind ends the process.
TEST(Facade, FirstSignalQuitsAndASecondEndsTheProcess) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const struct {
    int headless, first, second;
  } rows[] = {
      {1, SIGINT, SIGINT},
      {1, SIGTERM, SIGINT},
      {0, SIGTERM, SIGTERM},
      {0, SIGINT, SIGTERM},
  };
  for (const auto& row : rows) {
    EXPECT_EXIT(
        {
          uint8_t input[10] = {};
          if (host_open("signals", 1, 0, row.headless, nullptr) != 0) std::_Exit(10);
          if (host_frame(nullptr, input) != 1) std::_Exit(11);
          raise(row.first);
          if (host_frame(nullptr, input) != 0) std::_Exit(12);
          std::fprintf(stderr, "quit\n");
          raise(row.second);
          std::_Exit(13);
        },
        testing::KilledBySignal(row.second), "quit")
        << "headless " << row.headless << ", signals " << row.first << " then " << row.second;
  }
}

class AudioTrace : public AudioQueue {
 protected:
  void SetUp() override {
    setenv("OV_AUDIO_TRACE", "1", 1);
    AudioQueue::SetUp();
  }
  void TearDown() override {
    AudioQueue::TearDown();
    unsetenv("OV_AUDIO_TRACE");
  }
};

TEST_F(AudioTrace, DeviceLineThenAFedLineAboutOnceASecond) {
  EXPECT_EQ(opened_.substr(opened_.find("[audio-sdl]")),
            "[audio-sdl] device 55555 Hz, 2 ch, 16-bit, " +
                std::to_string(sdl.device_spec.samples) +
                "-sample chunks; source 55555 Hz stereo\n");
  // 938 frames a call: the total passes 55,555 in call 60 and 111,110 in call 119.
  std::vector<int> calls_with_line;
  for (int call = 1; call <= 130; ++call) {
    testing::internal::CaptureStderr();
    feed(938);
    const std::string said = testing::internal::GetCapturedStderr();
    if (said.find("[audio-sdl] fed ") == 0) calls_with_line.push_back(call);
    if (call == 60) {
      EXPECT_EQ(said.rfind("[audio-sdl] fed 56280 frames, queued ", 0), 0u) << said;
    }
  }
  EXPECT_EQ(calls_with_line, (std::vector<int>{60, 119}));
}

}  // namespace
