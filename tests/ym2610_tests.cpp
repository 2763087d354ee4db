// The YM2610 model's host side: the address latch, reads, the sample space of the
// adapter and the mix. The chip's sound itself is checked against the reference
// renders by ym2610-reference.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sound/ym_adapter.h"

namespace {

int32_t ssg_after(orvane_ym &ym, int frames) {
    int32_t out[3] = {};
    for (int i = 0; i < frames; i++) ym2610_generate(ym.chip, out, 1);
    return out[2];
}

TEST(Ym2610, OneAddressLatchDropsDataForTheOtherPart) {
    orvane_ym ym;
    ym_setup(ym, nullptr, nullptr, 0);
    // Mixer: tones and noise off, so a channel with a level is a constant.
    ym2610_write(ym.chip, 0, 0x07);
    ym2610_write(ym.chip, 1, 0x3F);
    ASSERT_EQ(ssg_after(ym, 4), 0);

    ym2610_write(ym.chip, 2, 0x08);  // part-1 address latched
    ym2610_write(ym.chip, 1, 0x0F);  // part-0 data: dropped
    EXPECT_EQ(ssg_after(ym, 4), 0);

    ym2610_write(ym.chip, 0, 0x08);  // part-0 address latched
    ym2610_write(ym.chip, 3, 0x0F);  // part-1 data: dropped
    EXPECT_EQ(ssg_after(ym, 4), 0);

    ym2610_write(ym.chip, 1, 0x0F);  // channel A at level 15
    int32_t loud = ssg_after(ym, 4);
    EXPECT_GT(loud, 0);
    ym2610_write(ym.chip, 1, 0x00);  // the same register again, without a new address
    EXPECT_EQ(ssg_after(ym, 4), 0);
}

// Register writes as (register, value); a register number with bit 8 set is in part 1.
using reg_writes = std::vector<std::pair<uint16_t, uint8_t>>;

// Plays what the setup writes start for 200 frames, then makes the given writes and
// returns the left output of the 2000 frames after them.
std::vector<int32_t> left_after(const reg_writes &setup, const reg_writes &writes) {
    orvane_ym ym;
    ym_setup(ym, nullptr, nullptr, 0);
    auto reg = [&](uint16_t r, uint8_t v) {
        const uint32_t part = r >> 8;
        ym2610_write(ym.chip, 2 * part, uint8_t(r));
        ym2610_write(ym.chip, 2 * part + 1, v);
    };
    for (auto [r, v] : setup) reg(r, v);
    int32_t out[3];
    for (int i = 0; i < 200; i++) ym2610_generate(ym.chip, out, 1);
    for (auto [r, v] : writes) reg(r, v);
    std::vector<int32_t> left;
    for (int i = 0; i < 2000; i++) {
        ym2610_generate(ym.chip, out, 1);
        left.push_back(out[0]);
    }
    return left;
}

// Channel 1 (part 0) playing a sine at C4 from operator 4 alone, then the given
// part-0 writes.
std::vector<int32_t> channel_1_after(const reg_writes &writes) {
    return left_after({{0xB1, 0x07}, {0x3D, 0x01}, {0x4D, 0x08}, {0x5D, 0x1F}, {0x8D, 0x0F},
                       {0xA5, 0x22}, {0xA1, 0x69}, {0x28, 0x81}},
                      writes);
}

TEST(Ym2610, FrequencyLatchesCommitOnlyWithTheirOwnLowBytes) {
    const auto unchanged = channel_1_after({});
    ASSERT_NE(channel_1_after({{0xA5, 0x24}, {0xA1, 0x0E}}), unchanged);  // a pair moves the pitch

    struct {
        const char *name;
        reg_writes writes, same_as;
    } cases[] = {
        {"a high byte alone only latches", {{0xA5, 0x24}}, {}},
        {"a low byte with an empty latch is ignored", {{0xA1, 0x9D}}, {}},
        {"the operator latch does not serve a channel low byte", {{0xAD, 0x24}, {0xA1, 0x0E}}, {}},
        {"the channel latch keeps its byte under an operator high byte",
         {{0xA5, 0x24}, {0xAD, 0x1A}, {0xA1, 0x0E}},
         {{0xA5, 0x24}, {0xA1, 0x0E}}},
        {"a commit empties the latch", {{0xA5, 0x23}, {0xA1, 0x38}, {0xA1, 0x9D}}, {{0xA5, 0x23}, {0xA1, 0x38}}},
    };
    for (const auto &c : cases) EXPECT_EQ(channel_1_after(c.writes), channel_1_after(c.same_as)) << c.name;
}

// B8-BF of either part are not chip registers: a write there must touch neither
// frequency latch. Channel offset 2 of the part plays operators 1 and 4 as carriers;
// in part 0, with per-operator frequencies on, operator 1 follows the operator pair
// A9/AD and operator 4 the channel pair A2/A6, so both latches can be heard.
TEST(Ym2610, WritesToB8ThroughBFLeaveTheFrequencyLatchesAlone) {
    const reg_writes channel_2 = {
        {0xB2, 0x07}, {0x32, 0x01}, {0x42, 0x08}, {0x52, 0x1F}, {0x82, 0x0F}, {0x3E, 0x01}, {0x4E, 0x08},
        {0x5E, 0x1F}, {0x8E, 0x0F}, {0xA6, 0x22}, {0xA2, 0x69}, {0xAD, 0x22}, {0xA9, 0x69},
    };
    for (uint16_t part : {0x000, 0x100}) {
        reg_writes setup = {{0x27, 0x40}};
        for (auto [r, v] : channel_2) setup.push_back({uint16_t(part | r), v});
        setup.push_back({0x28, uint8_t(0x92 | part >> 6)});  // operators 1 and 4 keyed on
        auto play = [&](const reg_writes &writes) { return left_after(setup, writes); };

        const uint16_t channel_high = part | 0xA6, channel_low = part | 0xA2;
        const uint16_t operator_high = part | 0xAD, operator_low = part | 0xA9;
        const auto unchanged = play({});
        const auto both_pairs = play({{channel_high, 0x24}, {operator_high, 0x24},
                                      {channel_low, 0x0E}, {operator_low, 0x0E}});
        ASSERT_NE(both_pairs, unchanged);
        for (uint16_t r = part | 0xB8; r <= (part | 0xBF); r++) {
            // A byte with bit 7 set arms no latch: the lone low bytes stay ignored.
            EXPECT_EQ(play({{r, 0xFF}, {channel_low, 0x9D}, {operator_low, 0x9D}}), unchanged)
                << std::hex << "arm through " << r;
            // A zero empties no latch: both pairs still commit.
            EXPECT_EQ(play({{channel_high, 0x24}, {operator_high, 0x24}, {r, 0x00},
                            {channel_low, 0x0E}, {operator_low, 0x0E}}),
                      both_pairs)
                << std::hex << "clear through " << r;
        }
    }
}

TEST(Ym2610, ReadsGiveFlagsAtOffsetTwoAndZeroElsewhere) {
    orvane_ym ym;
    ym_setup(ym, nullptr, nullptr, 0);
    // ADPCM-A channel 0 over an empty sample space: start 0, end 0, total level max.
    ym2610_write(ym.chip, 2, 0x01);
    ym2610_write(ym.chip, 3, 0x3F);
    ym2610_write(ym.chip, 2, 0x00);
    ym2610_write(ym.chip, 3, 0x01);
    EXPECT_EQ(ym2610_read(ym.chip, 2), 0x00);  // no frame generated yet
    int32_t out[3];
    for (int i = 0; i < 3 * 600; i++) ym2610_generate(ym.chip, out, 1);
    EXPECT_EQ(ym2610_read(ym.chip, 2), 0x01);
    EXPECT_EQ(ym2610_read(ym.chip, 3), 0x00);
    EXPECT_EQ(ym2610_read(ym.chip, 0), 0x00);

    // Register 0x1C: clear the named flags and mask them until written again.
    ym2610_write(ym.chip, 0, 0x1C);
    ym2610_write(ym.chip, 1, 0x01);
    EXPECT_EQ(ym2610_read(ym.chip, 2), 0x00);
    ym2610_write(ym.chip, 2, 0x00);
    ym2610_write(ym.chip, 3, 0x01);
    for (int i = 0; i < 3 * 600; i++) ym2610_generate(ym.chip, out, 1);
    EXPECT_EQ(ym2610_read(ym.chip, 2), 0x00);  // raised while masked
    ym2610_write(ym.chip, 0, 0x1C);
    ym2610_write(ym.chip, 1, 0x00);
    EXPECT_EQ(ym2610_read(ym.chip, 2), 0x01);  // kept, shown once unmasked
}

TEST(Ym2610, SampleRomsFormOneAddressSpace) {
    std::vector<uint8_t> first(0x200000, 0x11), second(0x100000, 0x22);
    first[0x1FFFFF] = 0x1F;
    second[0] = 0x20;
    second[0xFFFFF] = 0x2F;
    const uint8_t *ptrs[2] = {first.data(), second.data()};
    const uint64_t sizes[2] = {first.size(), second.size()};
    orvane_ym ym;
    ym_setup(ym, ptrs, sizes, 2);
    struct {
        uint32_t access_class, address;
        uint8_t want;
    } cases[] = {
        {1, 0x000000, 0x11}, {1, 0x1FFFFF, 0x1F}, {1, 0x200000, 0x20}, {2, 0x200000, 0x20},
        {2, 0x2FFFFF, 0x2F}, {1, 0x300000, 0x00}, {0, 0x000000, 0x00}, {3, 0x000000, 0x00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ym.external_read(c.access_class, c.address), c.want)
            << "class " << c.access_class << " address " << std::hex << c.address;

    ym_setup(ym, ptrs, sizes, 0);
    EXPECT_EQ(ym.external_read(1, 0), 0x00);
}

TEST(Ym2610, MixClampsEachSide) {
    struct {
        int32_t side, ssg;
        int16_t want;
    } cases[] = {
        {32767, 20000, 32767},    // 48,911 clamped
        {-32768, 20000, -15312},  // truncated toward zero
        {-32768, 0, -32112},
        {0, 0, 0},
        {-1, 0, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(ym_mix(c.side, c.ssg), c.want) << c.side << " " << c.ssg;
}

}  // namespace
