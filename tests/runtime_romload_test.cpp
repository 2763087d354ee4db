// Loading and judging the ROM set, with fixtures written to a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runtime/romload.h"
#include "tests/runtime_fixtures.h"

namespace {

using fixtures::fill_byte;
using fixtures::temp_dir;

// The summary line load_rom_set prints after the per-file messages when files are absent or too
// short.
const char* const missing = "error: missing ROM files; see docs/running.md for the expected set\n";

// Status and captured stderr of one load_rom_set call.
struct load_result {
    int status;
    std::string messages;
};

// Uses the same folder for game and system ROMs and the fixed game_layout; bios picks the system
// ROM file name.
load_result load_set(const std::string& dir, rom_set* set, const char* bios = "kr-a2.sp1") {
    testing::internal::CaptureStderr();
    int status = load_rom_set(game_layout, dir.c_str(), dir.c_str(), bios, set);
    return {status, testing::internal::GetCapturedStderr()};
}

// The runtime keeps its set for the whole run; a test gives it back.
void free_set(rom_set& set) {
    // std::free accepts null, so members never filled in a zeroed rom_set are passed over
    // harmlessly.
    for (uint8_t* buffer : {set.program_rom, set.system_rom, set.system_fix, set.system_sound,
                            set.zoom_table, set.sprite_rom, set.fix_rom, set.sound_rom})
        std::free(buffer);
    // sample_roms holds const pointers, so the cast is needed to hand them to std::free.
    for (int i = 0; i < set.sample_count; ++i) std::free(const_cast<uint8_t*>(set.sample_roms[i]));
    // Resetting to an empty set leaves nothing for a second call to free again.
    set = rom_set{};
}

// Lengths 0 and 1 change nothing; length 5 swaps bytes 0-1 and 2-3 and leaves the fifth byte
// alone.
TEST(RomLoadTest, SwapBytePairsLeavesAnOddLastByte) {
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    swap_byte_pairs(bytes, 0);
    swap_byte_pairs(bytes, 1);
    EXPECT_EQ(bytes[0], 1);
    swap_byte_pairs(bytes, 5);
    const uint8_t expected[5] = {2, 1, 4, 3, 5};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 5));
}

