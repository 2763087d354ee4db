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
    // A chained sprite; its own Y, size and vertical shrink are set to values that must be
    // ignored (size 63 would show it on every line).
    static void chain_sprite(int s, int h = 15) {
        vram[0x8000 + s] = uint16_t(h << 8 | 0x12);
        vram[0x8200 + s] = uint16_t(300 << 7 | 0x40 | 0x3F);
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

TEST(ShrinkTable, EachRowAddsOneColumnToThePrevious) {
    for (int h = 0; h < 16; ++h) {
        int set = 0;
        for (int c = 0; c < 16; ++c) {
            set += hshrink_table[h][c];
            if (h > 0 && hshrink_table[h - 1][c]) {
                EXPECT_TRUE(hshrink_table[h][c]) << "row " << h << " column " << c;
            }
        }
        EXPECT_EQ(set, h + 1) << "row " << h;
    }
}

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


TEST_F(VideoRender, LaterSpritesCoverEarlierOnes) {
    place_sprite(4, 16, 1, 100);
    set_all_tiles(4, solid_tiles + 1, 1);  // colour 2
    place_sprite(5, 16, 1, 104, 7);
    set_all_tiles(5, ramp_tile, 1);
    render(0);
    EXPECT_EQ(text(99, 18), ".22222" "2468ace" "2222.");  // column 0 of sprite 5 is clear
}

TEST_F(VideoRender, ChainedSpritesFollowTheirPredecessor) {
    struct chain_case {
        int head_h;
        const char* pixels;  // X 99-132
    };
    const chain_case cases[] = {
        {15, "..123456789abcdef.HIJKLMNOPQRSTUV."},  // next sprite at 116
        {7, "..2468ace.HIJKLMNOPQRSTUV........."},   // next sprite at 108
    };
    for (const chain_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "head h " << c.head_h);
        video_reset();
        place_sprite(10, 16, 1, 100, c.head_h);
        set_all_tiles(10, ramp_tile, 1);
        chain_sprite(11);
        vram[0x8400 + 11] = 5 << 7;  // the chained sprite's own X is ignored
        set_all_tiles(11, ramp_tile, 2);
        render(15);
        EXPECT_EQ(text(99, 34), c.pixels);
        render(16);  // below the head's one tile: the chain ends there too
        EXPECT_EQ(text(99, 34), std::string(34, '.'));
    }
}

// Games rewrite the Y words between lines (raster effects); each line sees the words
// as they are when it is drawn.
TEST_F(VideoRender, YWordsRewrittenBetweenLinesTakeEffectOnTheNextLine) {
    place_sprite(10, 16, 1, 100);
    set_all_tiles(10, ramp_tile, 1);
    chain_sprite(11);
    vram[0x8400 + 11] = 5 << 7;
    set_all_tiles(11, ramp_tile, 2);
    const std::string both = "..123456789abcdef.HIJKLMNOPQRSTUV.";
    render(15);
    EXPECT_EQ(text(99, 34), both);

    vram[0x8200 + 10] &= ~0x3F;  // size 0: the head and its chain are off
    render(15);
    EXPECT_EQ(text(99, 34), std::string(34, '.'));

    vram[0x8200 + 10] |= 1;
    render(15);
    EXPECT_EQ(text(99, 34), both);

    vram[0x8200 + 11] &= ~0x40;  // unchained: its own Y (every line, size 63) and X
    render(15);
    EXPECT_EQ(text(99, 34), "..123456789abcdef" + std::string(17, '.'));
    EXPECT_EQ(text(4, 18), "..HIJKLMNOPQRSTUV.");
}

TEST_F(VideoRender, SpriteOrderStopsAtThe97thVisibleSprite) {
    // Sprite s draws one pixel (column 8 at h 0) at X 3s while it is drawn at all.
    for (int s = 0; s < 100; ++s) {
        place_sprite(s, 16, 1, 3 * s, 0);
        set_all_tiles(s, ramp_tile, 1);
    }
    render(0);
    std::string drawn = text(0, 300);
    for (int s = 0; s < 100; ++s)
        EXPECT_EQ(drawn[3 * s], s < 96 ? '8' : '.') << "sprite " << s;

    // Sprites 0-95 visible at X 320 or 496 use up all places: sprite 96 is not drawn.
    // Sprite 0 chained (size 0) and sprites on other lines do not count: sprite 150 is
    // the 96th visible one and drawn, sprite 151 the 97th and not.
    for (int x : {320, 496}) {
        video_reset();
        for (int s = 0; s < 96; ++s) place_sprite(s, 16, 1, x);
        place_sprite(96, 16, 1, 100);
        set_all_tiles(96, solid_tiles, 1);
        render(0);
        EXPECT_EQ(text(0, 320), std::string(320, '.')) << "x " << x;
    }
    video_reset();
    chain_sprite(0);
    for (int s = 1; s < 96; ++s) place_sprite(s, 16, 1, 400);
    for (int s = 96; s < 150; ++s) place_sprite(s, 100, 1, 400);  // lines 84-99 only
    place_sprite(150, 16, 1, 100);
    set_all_tiles(150, solid_tiles, 1);
    place_sprite(151, 16, 1, 120);
    set_all_tiles(151, solid_tiles, 1);
    render(0);
    EXPECT_EQ(text(99, 40), "." + std::string(16, '1') + std::string(23, '.'));
}

