// The I/O ports, the system latches and the calendar chip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "runtime/bus.h"
#include "runtime/calendar.h"
#include "runtime/cpu.h"
#include "runtime/io.h"
#include "tests/runtime_doubles.h"

namespace {

// The calendar chip's pins are written at this address; its data and pulse outputs come back in
// bits 7 and 6 of status_port.
constexpr uint32_t calendar_port = 0x380051;
constexpr uint32_t status_port = 0x320001;

class IoTest : public ::testing::Test {
protected:
    // OV_RTC fixes what a load command reads; the two ROMs are filled with different bytes, 0x11
    // and 0x22, so page_map reads show which one is mapped; the doubles are cleared after init so
    // tests see only their own calls.
    void SetUp() override {
        setenv("OV_RTC", "2024-02-29 13:05:09", 1);
        cycle_count = 0;
        program.assign(0x300000, 0x11);
        system.assign(0x20000, 0x22);
        bus_init(bus_config{program.data(), program.size(), system.data(), 1});
        io_init(1);
        doubles::reset();
    }
    void TearDown() override { unsetenv("OV_RTC"); }

    // Builds a ten-byte input record with the given indexes set and the rest zero.
    void press(std::vector<std::pair<int, uint8_t>> bytes) {
        uint8_t input[10] = {};
        for (auto& [index, value] : bytes) input[index] = value;
        io_set_input(input);
    }

    // Data is bit 0, clock bit 1 and strobe bit 2 of a single byte.
    static void pins(int data, int clock, int strobe) {
        io_write8(calendar_port, uint32_t(data | clock << 1 | strobe << 2));
    }
    // Clocks in a 4-bit command, lowest bit first, then pulses the strobe.
    static void command(int value) {
        for (int bit = 0; bit < 4; ++bit) {
            int data = (value >> bit) & 1;
            pins(data, 0, 0);
            pins(data, 1, 0);
        }
        pins(0, 0, 1);
        pins(0, 0, 0);
    }
    static int data_out() { return (io_read8(status_port) >> 7) & 1; }
    static int pulse_out() { return (io_read8(status_port) >> 6) & 1; }
    // Reads the time register out bit by bit, lowest first, in shift mode.
    static uint64_t shift_out() {
        uint64_t value = 0;
        for (int bit = 0; bit < 48; ++bit) {
            value |= uint64_t(data_out()) << bit;
            pins(0, 0, 0);
            pins(0, 1, 0);
        }
        pins(0, 0, 0);
        return value;
    }