// The whole file comes back in a buffer that is given back with std::free. An empty file still
// yields a non-null buffer with size 0, a missing file returns null and prints its full path, and
// a directory returns null without printing.
TEST(RomLoadTest, LoadRomFileReadsWholeFilesAndNamesMissingOnes) {
    temp_dir dir;
    fixtures::write_file(dir.file("a.bin"), {1, 2, 3});
    fixtures::write_file(dir.file("empty.bin"), {});
    std::filesystem::create_directory(dir.file("folder"));

    // Preset to 99 so the checks show that each call writes the size.
    uint64_t size = 99;
    uint8_t* bytes = load_rom_file(dir.path().c_str(), "a.bin", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(bytes[2], 3);
    std::free(bytes);

    bytes = load_rom_file(dir.path().c_str(), "empty.bin", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(bytes);

    testing::internal::CaptureStderr();
    EXPECT_EQ(load_rom_file(dir.path().c_str(), "nope.bin", &size), nullptr);
    EXPECT_EQ(load_rom_file(dir.path().c_str(), "folder", &size), nullptr);  // no message
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: cannot open " + dir.file("nope.bin") + "\n");
}

// Traced: the first record copies four file bytes from offset 1 (0x11 to 0x14) to 0x100 and swaps
// each pair. The second copies one byte, which has no pair to swap. The third puts six bytes at
// 0xFFFA, so the last lands exactly on 0xFFFF, the final byte of a 64 KB image.
TEST(RomLoadTest, ProgramRecordsCopySwapAndCheckTheirBounds) {
    temp_dir dir;
    fixtures::write_file(dir.file("x"), {0x10, 0x11, 0x12, 0x13, 0x14, 0x15});
    rom_layout layout{};
    layout.program_rom_size = 0x10000;
    layout.load_records[0] = {"x", 1, 0x100, 4, 1};
    layout.load_records[1] = {"x", 5, 0x200, 1, 1};
    layout.load_records[2] = {"x", 0, 0xFFFA, 6, 0};
    uint8_t* image = load_program_rom(dir.path().c_str(), layout);
    ASSERT_NE(image, nullptr);
    const uint8_t swapped[4] = {0x12, 0x11, 0x14, 0x13};
    EXPECT_EQ(0, std::memcmp(image + 0x100, swapped, 4));
    EXPECT_EQ(image[0x200], 0x15);  // a length of 1 is copied unchanged
    EXPECT_EQ(image[0xFFFF], 0x15);
    // Image bytes that no record covers stay zero.
    EXPECT_EQ(image[0x0FF], 0);
    std::free(image);

    // The first record needs bytes 1 to 6 of a six-byte file; the second would write up to
    // 0x10000, one past the image; both give null and the same message.
    const rom_load_record too_far[] = {{"x", 1, 0, 6, 0}, {"x", 0, 0xFFFB, 6, 0}};
    for (const rom_load_record& record : too_far) {
        layout.load_records[0] = record;
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_program_rom(dir.path().c_str(), layout), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "error: x is smaller than the layout expects\n");
    }
}

// The fixtures write every file of the set with bytes from fill_byte(name, offset), so each check
// can tell which file and offset landed where.
TEST(RomLoadTest, CompleteSetIsSwappedAndInterleaved) {
    temp_dir dir;
    auto sizes = fixtures::rom_set_sizes();
    sizes["kr-a2.sp1"] = 0x80000;  // a larger system ROM: only 128 KB are swapped
    fixtures::write_rom_set(dir.path(), sizes);
    rom_set set{};
    load_result result = load_set(dir.path(), &set);
    ASSERT_EQ(result.status, 0) << result.messages;
    EXPECT_EQ(result.messages, "");

    // Program bytes are pair-swapped: image byte 0 is file byte 1 and image byte 1 is file byte 0.
    // 417-p2.sp2 begins at 0x100000, and its last swapped pair ends at 0x2FFFFF.
    EXPECT_EQ(set.program_rom[0], fill_byte("417-p1.p1", 1));
    EXPECT_EQ(set.program_rom[1], fill_byte("417-p1.p1", 0));
    EXPECT_EQ(set.program_rom[0x100000], fill_byte("417-p2.sp2", 1));
    EXPECT_EQ(set.program_rom[0x2FFFFF], fill_byte("417-p2.sp2", 0x1FFFFE));
    // Only the first 128 KB of the system ROM is swapped: 0x1FFFE holds file byte 0x1FFFF, but
    // 0x20000 is copied as is.
    EXPECT_EQ(set.system_rom[0x1FFFE], fill_byte("kr-a2.sp1", 0x1FFFF));
    EXPECT_EQ(set.system_rom[0x20000], fill_byte("kr-a2.sp1", 0x20000));

    // Sprite files are interleaved in pairs, the first file on even bytes and the second on odd.
    // c1/c2 fill 0 to 127, c3/c4 fill 128 to 191, c5/c6 start at 192, c7/c8 run from 224 to 239,
    // and byte 240 stays zero.
    EXPECT_EQ(set.sprite_rom[0], fill_byte("233-c1.c1", 0));
    EXPECT_EQ(set.sprite_rom[1], fill_byte("233-c2.c2", 0));
    EXPECT_EQ(set.sprite_rom[127], fill_byte("233-c2.c2", 63));
    EXPECT_EQ(set.sprite_rom[128], fill_byte("233-c3.c3", 0));
    EXPECT_EQ(set.sprite_rom[191], fill_byte("233-c4.c4", 31));
    EXPECT_EQ(set.sprite_rom[192], fill_byte("417-c5.c5", 0));
    EXPECT_EQ(set.sprite_rom[224 + 15], fill_byte("417-c8.c8", 7));
    EXPECT_EQ(set.sprite_rom[240], 0);

    // The fix, sound and three sample sizes are the fixture file sizes as loaded.
    EXPECT_EQ(set.fix_size, 4096u);
    EXPECT_EQ(set.sound_size, 0x10000u);
    ASSERT_EQ(set.sample_count, 3);
    EXPECT_EQ(set.sample_sizes[0], 256u);
    EXPECT_EQ(set.sample_sizes[2], 1024u);
    EXPECT_EQ(set.sample_roms[1][5], fill_byte("233-v2.v2", 5));
    free_set(set);
}

// Each case changes fixture sizes; -1 leads to a cannot-open message for that file. Absent or
// short files are all reported, in load order, before the summary. A sprite file of the wrong size
// gets only the summary. A system file of the wrong size stops with its own message and no
// summary. Samples stop at the first missing file.
TEST(RomLoadTest, RefusalsNameTheirFiles) {
    struct refusal {
        std::map<std::string, long> changes;
        std::string expected;  // "DIR/" stands for the folder
        const char* bios;
    };
    const refusal cases[] = {
        {{{"417-p2.sp2", -1}, {"417-s1.s1", -1}},
         "error: cannot open DIR/417-p2.sp2\nerror: cannot open DIR/417-s1.s1\n" +
             std::string(missing), "kr-a2.sp1"},
        {{{"417-p1.p1", 0xFFFFF}}, "error: 417-p1.p1 is smaller than the layout expects\n" +
             std::string(missing), "kr-a2.sp1"},
        {{{"233-c2.c2", 65}}, missing, "kr-a2.sp1"},
        {{{"233-c4.c4", -1}, {"qm1.qm1", -1}},
         "error: cannot open DIR/qm1.qm1\nerror: cannot open DIR/233-c4.c4\n" +
             std::string(missing), "kr-a2.sp1"},
        {{{"kr-a2.sp1", 0x1FFFF}}, "error: kr-a2.sp1 is not a 128 KB system ROM\n", "kr-a2.sp1"},
        {{{"other.sp1", 0x100}}, "error: other.sp1 is not a 128 KB system ROM\n", "other.sp1"},
        {{{"qfix.qfix", 0x1FFFF}}, "error: qfix.qfix is not a 128 KB system fix-layer ROM\n",
         "kr-a2.sp1"},
        {{{"qm1.qm1", 0x7FFF}}, "error: qm1.qm1 is not a 32 KB system sound program\n", "kr-a2.sp1"},
        {{{"900-lz.lz", 0}}, "error: 900-lz.lz is not a 64 KB zoom table ROM\n", "kr-a2.sp1"},
        {{{"233-v2.v2", -1}, {"417-v3.v3", -1}}, "error: cannot open DIR/233-v2.v2\n", "kr-a2.sp1"},
    };
    for (const refusal& c : cases) {
        temp_dir dir;
        auto sizes = fixtures::rom_set_sizes();
        for (const auto& [name, size] : c.changes) sizes[name] = size;
        fixtures::write_rom_set(dir.path(), sizes);
        rom_set set{};
        load_result result = load_set(dir.path(), &set, c.bios);
        std::string expected = c.expected;
        // Each "DIR/" is replaced by the temp folder path and a slash, and the search starts over
        // after each replacement.
        for (size_t at; (at = expected.find("DIR/")) != std::string::npos;)
            expected.replace(at, 4, dir.path() + "/");
        EXPECT_EQ(result.status, 1) << expected;
        EXPECT_EQ(result.messages, expected);
        // Freed whatever the status, so a refused load gives back any buffers it holds.
        free_set(set);
    }
}

// 0x300001 is one byte over 48 pages of 64 KB, so load_rom_set refuses it and names the layout in
// the message.
TEST(RomLoadTest, ProgramRomSizeMustBeWholePages) {
    temp_dir dir;
    fixtures::write_rom_set(dir.path(), fixtures::rom_set_sizes());
    rom_layout layout = game_layout;
    layout.program_rom_size = 0x300001;
    rom_set set{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_rom_set(layout, dir.path().c_str(), dir.path().c_str(), "kr-a2.sp1", &set), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: kzdr1: program ROM size 0x300001 is not a whole number of 64 KB pages\n");
}

}  // namespace