TEST_F(VideoRender, XWrapsAt512) {
    struct wrap_case {
        int x;
        int h;
        const char* left;   // pixels 0-16
        const char* right;  // pixels 311-319
    };
    const wrap_case cases[] = {
        {500, 15, "cdef.............", "........."},
        {511, 15, "123456789abcdef..", "........."},
        {497, 15, "f................", "........."},
        {508, 7, "8ace.............", "........."},
        {316, 15, ".................", "......123"},
        {310, 7, ".................", "2468ace.."},
    };
    for (const wrap_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " h " << c.h);
        video_reset();
        place_sprite(0, 16, 1, c.x, c.h);
        set_all_tiles(0, ramp_tile, 1);
        render(0);
        EXPECT_EQ(text(0, 17), c.left);
        EXPECT_EQ(text(311, 9), c.right);
    }
}

TEST_F(VideoRender, AutoAnimationReplacesLowTileBits) {
    struct anim_case {
        uint32_t tile;
        uint16_t flags;
        int anim_counter;
        const char* pixels;  // X 100-103
    };
    const anim_case cases[] = {
        {0x0A, 0x0, 13, "3333"},     // tile 10, no animation
        {0x0A, 0x8, 13, "6666"},     // 8 frames: tile 8 | 5
        {0x0A, 0x4, 13, "2222"},     // 4 frames: tile 8 | 1
        {0x0A, 0xC, 13, "6666"},     // bit 3 wins
        {0x0F, 0x8, 0x10, "1111"},   // counter bits 0-2 only: tile 8
        {0x20009, 0x0, 0, "2222"},   // tile bits 16-19 folded by the slot mask: 9
        {0x30001, 0x0, 0, ".123"},   // slot 1
    };
    for (const anim_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile << " flags " << c.flags);
        video_reset();
        video_regs.anim_counter = uint8_t(c.anim_counter);
        place_sprite(0, 16, 1, 100);
        set_all_tiles(0, c.tile, 1, c.flags);
        render(0);
        EXPECT_EQ(text(100, 4), c.pixels);
    }
}

TEST_F(VideoRender, VerticalPositionAndWrap) {
    struct y_case {
        int top;
        int size;
        int k;
        tile_row shown;
    };
    const y_case cases[] = {
        {16, 1, 0, {0, 0}},    {16, 1, 15, {0, 15}},  {16, 1, 16, nothing},  // Y 496
        {512, 1, 0, nothing},                                                // Y 0: lines 0-15
        {500, 2, 0, {1, 12}},  {500, 2, 3, {1, 15}},  {500, 2, 4, nothing},  // wraps past 511
        {200, 3, 184, {0, 0}}, {200, 3, 230, {2, 14}}, {200, 3, 231, {2, 15}},
        {200, 3, 183, nothing}, {200, 3, 232, nothing},
        // 32 tiles cover every line: the line above the top is the last of tile 31.
        {100, 32, 83, {31, 15}}, {100, 32, 84, {0, 0}}, {100, 32, 85, {0, 1}},
    };
    for (const y_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " size " << c.size << " line " << c.k);
        video_reset();
        place_sprite(0, c.top, c.size, 0);
        set_probe_map();
        EXPECT_EQ(probe(c.k), c.shown);
    }
}

