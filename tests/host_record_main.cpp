// Records a run through the host facade as the runtime driver does with --headless
// --record PATH --frames N: a first pass without a frame, then frames 0 to N-1 (the
// last one by the shutdown call). Usage: host_record PATH N
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: host_record PATH FRAMES\n");
    return 2;
  }
  const int frames = std::atoi(argv[2]);
  std::vector<uint32_t> pixels(320 * 224);
  uint8_t input[10] = {};
  host_startup();
  if (host_open("host_record", 3, 0, 1, argv[1]) != 0) return 1;
  for (int j = 0; j < frames; ++j) {
    if (host_frame(j == 0 ? nullptr : pixels.data(), input) == 0) break;
    // Frame j: a bar that moves one step a frame over a colour ramp.
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 320; ++x)
        pixels[y * 320 + x] = (x / 8 == j % 40) ? 0xFFFFFFFFu
                                                : 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(j);
  }
  host_frame(pixels.data(), input);
  host_close();
  return 0;
}
