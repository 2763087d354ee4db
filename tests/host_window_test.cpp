// The window for real on an X server (run under xvfb-run): the presented frame is read
// back from the server's screen and compared with the frame buffer, in a window and
// letterboxed in fullscreen; keys arrive as X key events.
#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/sdl_host.h"

namespace {

struct screen_shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// Reads the whole root window from the X server with ImageMagick's import.
screen_shot capture_screen() {
  screen_shot shot;
  Display* display = XOpenDisplay(nullptr);
  shot.width = DisplayWidth(display, DefaultScreen(display));
  shot.height = DisplayHeight(display, DefaultScreen(display));
  XCloseDisplay(display);
  const std::string path = "/tmp/tessmark_window_" + std::to_string(getpid()) + ".rgb";
  const std::string command = "import -window root -depth 8 rgb:" + path;
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  shot.rgb.assign(std::istreambuf_iterator<char>(in), {});
  std::remove(path.c_str());
  EXPECT_EQ(shot.rgb.size(), size_t(shot.width) * shot.height * 3);
  return shot;
}

std::vector<uint32_t> test_frame() {
  std::vector<uint32_t> pixels(320 * 224);
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < 320; ++x)
      pixels[y * 320 + x] = 0xFF000000u | uint32_t(x * 255 / 319) << 16 | uint32_t(y) << 8 |
                            uint32_t((x / 16 + y / 16) % 2 ? 0xC0 : 0x30);
  return pixels;
}

// Runs frames without a picture until the window has the size asked for (the X server
// answers a resize in its own time).
bool wait_for_size(int w, int h) {
  uint8_t input[10] = {};
  for (int i = 0; i < 100; ++i) {
    int ww, wh;
    SDL_GetWindowSize(sdl.window, &ww, &wh);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh);
    if (ww == w && wh == h && ow == w && oh == h) return true;
    if (i == 99) {
      SDL_Rect b;
      SDL_GetDisplayBounds(0, &b);
      Display* d = XOpenDisplay(nullptr);
      ADD_FAILURE() << "window " << ww << "x" << wh << ", output " << ow << "x" << oh
                    << " display " << b.w << "x" << b.h << " X " << DisplayWidth(d, 0) << "x"
                    << DisplayHeight(d, 0) << " " << getenv("DISPLAY");
      XCloseDisplay(d);
    }
    sdl_frame(nullptr, input);
  }
  return false;
}

// Opens the window; on a loaded machine the X server now and then refuses a new
// connection for a moment, so SDL_Init is given a few tries.
int open_window(int scale, int fullscreen) {
  int opened = -1;
  for (int attempt = 0; attempt < 5 && opened != 0; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    opened = sdl_open("tessmark window test", scale, fullscreen);
    if (opened != 0 && sdl.window) break;  // got past SDL_Init: a real failure
  }
  return opened;
}

class XWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
    setenv("SDL_VIDEODRIVER", "x11", 1);  // never another driver in its place
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OV_WINDOW_TRACE", "1", 1);
    sdl = sdl_state{};
  }
  void TearDown() override {
    if (sdl.window) sdl_close();
    unsetenv("OV_WINDOW_TRACE");
  }
};

TEST_F(XWindow, PresentedFrameMatchesTheFrameBuffer) {
  testing::internal::CaptureStderr();
  const int opened = open_window(2, 0);
  const bool sized = opened == 0 && wait_for_size(640, 448);
  if (!sized) {
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, 0) << said;
    ASSERT_TRUE(sized);
  }
  const std::vector<uint32_t> frame = test_frame();
  uint8_t input[10] = {};
  ASSERT_EQ(sdl_frame(frame.data(), input), 1);
  ASSERT_EQ(sdl_frame(frame.data(), input), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  // One trace line for the whole run, for the first presented frame.
  EXPECT_NE(said.find("[window] output 640x448 dst 0,0 640x448 fullscreen=0\n"),
            std::string::npos) << said;
  EXPECT_EQ(said.find("[window]"), said.rfind("[window]")) << said;

  int wx, wy;
  SDL_GetWindowPosition(sdl.window, &wx, &wy);
  const screen_shot shot = capture_screen();
  ASSERT_LE(wx + 640, shot.width);
  ASSERT_LE(wy + 448, shot.height);
  int wrong = 0;
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < 640; ++x)
      if (shot.at(wx + x, wy + y) != frame[(y / 2) * 320 + x / 2] && wrong++ < 5)
        ADD_FAILURE() << "screen pixel " << x << "," << y << " is " << std::hex
                      << shot.at(wx + x, wy + y) << ", frame has "
                      << frame[(y / 2) * 320 + x / 2];
  EXPECT_EQ(wrong, 0);
}