TEST_F(VideoRender, VerticalZoomAndFlip) {
    // Test zoom table: block v entry d = 3d + v, block 255 the identity, block 2 starts
    // 0x00, 0x11, 0x22.
    struct zoom_case {
        int top;
        int size;
        int v;
        int k;
        uint16_t flags;
        tile_row shown;
    };
    const zoom_case cases[] = {
        // Up to 32 tiles: upper half reads block v at d, lower half mirrors it.
        {16, 2, 5, 10, 0, {2, 3}},       // z = 35 = 0x23
        {16, 2, 5, 10, 2, {2, 12}},      // vertical flip: same tile, row 15 - 3
        {262, 32, 5, 0, 0, {17, 11}},    // r 266: z = block[245] = 0xE4, inverted
        {262, 32, 5, 0, 2, {17, 4}},
        // Taller than 32 tiles with v 2: the pattern repeats every 6 lines.
        {16, 40, 2, 0, 0, {0, 0}},
        {16, 40, 2, 2, 0, {2, 2}},
        {16, 40, 2, 3, 0, {29, 13}},     // q 3 > v: block[2], inverted
        {16, 40, 2, 5, 0, {31, 15}},
        {16, 40, 2, 7, 0, {1, 1}},
        {272, 40, 2, 0, 0, {2, 2}},      // lower half, d 0: q = 255 mod 6 = 3, normal
        {272, 40, 2, 1, 0, {29, 13}},    // d 1: q 2, inverted
        {272, 40, 2, 3, 0, {31, 15}},    // d 3: q 0, inverted
        {272, 40, 2, 4, 0, {0, 0}},      // d 4: q 5, block[0], normal
    };
    for (const zoom_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " size " << c.size << " v " << c.v
                                        << " line " << c.k << " flags " << c.flags);
        video_reset();
        place_sprite(0, c.top, c.size, 0, 15, c.v);
        set_probe_map(c.flags);
        EXPECT_EQ(probe(c.k), c.shown);
    }
}

TEST_F(VideoRender, FixLayerOverSpritesAndTileCount) {
    init(std::vector<uint8_t>(0x10000, 0), 0);  // 2048 game fix tiles
    video_select_fix(0);
    const uint8_t tile5_row5[8] = {0, 0, 1, 1, 0, 0, 15, 15};
    std::memcpy(fix_tiles[0] + 5 * 64 + 5 * 8, tile5_row5, 8);
    std::memset(fix_tiles[0] + 0x7FF * 64, 4, 64);
    place_sprite(0, 16, 4, 96);
    set_all_tiles(0, ramp_tile, 1);
    // Line 37: map row 37 / 8 + 2 = 6, pixel row 5.
    vram[0x7000 + 12 * 32 + 6] = 0x2900;  // beyond the 2048 tiles: nothing drawn
    vram[0x7000 + 13 * 32 + 6] = 0x2005;
    vram[0x7000 + 14 * 32 + 6] = 0x27FF;  // the last tile
    vram[0x7000 + 13 * 32 + 5] = 0x27FF;  // map row 5 belongs to lines 24-31, not 37
    render(37);
    EXPECT_EQ(text(95, 26), "..1234567" "89HHcdVV" "KKKKKKKK" ".");
    render(36);  // pixel row 4 of the same map row: tile 5 is clear there
    EXPECT_EQ(text(95, 26), "..1234567" "89abcdef" "KKKKKKKK" ".");
    // The system set has 4096 tiles: 0x900 is a (blank) tile of it.
    video_select_fix(1);
    render(37);
    EXPECT_EQ(text(95, 26), "..1234567" "89abcdef" "........" ".");
}

TEST_F(VideoRender, FixBankKindOneAddsInvertedBankBits) {
    init(std::vector<uint8_t>(0x20020, 0), 1);  // 4097 game tiles: banking on
    ASSERT_EQ(fix_banking, 1);
    video_select_fix(0);
    std::memset(fix_tiles[0], 1, 64);         // tile 0
    std::memset(fix_tiles[0] + 4096 * 64, 3, 64);  // tile 0x1000
    for (int c = 0; c < 40; ++c) vram[0x7000 + c * 32 + 2] = 0x2000;  // line 0: map row 2
    // Bank words for map row 2 sit at row 1. Group 1 (columns 6-11): column 6 in bits
    // 10-11 = 0 (bank 3: tile 0x3000, absent), column 7 in bits 8-9 = 2 (bank 1),
    // column 8 in bits 6-7 = 3 (bank 0). Group 0: column 0 = 2 (bank 1).
    vram[0x7500 + 1 * 32 + 1] = 0x0200 | 0x00C0;
    vram[0x7500 + 0 * 32 + 1] = 0x0800 | 0x0300;  // column 1: 3, column 5: 0
    render(0);
    EXPECT_EQ(text(0, 8), "JJJJJJJJ");        // column 0: tile 0x1000
    EXPECT_EQ(text(8, 8), "HHHHHHHH");        // column 1: bits 8-9 = 3, bank 0
    EXPECT_EQ(text(40, 8), "........");       // column 5: bits 0-1 = 0 -> bank 3, absent
    EXPECT_EQ(text(48, 8), "........");       // column 6
    EXPECT_EQ(text(56, 8), "JJJJJJJJ");       // column 7
    EXPECT_EQ(text(64, 8), "HHHHHHHH");       // column 8
    // The system set and bank kind 0 take no bank bits.
    init(std::vector<uint8_t>(0x20020, 0), 0);
    std::memset(fix_tiles[0], 1, 64);
    video_select_fix(0);
    render(0);
    EXPECT_EQ(text(56, 8), "HHHHHHHH");
}

}  // namespace
