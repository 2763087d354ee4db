// Palette RAM: colour conversion, address mirroring and the two banks.
#include <gtest/gtest.h>

#include "video/palette.h"

namespace {

// Bank selection is global state, so it is forced to 0 before and after every test; otherwise a
// test that ends on bank 1 would change what the next test reads and writes.
class Palette : public ::testing::Test {
protected:
    void SetUp() override { palette_select_bank(0); }
    void TearDown() override { palette_select_bank(0); }
};

TEST_F(Palette, ConvertsColourWords) {
    struct conversion {
        uint16_t word;
        uint32_t pixel;
    };
    // Each case pairs a palette word with the ARGB pixel palette_convert must return. Alpha is
    // 0xFF in every case, and words that differ only in bit 15 (0x0000/0x8000, 0x0F00/0x8F00) give
    // different pixels.
    const conversion cases[] = {
        {0x0000, 0xFF040404}, {0x8000, 0xFF000000}, {0x7FFF, 0xFFFFFFFF},
        {0xFFFF, 0xFFFAFAFA}, {0x4F00, 0xFFFF0404}, {0x0F00, 0xFFF60404},
        {0x8F00, 0xFFF20000}, {0x1111, 0xFF14141C},
        {0x2050, 0xFF045D04},  // green 5 << 2 | 2 | 1 = 23 -> 93
    };
    for (const conversion& c : cases)
        EXPECT_EQ(palette_convert(c.word), c.pixel) << std::hex << "word 0x" << c.word;
}

TEST_F(Palette, WriteStoresWordAndPixelMirroredEvery8K) {
    palette_write(0x400002, 0x4F00);
    EXPECT_EQ(palette_read(0x400002), 0x4F00);
    EXPECT_EQ(palette_read(0x402002), 0x4F00);
    EXPECT_EQ(palette_read(0x7FE002), 0x4F00);
    EXPECT_EQ(palette_read(0x400003), 0x4F00);  // address bit 0 plays no part
    EXPECT_EQ(palette_argb[0][1], 0xFFFF0404u);
    // 0x7FFFFE is the last word of the mirrored range: (0x7FFFFE & 0x1FFF) >> 1 = 0x1FFE >> 1 =
    // 4095, the top index of bank 0.
    palette_write(0x7FFFFE, 0x8000);
    EXPECT_EQ(palette_ram[0][4095], 0x8000);
    EXPECT_EQ(palette_argb[0][4095], 0xFF000000u);
}

TEST_F(Palette, BanksKeepTheirOwnColours) {
    palette_write(0x400010, 0x1111);
    palette_select_bank(1);
    EXPECT_EQ(palette_bank, 1);
    palette_write(0x400010, 0x7FFF);
    EXPECT_EQ(palette_read(0x400010), 0x7FFF);
    palette_select_bank(2);  // only bit 0 counts
    EXPECT_EQ(palette_bank, 0);
    EXPECT_EQ(palette_read(0x400010), 0x1111);
    EXPECT_EQ(palette_argb[0][8], 0xFF14141Cu);
    palette_select_bank(3);
    EXPECT_EQ(palette_bank, 1);
    EXPECT_EQ(palette_read(0x400010), 0x7FFF);
    EXPECT_EQ(palette_argb[1][8], 0xFFFFFFFFu);
}

}  // namespace