    std::vector<uint8_t> program;
    std::vector<uint8_t> system;
};

TEST_F(IoTest, InputPortsAreActiveLow) {
    struct port_case {
        std::vector<std::pair<int, uint8_t>> pressed;
        uint32_t address;
        uint32_t expected;
    };
    // Pressed bits read as 0, so 0x18 reads 0xE7; input bytes 2 to 5 each clear one of bits 0 to 3
    // at 0x380000, so all four together give 0xF0 and byte 3 alone gives 0xFB.
    const port_case cases[] = {
        {{}, 0x300000, 0xFF},
        {{{0, 0x18}}, 0x300000, 0xE7},          // right and A
        {{{0, 0x18}}, 0x31FFFE, 0xE7},          // repeats over the region
        {{}, 0x300081, 0xBF},
        {{{9, 1}}, 0x300081, 0x3F},             // test
        {{{9, 1}, {0, 0xFF}}, 0x300001, 0xFF},
        {{{1, 0x81}}, 0x340000, 0x7E},
        {{{1, 0x81}}, 0x340001, 0xFF},
        {{}, 0x380000, 0xFF},
        {{{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0x380000, 0xF0},
        {{{3, 1}}, 0x380000, 0xFB},
        {{{0, 0xFF}}, 0x360000, 0xFF},          // regions without ports
        {{{0, 0xFF}}, 0x3A0001, 0xFF},
        {{{0, 0xFF}}, 0x3E0000, 0xFF},
    };
    for (const port_case& c : cases) {
        press(c.pressed);
        EXPECT_EQ(io_read8(c.address), c.expected) << std::hex << c.address;
    }
    // io_init(0) changes bit 7 of 0x380000, which then reads 0x7F instead of 0xFF with nothing
    // pressed.
    io_init(0);
    EXPECT_EQ(io_read8(0x380000), 0x7Fu);
}

TEST_F(IoTest, CoinAndServiceBitsBesideTheCalendarOutputs) {
    press({{6, 1}, {8, 1}});
    // Only the low six bits are compared because bits 6 and 7 are the calendar outputs; bytes 6
    // and 8 clear bits 0 and 2 (0x3A), and byte 7 clears bit 1 (0x3D).
    EXPECT_EQ(io_read8(status_port) & 0x3F, 0x3Au);
    press({{7, 1}});
    EXPECT_EQ(io_read8(status_port) & 0x3F, 0x3Du);
    press({});
    EXPECT_EQ(io_read8(status_port) & 0x3F, 0x3Fu);
}

TEST_F(IoTest, SoundLatchesAndWatchdog) {
    doubles::sound_reply = 0x5C;
    // The reply is read at the even byte, and the command is the high byte of a word written
    // there.
    EXPECT_EQ(io_read8(0x320000), 0x5Cu);
    bus_write16(0x320000, 0x1234);  // the low byte lands on the odd address, ignored
    bus_write16(0x300000, 0x0000);  // the watchdog through its odd byte
    io_write8(0x300000, 0);         // the even byte does nothing
    const std::vector<std::string> expected = {"sound_read_reply", "sound_write_command 12",
                                               "watchdog_kick"};
    // The exact list shows that neither the even-byte write to 0x300000 nor the odd half of the
    // word at 0x320000 made a call.
    EXPECT_EQ(doubles::calls, expected);
}

// The address alone selects a latch, whatever byte is written; 0x3BFF1F acts as 0x3A001F, and the
// remaining addresses, even ones included, make no call.
TEST_F(IoTest, SystemLatchesCallTheirOperationsWhateverTheByte) {
    struct latch_case { uint32_t address; std::vector<std::string> calls; };
    const latch_case cases[] = {
        {0x3A000B, {"video_select_fix 1", "sound_select_rom 1"}},
        {0x3A001B, {"video_select_fix 0", "sound_select_rom 0"}},
        {0x3A000F, {"palette_select_bank 1"}},
        {0x3A001F, {"palette_select_bank 0"}},
        {0x3BFF1F, {"palette_select_bank 0"}},
        {0x3A0001, {}}, {0x3A0009, {}}, {0x3A000E, {}}, {0x3A0005, {}},
    };
    for (const latch_case& c : cases) {
        doubles::calls.clear();
        io_write8(c.address, 0xA5);
        EXPECT_EQ(doubles::calls, c.calls) << std::hex << c.address;
    }

    io_write8(0x3A0013, 0);  // game vectors
    // The first byte of the page read shows which vectors are mapped: 0x11 is the program ROM fill
    // and 0x22 the system ROM fill.
    EXPECT_EQ(page_map[page_map_read][0], 0x11);
    io_write8(0x3A0003, 0);  // system vectors
    EXPECT_EQ(page_map[page_map_read][0], 0x22);

    // Page 0xD0 is mapped only while unlocked, and the even neighbour 0x3A000C does not lock it.
    io_write8(0x3A001D, 0x00);  // unlock
    EXPECT_NE(page_map[0xD0], nullptr);
    io_write8(0x3A000C, 0xFF);  // even: nothing
    EXPECT_NE(page_map[0xD0], nullptr);
    io_write8(0x3A000D, 0x00);  // lock
    EXPECT_EQ(page_map[0xD0], nullptr);
}

TEST(CalendarTest, FixedMomentFromEnvironment) {
    struct moment { const char* text; uint64_t expected; };
    // Fields are BCD except the month, which is a plain 4-bit number (12 is stored as 0xC); the
    // weekday in bits 32 to 35 counts from Sunday as 0; a missing time reads as zeros, and
    // one-digit fields are accepted.
    const moment cases[] = {
        {"2024-02-29 13:05:09", 0x24ull << 40 | 2ull << 36 | 4ull << 32 | 0x29130509ull},
        {"1999-12-31", 0x99ull << 40 | 12ull << 36 | 5ull << 32 | 0x31000000ull},
        {"2000-01-01 00:00:00", 0x00ull << 40 | 1ull << 36 | 6ull << 32 | 0x01000000ull},
        {"2023-07-04 9:8", 0x23ull << 40 | 7ull << 36 | 2ull << 32 | 0x04090800ull},
    };
    for (const moment& m : cases) {
        setenv("OV_RTC", m.text, 1);
        EXPECT_EQ(rtc_now(), m.expected) << m.text;
    }
    unsetenv("OV_RTC");
}

TEST(CalendarTest, InvalidFixedMomentFallsBackToLocalTime) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Two BCD digits of the local year; only year and month are compared, since those rarely
    // change while the test runs.
    uint64_t year = uint64_t((local.tm_year % 100) / 10 << 4 | (local.tm_year % 10));
    // A month of 13 or 0, a day of 32 and a missing day are all refused.
    for (const char* text : {"2024-13-01", "2024-02-32", "1999-12", "", "2024-00-10"}) {
        setenv("OV_RTC", text, 1);
        uint64_t value = rtc_now();
        EXPECT_EQ(value >> 40, year) << text;
        EXPECT_EQ((value >> 36) & 0xF, uint64_t(local.tm_mon + 1)) << text;
    }
    unsetenv("OV_RTC");
}

TEST_F(IoTest, TimeIsLoadedAndShiftedOutThroughThePorts) {
    // The time is taken when the load command arrives, so changing OV_RTC afterwards does not
    // alter what is shifted out, while the reload at the end does read the new value.
    command(3);  // load
    setenv("OV_RTC", "1999-12-31 23:59:58", 1);  // later loads would see this
    // Clock pulses outside shift mode touch only the command register.
    for (int i = 0; i < 12; ++i) {
        pins(1, 0, 0);
        pins(1, 1, 0);
    }
    command(1);  // shift
    EXPECT_EQ(shift_out(), 0x24ull << 40 | 2ull << 36 | 4ull << 32 | 0x29130509ull);
    // Zeros came in behind the time.
    EXPECT_EQ(shift_out(), 0u);
    command(3);
    command(1);
    EXPECT_EQ(shift_out(), 0x99ull << 40 | 12ull << 36 | 5ull << 32 | 0x31235958ull);
}

// By default the pulse toggles every 93750 cycles: 5999999 / 93750 is 63 whole halves, odd, so it
// reads 1, while 6000000 gives 64, even, so 0; with no command given, the data output is a square
// wave with a half period of 6000000 cycles.
TEST_F(IoTest, PulseAndSquareWaveFollowTheCycleCount) {
    struct timing { int64_t cycle; int pulse; int data; };
    const timing cases[] = {
        {0, 0, 0}, {93749, 0, 0}, {93750, 1, 0}, {187500, 0, 0},
        {5999999, 1, 0}, {6000000, 0, 1}, {12000000, 0, 0},
    };
    for (const timing& t : cases) {
        cycle_count = t.cycle;
        EXPECT_EQ(pulse_out(), t.pulse) << t.cycle;
        EXPECT_EQ(data_out(), t.data) << t.cycle;
    }
}

TEST_F(IoTest, PulseCommandsSetTheHalfPeriod) {
    struct period { int command; int64_t half; };
    // Commands 4 to 7 divide the default 93750 with truncation: 93750 / 4 = 23437.5 gives 23437, /
    // 32 gives 2929 and / 64 gives 1464; commands 8 to 11 are 1, 10, 30 and 60 times 6000000.
    const period cases[] = {
        {4, 93750}, {5, 23437}, {6, 2929}, {7, 1464},
        {8, 6000000}, {9, 60000000}, {10, 180000000}, {11, 360000000},
    };
    for (const period& p : cases) {
        command(p.command);
        // One cycle before the half period the pulse still reads 0, and on the half period it
        // becomes 1.
        cycle_count = p.half - 1;
        EXPECT_EQ(pulse_out(), 0) << p.command;
        cycle_count = p.half;
        EXPECT_EQ(pulse_out(), 1) << p.command;
        cycle_count = 0;
    }
    command(2);  // setting the time is not possible: the period stays
    cycle_count = 360000000;
    EXPECT_EQ(pulse_out(), 1);
}

TEST_F(IoTest, EdgesActOnceAndOnlyTheCalendarAddressReachesThePins) {
    command(7);
    // Strobe held high while command 4 is clocked in: the mode stays 7.
    pins(0, 0, 1);
    for (int bit = 0; bit < 4; ++bit) {
        int data = (4 >> bit) & 1;
        pins(data, 0, 1);
        pins(data, 1, 1);
        pins(data, 1, 1);  // clock held high: no second shift
    }
    // With command 7 still in force the half period is 1464, so the pulse reads 1; the strobe edge
    // that follows takes command 4, and the half period becomes 93750.
    cycle_count = 1464;
    EXPECT_EQ(pulse_out(), 1);
    pins(0, 0, 0);
    pins(0, 0, 1);  // now command 4 is taken
    EXPECT_EQ(pulse_out(), 0);
    cycle_count = 93750;
    EXPECT_EQ(pulse_out(), 1);

    // Only address bits 0-6 count within the region: 0x380051 + 128 reaches the pins,
    // 0x380050 does not.
    cycle_count = 1464;
    // 0x380050, 0x38005D and 0x390052 all differ from the calendar port in address bits 0 to 6, so
    // none of the three command-7 sequences reaches the pins.
    for (uint32_t address : {0x380050u, 0x38005Du, 0x390051u + 1}) {
        for (int bit = 0; bit < 4; ++bit) {
            io_write8(address, uint32_t((7 >> bit) & 1));
            io_write8(address, uint32_t((7 >> bit) & 1) | 2);
        }
        io_write8(address, 4);
        io_write8(address, 0);
    }
    EXPECT_EQ(pulse_out(), 0);  // still 64 Hz
    for (int bit = 0; bit < 4; ++bit) {
        io_write8(calendar_port + 128, uint32_t((7 >> bit) & 1));
        io_write8(calendar_port + 128, uint32_t((7 >> bit) & 1) | 2);
    }
    io_write8(calendar_port + 128, 4);
    io_write8(calendar_port + 128, 0);
    EXPECT_EQ(pulse_out(), 1);
}

}  // namespace
