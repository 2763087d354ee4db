// The line renderer, on small VRAM scenes: one sprite or fix feature per test, checked
// against the expected pixels of the line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/video_doubles.h"
#include "video/palette.h"
#include "video/video.h"

namespace {

// Decoded sprite slots the scenes draw from.
constexpr uint32_t blank_tile = 0;
constexpr uint32_t ramp_tile = 1;      // every row: column c has colour c (column 0 clear)
constexpr uint32_t diagonal_tile = 2;  // row r: colour 1 at column r only
constexpr uint32_t solid_tiles = 8;    // slots 8-15: solid colour n - 7

// Palette marker pixels: entry i of bank 0 is 0xFF000000 | i, of bank 1 0xFF100000 | i.
constexpr uint32_t background = 0xFF000FFF;

using tile_row = std::pair<int, int>;  // (tile of the sprite map, row of the tile)
const tile_row nothing{-1, -1};

class VideoRender : public ::testing::Test {
protected:
    uint32_t line[screen_width];

    void SetUp() override {
        reset_video_doubles();
        video_reset();
        init(std::vector<uint8_t>(), 0);
        palette_select_bank(0);
        video_select_fix(1);
    }
    void TearDown() override { video_free(); }

    // Sets up 32 blank sprite slots, the given game fix ROM, a blank system fix ROM and a
    // test zoom table, then fills the slots and the marker palette.
    void init(const std::vector<uint8_t>& game_fix, uint32_t bank_kind) {
        std::vector<uint8_t> sprites(32 * 128, 0), system_fix(0x20000, 0), zoom(0x10000);
        for (int v = 0; v < 256; ++v)
            for (int d = 0; d < 256; ++d) zoom[v * 256 + d] = uint8_t(d * 3 + v);
        for (int d = 0; d < 256; ++d) zoom[255 * 256 + d] = uint8_t(d);  // full size: identity
        const uint8_t block2[] = {0x00, 0x11, 0x22};
        std::memcpy(&zoom[2 * 256], block2, sizeof block2);
        ASSERT_EQ(video_init(sprites.data(), sprites.size(), game_fix.data(), game_fix.size(),
                             system_fix.data(), zoom.data(), bank_kind),
                  0);
        ASSERT_EQ(sprite_mask, 31u);
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) sprite_tiles[ramp_tile * 256 + r * 16 + c] = uint8_t(c);
            sprite_tiles[diagonal_tile * 256 + r * 16 + r] = 1;
        }
        for (uint32_t n = solid_tiles; n < solid_tiles + 8; ++n)
            std::memset(sprite_tiles + n * 256, int(n - 7), 256);
        for (uint32_t i = 0; i < 4096; ++i) {
            palette_argb[0][i] = 0xFF000000 | i;
            palette_argb[1][i] = 0xFF100000 | i;
        }
    }

    // Sprite s with its top chip line (1-512; 512 is line 0), size in tiles, X,
    // horizontal shrink h and vertical shrink v.
    static void place_sprite(int s, int top, int size, int x, int h = 15, int v = 255) {
        vram[0x8000 + s] = uint16_t(h << 8 | v);
        vram[0x8200 + s] = uint16_t(((512 - top) & 0x1FF) << 7 | size);
        vram[0x8400 + s] = uint16_t(x << 7);
    }
    static void chain_sprite(int s, int h = 15) {
        vram[0x8000 + s] = uint16_t(h << 8);
        vram[0x8200 + s] = 0x40;
    }
    // Tile t of sprite s's map: a tile number up to 20 bits, palette and attribute bits 0-3.
    static void set_tile(int s, int t, uint32_t n, int palette, uint16_t flags = 0) {
        vram[s * 64 + 2 * t] = uint16_t(n);
        vram[s * 64 + 2 * t + 1] = uint16_t(palette << 8 | ((n >> 16) & 0xF) << 4 | flags);
    }
    static void set_all_tiles(int s, uint32_t n, int palette, uint16_t flags = 0) {
        for (int t = 0; t < 32; ++t) set_tile(s, t, n, palette, flags);
    }

    void render(int k) { video_render_line(k, line); }

    // Pixels from..from+count as characters: '.' background, palette 0 "ghij...",
    // palette 1 lower-case hex digits, palette 2 "GHIJ..." (colour 0 would be 'g'/'0'/'G').
    std::string text(int from, int count) const {
        std::string out;
        for (int i = from; i < from + count; ++i) {
            uint32_t pixel = line[i];
            uint32_t index = pixel & 0xFFF, colour = index & 15;
            if (pixel == background) out += '.';
            else if ((pixel & 0xFFFFF000) != 0xFF000000) out += '?';
            else if (index < 16) out += char('g' + colour);
            else if (index < 32) out += "0123456789abcdef"[colour];
            else if (index < 48) out += char('G' + colour);
            else out += '?';
        }
        return out;
    }

    // Sprite 0 maps tile t to the diagonal tile with palette t + 1, so the one pixel it
    // draws at X 0 tells which map tile (palette) and which row (column) line k shows.
    tile_row probe(int k) {
        render(k);
        for (int i = 0; i < 16; ++i)
            if (line[i] != background) return {int(line[i] & 0xFFF) / 16 - 1, i};
        return nothing;
    }
    static void set_probe_map(uint16_t flags = 0) {
        for (int t = 0; t < 32; ++t) set_tile(0, t, diagonal_tile, t + 1, flags);
    }
};

TEST_F(VideoRender, EmptyVramShowsBackgroundAndFixTileZero) {
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 8; ++i) fix_tiles[1][r * 8 + i] = uint8_t(i);
    std::string expected;
    for (int c = 0; c < 40; ++c) expected += ".hijklmn";
    for (int k : {0, 101, 223}) {
        render(k);
        EXPECT_EQ(text(0, 320), expected) << "line " << k;
    }
    // The bank selected when the line starts gives every colour, background included.
    palette_select_bank(1);
    render(5);
    EXPECT_EQ(line[0], 0xFF100000u | 4095);
    EXPECT_EQ(line[1], 0xFF100000u | 1);
}

TEST_F(VideoRender, HorizontalShrinkAndFlip) {
    struct shrink_case {
        int h;
        uint16_t flags;
        const char* pixels;  // X 99-116
    };
    const shrink_case cases[] = {
        {0, 0, ".8................."},
        {3, 0, ".248c.............."},
        {7, 0, "..2468ace.........."},
        {8, 0, "..24689ace........."},
        {15, 0, "..123456789abcdef.."},
        {15, 1, ".fedcba987654321..."},
        {0, 1, ".7................."},
        {7, 1, ".fdb97531.........."},
    };
    for (const shrink_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " flags " << c.flags);
        video_reset();
        place_sprite(3, 16, 1, 100, c.h);
        set_all_tiles(3, ramp_tile, 1, c.flags);
        render(4);
        EXPECT_EQ(text(99, 19), c.pixels);
    }
}

}  // namespace
