// Set-up: sprite and fix tile decoding, slot counts, fix banking choice, zoom table copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "video/palette.h"
#include "video/video.h"

namespace {

const std::vector<uint8_t> blank_system_fix(0x20000, 0);
const std::vector<uint8_t> blank_zoom(0x10000, 0);

class VideoTiles : public ::testing::Test {
protected:
    // Each test ends with a free, so the tile buffers checked at the start of the next test come
    // from that test's own video_init call.
    void TearDown() override { video_free(); }
    // Sprite images are decoded with no game fix, the blank system fix and the blank zoom table,
    // so only the sprite slots vary. The ASSERT inside this helper returns only from the helper,
    // not from the calling test.
    void init_sprites(const std::vector<uint8_t>& sprites) {
        ASSERT_EQ(video_init(sprites.data(), sprites.size(), nullptr, 0, blank_system_fix.data(),
                             blank_zoom.data(), 0),
                  0);
    }
    // Each slot is 256 bytes, 16 rows of 16 one-byte pixels. For example, slot 1, row 2, column 3
    // is byte 256 + 32 + 3 = 291.
    static uint8_t sprite_pixel(uint32_t slot, int row, int column) {
        return sprite_tiles[slot * 256 + row * 16 + column];
    }
};

// Every 128 ROM bytes decode into one slot, and the slot count is rounded up to a power of two,
// with mask = count − 1. For example, 640 bytes give 5 tiles, padded to 8 slots (mask 7), and 384
// bytes give 3 tiles, padded to 4 (mask 3). Sizes 0 and 100 decode nothing but still leave slot 0,
// all zero.
TEST_F(VideoTiles, SpriteSlotsArePowersOfTwo) {
    struct slot_case {
        size_t size;
        uint32_t mask;
        int decoded_tiles;  // slots holding colour 15 (the image is all 0xFF)
    };
    const slot_case cases[] = {{0, 0, 0},   {100, 0, 0}, {128, 0, 1}, {255, 0, 1},
                               {256, 1, 2}, {300, 1, 2}, {384, 3, 3}, {640, 7, 5}};
    for (const slot_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sprite size " << c.size);
        init_sprites(std::vector<uint8_t>(c.size, 0xFF));
        EXPECT_EQ(sprite_mask, c.mask);
        // Slots at or past decoded_tiles are padding and must read 0. Slots below it come from
        // 0xFF bytes and must read colour 15.
        for (uint32_t slot = 0; slot <= c.mask; ++slot) {
            uint8_t want = int(slot) < c.decoded_tiles ? 15 : 0;
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(sprite_tiles[slot * 256 + i], want) << "slot " << slot << " byte " << i;
        }
    }
}

// A single set bit in a one-tile image must light exactly one pixel. Bytes 64–127 hold columns 0–7
// and bytes 0–63 hold columns 8–15, four bytes per row in each half. Bit n selects column n, or
// column 8 + n in the right half. The byte within each group of four gives colour bits 0, 2, 1, 3
// in that order.
TEST_F(VideoTiles, SpriteBitPlanes) {
    struct pixel_case {
        int byte;
        uint8_t value;
        int row, column;
        uint8_t colour;
    };
    const pixel_case cases[] = {
        {64, 0x01, 0, 0, 1},   // left half, q0 bit 0: colour bit 0
        {66, 0x01, 0, 0, 2},   // q2: colour bit 1
        {65, 0x01, 0, 0, 4},   // q1: colour bit 2
        {67, 0x01, 0, 0, 8},   // q3: colour bit 3
        {0, 0x80, 0, 15, 1},   // right half, bit 7: pixel 15
        {64 + 4 * 5, 0x08, 5, 3, 1},
        {4 * 15 + 3, 0x01, 15, 8, 8},
    };
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.byte << " = " << int(c.value));
        // 128 bytes is exactly one tile, so only slot 0 holds data.
        std::vector<uint8_t> image(128, 0);
        image[c.byte] = c.value;
        init_sprites(image);
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column)
                ASSERT_EQ(sprite_pixel(0, row, column),
                          row == c.row && column == c.column ? c.colour : 0)
                    << "row " << row << " column " << column;
    }
}

