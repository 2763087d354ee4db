// Placeholder video chip until the real one is in the tree: registers read as open
// bus, the palette keeps its words, nothing is drawn.
#include <cstdint>

#include "video/palette.h"
#include "video/video.h"

namespace {
uint16_t palette_words[2][4096];
int bank;
}  // namespace

int video_init(const uint8_t*, uint64_t, const uint8_t*, uint64_t, const uint8_t*, const uint8_t*,
               uint32_t) {
    return 0;
}
void video_reset() {}
uint16_t video_reg_read(uint32_t) { return 0xFFFF; }
void video_reg_write(uint32_t, uint16_t) {}
int64_t raster_timer_next_event() { return INT64_MAX; }
void raster_timer_fire() {}
void video_vblank() {}
void video_select_fix(int) {}
void video_render_line(int, uint32_t*) {}
void video_free() {}

uint16_t palette_read(uint32_t address) { return palette_words[bank][(address >> 1) & 0xFFF]; }
void palette_write(uint32_t address, uint16_t value) { palette_words[bank][(address >> 1) & 0xFFF] = value; }
void palette_select_bank(int n) { bank = n & 1; }
