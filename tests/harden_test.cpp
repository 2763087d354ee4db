// Bad input beside the fuzz targets: an input script path that names a folder (which
// opens like a file on Linux but cannot be read), a named pipe in place of a ROM file,
// and Z80 code of endless prefixes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "runtime/romload.h"
#include "runtime/script.h"
#include "sound/z80.h"

TEST(HardenScript, FolderIsRefusedWithTheCannotOpenMessage) {
    const std::string folder = TESSMARK_SOURCE_DIR "/fuzz";
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_input_script(folder.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot open " + folder + "\n");
    EXPECT_EQ(script_event_count(), 0u);
}

// Chains of DD and FD prefixes: a step follows at most 16 of them, so memory full of
// prefixes cannot keep a step running for ever, and a longer chain costs over its steps
// what it costs in one: 4 T-states and 1 on R per prefix, then the instruction.
namespace {

uint8_t z80_memory[0x10000];
uint8_t read_z80(void*, uint16_t address) { return z80_memory[address]; }
void write_z80(void*, uint16_t address, uint8_t value) { z80_memory[address] = value; }
uint8_t read_port(z80_state&, uint8_t) { return 0xFF; }
void write_port(z80_state&, uint8_t, uint8_t) {}

z80_state fresh_z80() {
    z80_state state;
    z80_reset(state);
    state.read_mem = read_z80;
    state.write_mem = write_z80;
    state.read_port = read_port;
    state.write_port = write_port;
    return state;
}

}  // namespace

TEST(HardenZ80, MemoryOfPrefixesOnlyEndsEveryStep) {
    std::fill(std::begin(z80_memory), std::end(z80_memory), uint8_t(0xDD));
    z80_state state = fresh_z80();
    for (int step = 0; step < 10000; ++step) {
        uint64_t before = state.cycles;
        z80_step(state);
        EXPECT_EQ(state.cycles - before, 64u);
    }
}

TEST(HardenZ80, LongPrefixChainCostsTheSameOverItsSteps) {
    for (int prefixes : {1, 15, 16, 17, 40}) {
        SCOPED_TRACE(prefixes);
        std::fill(std::begin(z80_memory), std::end(z80_memory), uint8_t(0));
        for (int i = 0; i < prefixes; ++i) z80_memory[i] = i % 3 ? 0xDD : 0xFD;
        z80_memory[prefixes] = 0x3E;  // LD A,0x42: 7 T-states, 1 on R
        z80_memory[prefixes + 1] = 0x42;
        z80_state state = fresh_z80();
        state.int_state.iff1 = state.int_state.iff2 = 1;
        state.im = 1;
        state.int_state.irq_pending = 1;  // must wait until the chain is done
        int steps = 0;
        while (state.pc != 0x0038) {  // the interrupt comes right after LD A
            z80_step(state);
            ASSERT_LE(++steps, 10);
        }
        EXPECT_EQ(steps, (prefixes + 15) / 16);
        EXPECT_EQ(state.a, 0x42);
        EXPECT_EQ(state.cycles, uint64_t(4 * prefixes + 7 + 13));  // and the IM 1 entry
        EXPECT_EQ(state.r & 0x7F, (prefixes + 1 + 1) & 0x7F);
    }
}

// A named pipe in place of a ROM file: no writer will ever come, so the loader must not
// wait for one. It fails like any file that opens but cannot be read, without a message.
TEST(HardenRomLoad, NamedPipeFailsAtOnce) {
    char folder[] = "/tmp/tessmark-harden-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string pipe = std::string(folder) + "/417-s1.s1";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    uint64_t size = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_rom_file(folder, "417-s1.s1", &size), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::remove(pipe.c_str());
    rmdir(folder);
}