// Opened in fullscreen: the picture letterboxed to 4:3 on the 1280x1024 screen. F11
// goes to a window and back; the letterbox applies only while fullscreen. Without a
// window manager the X server never really enlarges a fullscreen window, so the picture
// is read back from the renderer (software, where that read is exact) rather than from
// the screen.
TEST_F(XWindow, FullscreenLetterboxesToFourThree) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  testing::internal::CaptureStderr();
  const int opened = open_window(1, 1);
  const bool sized = opened == 0 && wait_for_size(1280, 1024);
  const std::vector<uint32_t> frame = test_frame();
  uint8_t input[10] = {};
  int shown = -1;
  for (int i = 0; sized && i < 10; ++i) shown = sdl_frame(frame.data(), input);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(opened, 0) << said;
  ASSERT_TRUE(sized);
  ASSERT_EQ(shown, 1);
  EXPECT_NE(said.find("[window] output 1280x1024 dst 0,32 1280x960 fullscreen=1\n"),
            std::string::npos) << said;

  screen_shot shot;
  shot.width = 1280;
  shot.height = 1024;
  std::vector<uint32_t> argb(1280 * 1024);
  ASSERT_EQ(SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_RGB888, argb.data(),
                                 1280 * 4), 0) << SDL_GetError();
  for (uint32_t p : argb) shot.rgb.insert(shot.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  // Black bars of 32 rows above and below; the picture in between, stretched to
  // 1280x960: sample the middle of each source pixel along a few rows.
  for (int x = 0; x < 1280; x += 7) {
    EXPECT_EQ(shot.at(x, 0), 0xFF000000u);
    EXPECT_EQ(shot.at(x, 31), 0xFF000000u);
    EXPECT_EQ(shot.at(x, 992), 0xFF000000u);
    EXPECT_EQ(shot.at(x, 1023), 0xFF000000u);
  }
  for (int sy : {0, 57, 111, 223})
    for (int sx = 0; sx < 320; ++sx) {
      const int x = sx * 4 + 2, y = 32 + int((sy + 0.5) * 960 / 224);
      ASSERT_EQ(shot.at(x, y), frame[sy * 320 + sx]) << "source pixel " << sx << "," << sy;
    }

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  for (int expected : {0, 1}) {
    SDL_PushEvent(&e);
    ASSERT_EQ(sdl_frame(nullptr, input), 1);
    EXPECT_EQ(sdl.fullscreen, expected);
    EXPECT_EQ((SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                  SDL_WINDOW_FULLSCREEN_DESKTOP,
              expected == 1);
  }
}

// Sends a key press or release to the SDL window as the X server would deliver it.
void send_x_key(KeySym sym, bool press) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdl.window, &info));
  Display* display = info.info.x11.display;
  XKeyEvent key{};
  key.type = press ? KeyPress : KeyRelease;
  key.display = display;
  key.window = info.info.x11.window;
  key.root = DefaultRootWindow(display);
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(display, sym);
  XSendEvent(display, key.window, True, press ? KeyPressMask : KeyReleaseMask,
             reinterpret_cast<XEvent*>(&key));
  XFlush(display);
}

TEST_F(XWindow, KeysFromTheServerReachTheInput) {
  testing::internal::CaptureStderr();
  const int opened = open_window(1, 0);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(opened, 0) << said;
  ASSERT_TRUE(wait_for_size(320, 224));
  uint8_t input[10] = {};

  send_x_key(XK_z, true);
  send_x_key(XK_Left, true);
  send_x_key(XK_1, true);
  send_x_key(XK_F2, true);
  SDL_Delay(50);
  ASSERT_EQ(sdl_frame(nullptr, input), 1);
  EXPECT_EQ(input[0], 0x10 | 0x04);
  EXPECT_EQ(input[2], 1);
  EXPECT_EQ(input[9], 1);

  send_x_key(XK_z, false);
  send_x_key(XK_Left, false);
  SDL_Delay(50);
  uint8_t later[10] = {};
  ASSERT_EQ(sdl_frame(nullptr, later), 1);
  EXPECT_EQ(later[0], 0);
  EXPECT_EQ(later[2], 1);

  send_x_key(XK_Escape, true);
  SDL_Delay(50);
  EXPECT_EQ(sdl_frame(nullptr, later), 0);
}

}  // namespace