// Each 32-byte fix tile decodes into 64 one-byte pixels at tile*64 + row*8 + column. For row r,
// byte 16 + r holds columns 0–1, byte 24 + r columns 2–3, byte r columns 4–5 and byte 8 + r
// columns 6–7, with the low nibble on the left. For example, 0x21 gives column 0 = 1 and column 1
// = 2.
TEST_F(VideoTiles, FixNibbles) {
    std::vector<uint8_t> game(64, 0);  // two tiles
    game[16] = 0x21;                   // tile 0, row 0: pixels 0 and 1
    game[7] = 0x0F;                    // tile 0, row 7: pixel 4
    game[32 + 24 + 3] = 0xC0;          // tile 1, row 3: pixel 3
    game[32 + 8 + 6] = 0x5A;           // tile 1, row 6: pixels 6 and 7
    std::vector<uint8_t> system(0x20000, 0);
    system[0x20000 - 32 + 16] = 0x70;  // last system tile (4095), row 0: pixel 1
    ASSERT_EQ(video_init(nullptr, 0, game.data(), game.size(), system.data(), blank_zoom.data(), 0), 0);
    // 64 bytes / 32 bytes per tile = 2 game tiles.
    EXPECT_EQ(game_fix_count, 2u);

    const uint8_t game_tile0_row0[8] = {1, 2, 0, 0, 0, 0, 0, 0};
    const uint8_t game_tile0_row7[8] = {0, 0, 0, 0, 15, 0, 0, 0};
    const uint8_t game_tile1_row3[8] = {0, 0, 0, 12, 0, 0, 0, 0};
    const uint8_t game_tile1_row6[8] = {0, 0, 0, 0, 0, 0, 10, 5};
    const uint8_t system_tile_row0[8] = {0, 7, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fix_tiles[0][0 * 64 + 0 * 8 + i], game_tile0_row0[i]) << i;
        EXPECT_EQ(fix_tiles[0][0 * 64 + 7 * 8 + i], game_tile0_row7[i]) << i;
        EXPECT_EQ(fix_tiles[0][1 * 64 + 3 * 8 + i], game_tile1_row3[i]) << i;
        EXPECT_EQ(fix_tiles[0][1 * 64 + 6 * 8 + i], game_tile1_row6[i]) << i;
        // The system fix decodes into fix_tiles[1], whose last tile is 0x20000 / 32 − 1 = 4095.
        EXPECT_EQ(fix_tiles[1][4095 * 64 + i], system_tile_row0[i]) << i;
    }
}

// Banking turns on only when the kind is nonzero and the game fix is larger than 0x20000 bytes.
// 0x20000 bytes is exactly 4096 tiles and stays off even with kind 1. 0x20031 bytes is 4097 tiles
// plus 17 leftover bytes. The kind is stored as given even when banking stays off.
TEST_F(VideoTiles, FixBankingNeedsKindAndMoreThan128K) {
    struct banking_case {
        size_t game_size;
        uint32_t kind;
        int banking;
        uint64_t count;
    };
    const banking_case cases[] = {{0x20000, 1, 0, 4096},
                                  {0x20020, 1, 1, 4097},
                                  {0x20020, 0, 0, 4097},
                                  {0x20031, 2, 1, 4097},  // trailing partial tile dropped
                                  {0, 1, 0, 0}};
    for (const banking_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game fix size " << c.game_size << " kind " << c.kind);
        // 0x11 makes every decoded pixel 1.
        std::vector<uint8_t> game(c.game_size, 0x11);
        ASSERT_EQ(video_init(nullptr, 0, game.data(), game.size(), blank_system_fix.data(),
                             blank_zoom.data(), c.kind),
                  0);
        EXPECT_EQ(fix_banking, c.banking);
        EXPECT_EQ(fix_bank_kind, c.kind);
        EXPECT_EQ(game_fix_count, c.count);
        if (c.count) {
            // The last pixel of the last whole tile shows decoding reaches the end of
            // game_fix_count tiles.
            EXPECT_EQ(fix_tiles[0][(c.count - 1) * 64 + 63], 1);
        }
    }
}

TEST_F(VideoTiles, ZoomTablePaletteAndFree) {
    std::vector<uint8_t> zoom(0x10000);
    // The pattern changes with both the byte and its 256-byte page, so a short or shifted copy
    // would not compare equal.
    for (size_t i = 0; i < zoom.size(); ++i) zoom[i] = uint8_t(i * 7 + (i >> 8));
    // This entry is set before init, so the loop below shows init rewrites every entry of both
    // 4096-entry banks.
    palette_argb[1][77] = 0x12345678;
    ASSERT_EQ(video_init(nullptr, 0, nullptr, 0, blank_system_fix.data(), zoom.data(), 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(zoom_table, zoom_table + 0x10000), zoom);
    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(palette_argb[bank][i], 0xFF040404u);
    video_select_fix(0);
    EXPECT_EQ(fix_select, 0);
    video_select_fix(1);
    EXPECT_EQ(fix_select, 1);
    // After an explicit free, the sprite buffer and both fix buffers are null.
    video_free();
    EXPECT_EQ(sprite_tiles, nullptr);
    EXPECT_EQ(fix_tiles[0], nullptr);
    EXPECT_EQ(fix_tiles[1], nullptr);
}

TEST_F(VideoTiles, AllocationFailureEndsSetUpWithAnError) {
    // 2^50 bytes of sprite ROM would need 2^51 bytes of slots; nothing is read first.
    uint8_t dummy = 0;
    // Stderr is captured so the allocation message can be checked.
    testing::internal::CaptureStderr();
    int result = video_init(&dummy, uint64_t(1) << 50, nullptr, 0, blank_system_fix.data(),
                            blank_zoom.data(), 0);
    std::string message = testing::internal::GetCapturedStderr();
    // A failed init returns −1 and leaves all three tile pointers null. The byte count in the
    // message is 2^51, the size computed from the requested 2^50.
    EXPECT_EQ(result, -1);
    // The last line is ours (a sanitizer may warn before it).
    const std::string expected = "error: cannot allocate 2251799813685248 bytes for the sprite tiles\n";
    ASSERT_GE(message.size(), expected.size());
    // Only the tail of the captured text is compared.
    EXPECT_EQ(message.substr(message.size() - expected.size()), expected);
    EXPECT_EQ(sprite_tiles, nullptr);
    EXPECT_EQ(fix_tiles[0], nullptr);
    EXPECT_EQ(fix_tiles[1], nullptr);
}

}  // namespace
