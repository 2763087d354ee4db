// The sound system: memory map and bank windows, ports, the latches and the NMI
// handshake, catch-up, chip timers, the ring and the trace lines.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "sound/sound.h"
#include "sound/sound_state.h"

namespace {

// Each test starts from a power-on with a 128 KB game program; start can be called again to use
// another size.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { start(std::vector<uint8_t>(0x20000)); }
    // audio_trace is global, so it is cleared to keep trace output from spilling into the next
    // test.
    void TearDown() override { audio_trace = 0; }

    // Power-on with the given game program and the system program (NOPs unless written).
    void start(std::vector<uint8_t> game) {
        game_ = std::move(game);
        // Each byte gets a value from its address, so reads through a wrong bank offset usually
        // show a different value; only the size of the given vector counts.
        for (size_t i = 0; i < game_.size(); i++) game_[i] = uint8_t(i ^ (i >> 8) ^ (i >> 16));
        // A 32 KB system program of zeros, which are Z80 NOPs.
        system_.assign(0x8000, 0x00);
        cycle_count = 0;
        audio_trace = 0;
        // No sample ROMs are given; selecting 1 maps the system program at low addresses before
        // the reset.
        sound_init(game_.data(), game_.size(), system_.data(), nullptr, nullptr, 0);
        sound_select_rom(1);
        sound_reset();
    }
    // Writes into system_ after start are seen by the sound CPU, since sound_init was given this
    // buffer and the low-program test reads it back through sound_mem_read.
    void load_system(std::vector<uint8_t> code) { std::copy(code.begin(), code.end(), system_.begin()); }
    void out(uint8_t port, uint8_t value) { sound_port_write(sound_cpu, port, value); }
    uint8_t in(uint8_t port) { return sound_port_read(sound_cpu, port); }
    // A chip register is written by selecting it on port 4 and then writing its value on port 5.
    void chip_reg(uint8_t reg, uint8_t value) {
        out(4, reg);
        out(5, value);
    }
    // Takes and clears the sound CPU's NMI request.
    bool took_nmi() {
        bool was = sound_cpu.int_state.nmi_pending;
        sound_cpu.int_state.nmi_pending = 0;
        return was;
    }

    std::vector<uint8_t> game_, system_;
};

// An IN instruction puts a register on the upper half of the port address: IN A,(08h) puts A=3
// there, and IN B,(C) with BC=020Bh puts B=2. The low byte picks the window, so window 0 becomes 3
// × 2 KB = 0x1800 and window 3 becomes 2 × 16 KB = 0x8000; both reads return 0.
TEST_F(SoundTest, BankSwitchTakesTheUpperPortByteFromTheInstruction) {
    load_system({
        0x3E, 0x03,        // LD A,3
        0xDB, 0x08,        // IN A,(08h): window 0 = 3 * 2 KB
        0x01, 0x0B, 0x02,  // LD BC,020Bh
        0xED, 0x40,        // IN B,(C): window 3 = 2 * 16 KB
        0x76,              // HALT
    });
    // The sound clock follows cycle_count divided by 3, so 600 cycles give 200 sound cycles,
    // enough to reach the HALT.
    cycle_count = 3 * 200;
    sound_catch_up();
    EXPECT_EQ(sound_bank_offset[0], 0x1800u);
    EXPECT_EQ(sound_bank_offset[3], 0x8000u);
    EXPECT_EQ(sound_cpu.a, 0);
    EXPECT_EQ(sound_cpu.b, 0);
}

// A window read returns the game byte at offset plus the address within the window, reduced to the
// program size. At 128 KB, 0x30000 is masked to 0x10000. At 512 KB, 0x7C000 + 0x3FFF gives
// 0x3FFFF, at most 18 bits. At 0x3000 bytes, the index wraps modulo the size.
TEST_F(SoundTest, BankWindowsMaskTheOffsetToTheProgramSize) {
    struct {
        size_t size;
        int window;
        uint32_t offset;
        uint16_t address;
        size_t index;
    } cases[] = {
        {0x20000, 3, 0x8000, 0x8000, 0x8000},   // after reset: the program's own addresses
        {0x20000, 0, 0xF000, 0xF7FF, 0xF7FF},
        {0x20000, 3, 0x30000, 0x8123, 0x10123},  // 128 KB: 0x30000 masked to 0x10000
        {0x80000, 3, 0x7C000, 0xBFFF, 0x3FFFF},  // 512 KB: at most 18 bits
        {0x3000, 2, 0x2000, 0xC123, (0x2000 + 0x123) % 0x3000},
        {0x3000, 3, 0x0000, 0xBFFF, 0x3FFF % 0x3000},  // past the end: modulo the size
    };
    for (const auto &c : cases) {
        start(std::vector<uint8_t>(c.size));
        sound_bank_offset[c.window] = c.offset;
        EXPECT_EQ(sound_mem_read(nullptr, c.address), game_[c.index])
            << "size " << std::hex << c.size << " window " << c.window << " offset " << c.offset;
    }
    // With no game or system program, every read gives 0xFF.
    sound_init(nullptr, 0, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(sound_mem_read(nullptr, 0x8000), 0xFF);
    EXPECT_EQ(sound_mem_read(nullptr, 0x0000), 0xFF);
}

// Selecting 0 puts the game program at low addresses and writes there are dropped, while 0xF800 to
// 0xFFFF is RAM; a reset clears that RAM to 0 but keeps the selection.
TEST_F(SoundTest, LowProgramFollowsTheSelectionAndRamIsTheOnlyWritableArea) {
    system_[0x1234] = 0xAB;
    EXPECT_EQ(sound_mem_read(nullptr, 0x1234), 0xAB);
    sound_select_rom(0);
    EXPECT_EQ(sound_mem_read(nullptr, 0x1234), game_[0x1234]);
    sound_mem_write(nullptr, 0x1234, 0x55);
    sound_mem_write(nullptr, 0xF800, 0x66);
    sound_mem_write(nullptr, 0xFFFF, 0x77);
    EXPECT_EQ(sound_mem_read(nullptr, 0x1234), game_[0x1234]);
    EXPECT_EQ(sound_mem_read(nullptr, 0xF800), 0x66);
    EXPECT_EQ(sound_mem_read(nullptr, 0xFFFF), 0x77);
    sound_reset();
    EXPECT_EQ(sound_mem_read(nullptr, 0xF800), 0x00);
    EXPECT_EQ(sound_rom_select, 0);  // a reset keeps the selection
}

TEST_F(SoundTest, NmiHandshake) {
    // Enabled: one NMI per unanswered command.
    out(0x08, 0);
    // Writing port 8 enabled the NMI. Reading port 0 returns the latest command, 0x22, and clears
    // the pending flag, so 0x33 raises a new NMI.
    sound_write_command(0x11);
    EXPECT_TRUE(took_nmi());
    sound_write_command(0x22);
    EXPECT_FALSE(took_nmi());
    EXPECT_EQ(in(0x00), 0x22);
    EXPECT_EQ(command_pending, 0);
    sound_write_command(0x33);
    EXPECT_TRUE(took_nmi());
    in(0x00);

    // Disabled (port bit 4 set): no NMI, until enabled with the command still pending.
    out(0x18, 0);
    sound_write_command(0x44);
    EXPECT_FALSE(took_nmi());
    out(0x28, 0);  // only port & 0xF and bit 4 are decoded: this enables
    EXPECT_TRUE(took_nmi());
    out(0x08, 0);
    EXPECT_FALSE(took_nmi());  // already raised for this command

    // Port 0 write clears the latch but leaves the command pending.
    out(0x00, 0);
    EXPECT_EQ(sound_command, 0);
    EXPECT_EQ(command_pending, 1);
    // Port 0x10 decodes as port 0: reading it returns the cleared latch and clears the pending
    // flag.
    EXPECT_EQ(in(0x10), 0x00);
    EXPECT_EQ(command_pending, 0);

    // Port 0x0C sets the reply, and reading the reply leaves it in place.
    out(0x0C, 0x5A);
    EXPECT_EQ(sound_read_reply(), 0x5Au);
    EXPECT_EQ(sound_read_reply(), 0x5Au);
}

// Port 5 returns the stored value of the register last selected on port 4: 0x71 stays readable
// though part-1 register 0x30 was then set through ports 6 and 7. Port 0x15 reads as port 5. The
// count stays at two data writes after the port-7 write, register 0x28 gives the one key write,
// and unused ports read 0.
TEST_F(SoundTest, Port5ReadsTheShadowOfTheLatchedPart0Register) {
    EXPECT_EQ(in(5), 0);
    chip_reg(0x30, 0x71);
    out(6, 0x30);
    out(7, 0x99);
    EXPECT_EQ(in(5), 0x71);
    EXPECT_EQ(ym_shadow.regs[1][0x30], 0x99);
    chip_reg(0x28, 0xF1);
    EXPECT_EQ(in(0x15), 0xF1);
    EXPECT_EQ(ym_data_write_count, 2u);
    EXPECT_EQ(key_write_count, 1u);
    for (uint8_t port : {1, 2, 3, 0xC, 0xD, 0xE, 0xF}) EXPECT_EQ(in(port), 0) << int(port);
}

// Timer A takes register 0x24 as its high eight bits and 0x25's low two bits, with a period of 72
// × (1024 − TA) sound cycles: 1023 gives 72 and 0 gives 73728. Control 0x05 loads it and enables
// flag A, so the deadline is 1000 + 72 = 1072.
TEST_F(SoundTest, TimerARunsPeriodicallyAndItsControlBits) {
    chip_reg(0x24, 0xFF);
    chip_reg(0x25, 0x03);  // TA = 1023: period 72
    sound_clock = 1000;
    chip_reg(0x27, 0x05);  // load A, flag A enabled
    EXPECT_EQ(ym_shadow.timer_a_deadline, 1072);
    sound_clock = 1071;
    EXPECT_EQ(in(4), 0);
    sound_clock = 1072;
    // A port-4 read updates the timers first: at 1072 flag A is set and the deadline moves one
    // period on.
    EXPECT_EQ(in(4), 1);
    EXPECT_EQ(ym_shadow.timer_a_deadline, 1144);
    chip_reg(0x27, 0x15);  // reset flag A; the timer runs on
    EXPECT_EQ(in(4), 0);
    EXPECT_EQ(ym_shadow.timer_a_deadline, 1144);
    // Ten periods late, a single update skips every missed period and sets the deadline to the
    // first one after the clock.
    sound_clock = 1144 + 72 * 10;
    ym_update_timers();
    EXPECT_EQ(ym_shadow.timer_status, 1);
    EXPECT_EQ(ym_shadow.timer_a_deadline, 1144 + 72 * 11);
    // A control write without the load bit stops timer A, setting its deadline to INT64_MAX, and
    // clears its flag.
    chip_reg(0x27, 0x10);
    EXPECT_EQ(ym_shadow.timer_a_deadline, INT64_MAX);
    EXPECT_EQ(ym_shadow.timer_status, 0);
}

// Timer B's period is 1152 × (256 − TB): 0xFF gives 1152 and 0 gives 294912. Loaded without its
// flag enable, it still moves its deadline past the clock (from 1152 × 3 + 5 to 1152 × 4) but
// never sets status.
TEST_F(SoundTest, TimerBWithoutItsEnableMovesOnWithoutAFlag) {
    chip_reg(0x26, 0xFF);  // period 1,152
    chip_reg(0x27, 0x02);
    EXPECT_EQ(timer_b_period(), 1152);
    sound_clock = 1152 * 3 + 5;
    ym_update_timers();
    EXPECT_EQ(ym_shadow.timer_status, 0);
    EXPECT_EQ(ym_shadow.timer_b_deadline, 1152 * 4);
    chip_reg(0x26, 0x00);
    chip_reg(0x24, 0x00);
    chip_reg(0x25, 0x00);
    EXPECT_EQ(timer_b_period(), 294912);
    EXPECT_EQ(timer_a_period(), 73728);
}

// cycle_count 299 gives target 99; 4-cycle NOPs reach 100, the first step at or past it, and a
// second call with the clock already past the target runs nothing.
TEST_F(SoundTest, CatchUpStopsAtMostOneInstructionPastThePresent) {
    cycle_count = 299;  // target 99; NOPs take 4 cycles
    sound_catch_up();
    EXPECT_EQ(sound_clock, 100);
    uint64_t cycles = sound_cpu.cycles;
    sound_catch_up();
    EXPECT_EQ(sound_cpu.cycles, cycles);
}

// With interrupts disabled, the timer flag holds the request asserted without it being taken, so
// the arrival count does not move. Resetting the flag and stopping the timer drops the request
// within eight more sound cycles.
TEST_F(SoundTest, TimerFlagIsALevelOnTheInterruptRequest) {
    chip_reg(0x24, 0xFF);
    chip_reg(0x25, 0x03);
    chip_reg(0x27, 0x05);
    load_system({0xF3, 0x18, 0xFE});  // DI; JR $: the request stays asserted, untaken
    uint64_t arrivals = irq_arrival_count;
    cycle_count = 3 * 400;
    sound_catch_up();
    EXPECT_EQ(sound_cpu.int_state.irq_pending, 1);
    EXPECT_EQ(irq_arrival_count, arrivals);
    chip_reg(0x27, 0x14);  // flag reset, timer stopped
    cycle_count += 3 * 8;
    sound_catch_up();
    EXPECT_EQ(sound_cpu.int_state.irq_pending, 0);
}

// One output frame is rendered per 72 sound cycles, so 20000 × 72 renders 20000 frames; the ring
// holds 16384, so the oldest 3616 are dropped and reading starts at 3616.
TEST_F(SoundTest, RingKeepsTheNewestFramesOnOverflow) {
    sound_clock = 20000 * 72;
    render_up_to_now();
    EXPECT_EQ(sound_ring.rendered, 20000);
    EXPECT_EQ(sound_ring.fill, 16384);
    EXPECT_EQ(sound_ring.read, 3616);
    // Two int16 values per output frame, so 4096 frames need 8192 entries.
    std::vector<int16_t> out(4096 * 2);
    // Matching cycle_count to the rendered clock means the fetch renders nothing new and only
    // drains the ring.
    cycle_count = sound_clock * 3;
    EXPECT_EQ(sound_fetch_audio(out.data(), 4096), 4096u);
    EXPECT_EQ(sound_ring.fill, 16384 - 4096);
}

// Each 202752-cycle video frame is 67584 sound cycles, or 938.67 output frames, so a fetch gets
// 938 or 939 and leaves the ring empty.
TEST_F(SoundTest, EachVideoFrameFetchesItsSamplePeriods) {
    std::vector<int16_t> out(4096 * 2);
    for (int frame = 1; frame <= 6; frame++) {
        cycle_count = int64_t(frame) * 202752;
        uint64_t n = sound_fetch_audio(out.data(), 4096);
        EXPECT_TRUE(n == 938 || n == 939) << n;
        EXPECT_EQ(sound_ring.fill, 0);
    }
}

// The reset sets the clock to 100000 / 3 = 33333, empties the ring and sets rendered to 33333 / 72
// = 462; the command latch keeps 0x42 and timer A's deadline is INT64_MAX.
TEST_F(SoundTest, ResetMidFrameDropsWaitingFramesAndKeepsTheLatches) {
    sound_write_command(0x42);
    cycle_count = 100000;
    sound_catch_up();
    render_up_to_now();
    ASSERT_GT(sound_ring.fill, 0);
    sound_reset();
    EXPECT_EQ(sound_clock, 33333);
    EXPECT_EQ(sound_ring.fill, 0);
    EXPECT_EQ(sound_ring.rendered, 33333 / 72);
    EXPECT_EQ(sound_command, 0x42);
    EXPECT_EQ(ym_shadow.timer_a_deadline, INT64_MAX);
}

// A trace line is printed for a change of selection and for the timer control write, while the
// writes to 0x24 and 0x25 print nothing.
TEST_F(SoundTest, TraceLines) {
    audio_trace = 1;
    testing::internal::CaptureStderr();
    sound_select_rom(0);
    sound_select_rom(0);  // no change: nothing printed
    chip_reg(0x24, 0x12);
    chip_reg(0x25, 0x01);
    chip_reg(0x27, 0x3F);
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines,
              "[audio] select cart frame 0\n"
              "[ym] f=0 timer ctrl 3F ctrl=00 status=00 ta=0112 tb=00 clock=0 "
              "da=9223372036854775807 db=9223372036854775807\n");

    // Commands are traced only up to 400 while command_trace_count keeps counting, so running up
    // to 401 prints 400 − before lines.
    int before = command_trace_count;
    testing::internal::CaptureStderr();
    for (int i = before; i < 401; i++) sound_write_command(0x07);
    lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(command_trace_count, 401);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 400 - before);
    EXPECT_EQ(lines.substr(0, 31), "[audio] cmd 07 frame 0 bios=0\n[");
}

// The fetch trace prints when the video frame, cycle_count / 202752, is a multiple of 60 not yet
// printed: 60 and 120 print, while 59, the repeated 60 and 61 do not. After reset the line shows
// bios=1 and the four window offsets.
TEST_F(SoundTest, FetchTracePrintsOncePerSixtiethFrame) {
    audio_trace = 1;
    std::vector<int16_t> out(4096 * 2);
    testing::internal::CaptureStderr();
    for (int64_t frame : {59, 60, 60, 61, 120}) {
        cycle_count = frame * 202752;
        sound_fetch_audio(out.data(), 4096);
    }
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_EQ(lines.rfind("[audio] f=60 pc=", 0), 0u) << lines;
    EXPECT_NE(lines.find("\n[audio] f=120 pc="), std::string::npos);
    EXPECT_NE(lines.find(" bios=1 banks=0F000/0E000/0C000/08000 cmd=00 rpy=00 ring="), std::string::npos);
}

}  // namespace
