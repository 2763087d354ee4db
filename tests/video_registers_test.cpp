// The 68000's side of the video chip: VRAM port, mode, raster timer, vblank, acknowledge
// and line counter.
#include <gtest/gtest.h>

#include <set>

#include "runtime/cpu.h"
#include "tests/video_doubles.h"
#include "video/video.h"

namespace {

// The seven registers sit at even offsets from 0x3C0000. Reads ignore address bit 3 and writes
// decode it, so offsets above 0xE mirror these.
constexpr uint32_t base = 0x3C0000;
constexpr uint32_t reg_address = base + 0x0;
constexpr uint32_t reg_data = base + 0x2;
constexpr uint32_t reg_modulo = base + 0x4;
constexpr uint32_t reg_mode = base + 0x6;
constexpr uint32_t reg_reload_high = base + 0x8;
constexpr uint32_t reg_reload_low = base + 0xA;
constexpr uint32_t reg_ack = base + 0xC;
// 264 lines of 768 cycles each. The tests place line L (from -16 to 247) at frame start + (L + 16)
// * 768.
constexpr int64_t frame_cycles = 264 * 768;

// Every test starts with the recorded calls and clocks zeroed and the chip in its reset state, so
// cycle_count is 0 unless a test sets it.
class VideoRegisters : public ::testing::Test {
protected:
    void SetUp() override {
        reset_video_doubles();
        video_reset();
    }
    // The high half is written first because only the low-half write arms the timer; in the other
    // order the timer would arm with the old high half.
    void set_reload(uint32_t reload) {
        video_reg_write(reg_reload_high, uint16_t(reload >> 16));
        video_reg_write(reg_reload_low, uint16_t(reload));
    }
};

// After reset, VRAM is zero, the modulo is back to 1 and no raster event is pending, whatever was
// written before.
TEST_F(VideoRegisters, ResetState) {
    video_reg_write(reg_address, 0x1234);
    video_reg_write(reg_data, 0xBEEF);
    video_reg_write(reg_mode, 0xFFF8);
    set_reload(5);
    video_reg_write(reg_modulo, 9);
    video_reset();
    EXPECT_EQ(vram[0x1234], 0);
    EXPECT_EQ(video_regs.vram_address, 0);
    EXPECT_EQ(video_regs.vram_modulo, 1);
    EXPECT_EQ(video_regs.anim_speed, 0);
    EXPECT_EQ(video_regs.anim_disable, 0);
    EXPECT_EQ(video_regs.timer_control, 0);
    EXPECT_EQ(video_regs.timer_reload, 0u);
    EXPECT_EQ(raster_timer_next_event(), no_timer_event);
}

struct port_case {
    uint16_t address;
    uint16_t modulo;
    uint32_t stored_word;   // the VRAM word the data write lands in
    uint16_t next_address;  // the address after the write
};

// Below 0x8000 the address reaches 32K words; with bit 15 set, only the low 11 bits pick one of 2K
// words from 0x8000, so 0x9234 lands at 0x8234. The step adds the modulo to the low 15 bits and
// keeps bit 15, so 0x8100 + 0x7F00 gives 0x8000.
TEST_F(VideoRegisters, DataWriteStoresAtEffectiveWordAndSteps) {
    const port_case cases[] = {
        {0x1000, 1, 0x1000, 0x1001},
        {0x7FFF, 1, 0x7FFF, 0x0000},  // wraps in the low 15 bits
        {0xFFFF, 1, 0x87FF, 0x8000},  // high half: last of the 2K words, bit 15 kept
        {0x9234, 1, 0x8234, 0x9235},
        {0x1234, 0, 0x1234, 0x1234},  // modulo 0 stays put
        {0x0100, 0x8005, 0x0100, 0x0105},  // a large modulo still wraps within 15 bits
        {0x8100, 0x7F00, 0x8100, 0x8000},
        {0x7FF0, 0x0020, 0x7FF0, 0x0010},
    };
    for (const port_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "address 0x" << c.address << " modulo 0x"
                                        << c.modulo);
        video_reset();
        video_reg_write(reg_address, c.address);
        video_reg_write(reg_modulo, c.modulo);
        video_reg_write(reg_data, 0xA5C3);
        EXPECT_EQ(vram[c.stored_word], 0xA5C3);
        EXPECT_EQ(video_regs.vram_address, c.next_address);
        EXPECT_EQ(video_reg_read(reg_modulo), c.modulo);
    }
}

// 0x9234 reaches the word 0x8234, so the 0xDEAD must never show. Reads ignore bit 3: 0x8, 0xA and
// 0x10 read VRAM like 0x0 and 0x2, and 0xC returns the modulo like 0x4. No read steps the address.
TEST_F(VideoRegisters, ReadsLeaveTheAddressAndMirror) {
    vram[0x8234] = 0x4321;
    vram[0x9234] = 0xDEAD;  // beyond the port's reach
    video_reg_write(reg_address, 0x9234);
    video_reg_write(reg_modulo, 7);
    for (uint32_t offset : {0x0u, 0x2u, 0x8u, 0xAu, 0x2u, 0x10u})
        EXPECT_EQ(video_reg_read(base + offset), 0x4321) << "offset " << offset;
    EXPECT_EQ(video_regs.vram_address, 0x9234);
    EXPECT_EQ(video_reg_read(base + 0xC), 7);
    // Write offsets use bit 3 as well: 0xA sets the reload, not VRAM, and does not step.
    video_reg_write(base + 0xA, 0x1111);
    EXPECT_EQ(vram[0x8234], 0x4321);
    EXPECT_EQ(video_regs.vram_address, 0x9234);
    EXPECT_EQ(video_regs.timer_reload, 0x1111u);
    // 0x12 decodes as 0x2: a data write.
    video_reg_write(base + 0x12, 0x2222);
    EXPECT_EQ(vram[0x8234], 0x2222);
}

// The mode word holds the animation speed in the high byte, timer_control in bits 4-7 and the
// animation disable in bit 3. With 0x0308, ten vertical blanks leave the animation counter at 0.
TEST_F(VideoRegisters, ModeWordAndIgnoredOffset) {
    video_reg_write(reg_mode, 0x0308);
    EXPECT_EQ(video_regs.anim_speed, 3);
    EXPECT_EQ(video_regs.timer_control, 0);
    EXPECT_EQ(video_regs.anim_disable, 1);
    for (int i = 0; i < 10; ++i) video_vblank();
    EXPECT_EQ(video_regs.anim_counter, 0);

    video_reg_write(reg_mode, 0xA5F7);
    EXPECT_EQ(video_regs.anim_speed, 0xA5);
    EXPECT_EQ(video_regs.timer_control, 0xF0);
    EXPECT_EQ(video_regs.anim_disable, 0);

    // Offset 0xE takes no write, though a read there mirrors 0x6.
    video_reg_write(base + 0xE, 0x0308);  // dropped
    EXPECT_EQ(video_regs.anim_speed, 0xA5);
    EXPECT_EQ(video_regs.timer_control, 0xF0);
}

// The counter steps on the first vertical blank and then every speed + 1 = 3 blanks. Each blank
// also sets bit 0 of pending_irq.
TEST_F(VideoRegisters, AnimationCounterStepsEverySpeedPlusOneVblanks) {
    video_reg_write(reg_mode, 0x0200);  // speed 2
    const int expected[] = {1, 1, 1, 2, 2, 2, 3};
    for (int want : expected) {
        video_vblank();
        EXPECT_EQ(video_regs.anim_counter, want);
    }
    EXPECT_EQ(pending_irq, 0x01);
    // The counter is 8 bits wide, so a step from 255 lands on 0.
    video_regs.anim_counter = 255;
    video_regs.anim_countdown = 0;
    video_vblank();
    EXPECT_EQ(video_regs.anim_counter, 0);
}

TEST_F(VideoRegisters, LineCounterTable) {
    struct row {
        int line;
        uint16_t word;
    };
    const row table[] = {{-16, 0x8000}, {0, 0x8800}, {223, 0xF780}, {239, 0xFF80}, {240, 0x7C00}};
    const int64_t frame = 10 * frame_cycles;
    video_regs.anim_counter = 13;  // low bits 5 show in bits 0-2
    for (const row& r : table) {
        frame_start_cycle = frame;
        // The first and last cycle of a line read the same word, so the value changes only at line
        // boundaries.
        for (int64_t offset : {int64_t(0), int64_t(767)}) {
            cycle_count = frame + (r.line + 16) * 768 + offset;
            EXPECT_EQ(video_reg_read(base + 0x6), r.word | 5) << "line " << r.line;
            EXPECT_EQ(video_reg_read(base + 0xE), r.word | 5) << "line " << r.line;
        }
    }
    // Line 247 runs with the next frame's start already set: a distance of -768..-1.
    frame_start_cycle = frame + frame_cycles;
    for (int64_t distance : {int64_t(-768), int64_t(-1)}) {
        cycle_count = frame_start_cycle + distance;
        EXPECT_EQ(video_reg_read(reg_mode), 0x7F80 | 5) << "distance " << distance;
    }
    // At the new frame start the counter is back at 0x100, line -16.
    cycle_count = frame_start_cycle;
    EXPECT_EQ(video_reg_read(reg_mode), 0x8000 | 5);
}

// The 264 lines yield 264 distinct counter values, 0xF8 to 0x1FF, so no value repeats within a
// frame.
TEST_F(VideoRegisters, LineCounterGivesEach264ValuesOncePerFrame) {
    const int64_t frame = 3 * frame_cycles;
    std::set<int> seen;
    for (int line = -16; line <= 247; ++line) {
        // As the frame loop does it: the start moves on before the last line runs.
        frame_start_cycle = line == 247 ? frame + frame_cycles : frame;
        cycle_count = frame + (line + 16) * 768 + 400;
        seen.insert(video_reg_read(reg_mode) >> 7);
    }
    EXPECT_EQ(seen.size(), 264u);
    EXPECT_EQ(*seen.begin(), 0xF8);
    EXPECT_EQ(*seen.rbegin(), 0x1FF);
}

// Without control bit 5, a reload write arms nothing. With it, the event lies 2 * (reload + 1)
// cycles after the low-half write, here 1000 + 2 * 384 = 1768, and that cycle goes to
// lower_cycle_deadline.
TEST_F(VideoRegisters, ReloadLowHalfArmsOnlyWithControlBit5) {
    cycle_count = 1000;
    set_reload(383);
    EXPECT_EQ(raster_timer_next_event(), no_timer_event);
    EXPECT_TRUE(deadline_calls.empty());

    video_reg_write(reg_mode, 0x0020);
    set_reload(383);
    EXPECT_EQ(raster_timer_next_event(), 1000 + 768);
    EXPECT_EQ(deadline_calls, std::vector<int64_t>{1768});

    // Re-arming replaces the pending event; the high half alone arms nothing.
    cycle_count = 1500;
    video_reg_write(reg_reload_high, 0x0001);
    EXPECT_EQ(raster_timer_next_event(), 1768);
    video_reg_write(reg_reload_low, 0xFFFE);  // reload 0x1FFFE
    EXPECT_EQ(raster_timer_next_event(), 1500 + 2 * 0x1FFFF);
}

// Reload 0xFFFFFFFE gives reload + 1 = 0xFFFFFFFF and a period of 2^33 - 2 cycles, which does not
// fit in 32 bits.
TEST_F(VideoRegisters, LargestPeriodIsComputedIn64Bits) {
    cycle_count = 5;
    video_reg_write(reg_mode, 0x0020);
    set_reload(0xFFFFFFFE);
    EXPECT_EQ(raster_timer_next_event(), 5 + (int64_t(1) << 33) - 2);
}

// Reload 10 puts the event at 100 + 22 = 122. Reload 0xFFFFFFFF means stopped: writing it cancels
// the event and lowers no deadline.
TEST_F(VideoRegisters, StoppedReloadCancelsThePendingEvent) {
    cycle_count = 100;
    video_reg_write(reg_mode, 0x0020);
    set_reload(10);
    ASSERT_EQ(raster_timer_next_event(), 122);
    set_reload(0xFFFFFFFF);
    EXPECT_EQ(raster_timer_next_event(), no_timer_event);
    EXPECT_EQ(deadline_calls.size(), 1u);  // no deadline for "no event"

    // A vertical blank with bit 6 arms the timer, or cancels it with the stopped reload.
    video_reg_write(reg_mode, 0x0040);
    set_reload(10);
    EXPECT_EQ(raster_timer_next_event(), no_timer_event);
    video_vblank();
    EXPECT_EQ(raster_timer_next_event(), 122);
    set_reload(0xFFFFFFFF);
    video_vblank();
    EXPECT_EQ(raster_timer_next_event(), no_timer_event);
}

// Bit 7 makes the timer periodic and bit 4 raises the interrupt as bit 1 of pending_irq. The next
// event counts one period from the scheduled event, not from the late cycle_count, so lateness
// does not add up.
TEST_F(VideoRegisters, PeriodicTimerCountsFromItsEvent) {
    video_reg_write(reg_mode, 0x00B0);  // bits 4, 5 and 7
    cycle_count = 2000;
    set_reload(383);
    const int64_t event = 2000 + 768;
    ASSERT_EQ(raster_timer_next_event(), event);
    cycle_count = event + 123;  // the run loop noticed it late
    raster_timer_fire();
    EXPECT_EQ(pending_irq, 0x02);
    EXPECT_EQ(raster_timer_next_event(), event + 768);
    EXPECT_EQ(deadline_calls.back(), event + 768);
}

// Each case arms with reload 99 (period 200) or the stopped reload, then fires at cycle 402. Bit 4
// decides the interrupt and bit 7 the re-arming; the stopped reload never re-arms.
TEST_F(VideoRegisters, FireWithoutPeriodOrInterrupt) {
    struct fire_case {
        uint16_t mode;
        uint32_t reload;
        uint8_t pending_after;
        bool rearmed;
    };
    const fire_case cases[] = {
        {0x0020, 99, 0x00, false},      // neither bit 4 nor bit 7
        {0x0030, 99, 0x02, false},      // interrupt only: one shot
        {0x00A0, 99, 0x00, true},       // periodic without interrupt
        {0x0090, 0xFFFFFFFF, 0x02, false},  // stopped reload never re-arms
    };
    for (const fire_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        reset_video_doubles();
        video_reset();
        video_reg_write(reg_mode, c.mode);
        cycle_count = 202;
        set_reload(c.reload);  // arms at 202 + 2 * (99 + 1) = 402 unless stopped
        // Setting timer_event directly gives the stopped-reload case an event to fire, since its
        // reload write left none.
        video_regs.timer_event = cycle_count = 402;
        raster_timer_fire();
        EXPECT_EQ(pending_irq, c.pending_after);
        EXPECT_EQ(raster_timer_next_event(), c.rearmed ? 402 + 200 : no_timer_event);
    }
}

// Bits 0-2 of the written value clear pending_irq bits in reverse order: bit 0 clears bit 2, bit 1
// clears bit 1 and bit 2 clears bit 0. Higher bits are ignored, and every write, even of 0, calls
// refresh_interp_irq once.
TEST_F(VideoRegisters, AcknowledgeClearsLevelsAndRefreshesTheInterpreter) {
    struct ack_case {
        uint16_t value;
        uint8_t pending_after;
    };
    const ack_case cases[] = {
        {0x0000, 0x07}, {0x0001, 0x03}, {0x0002, 0x05}, {0x0004, 0x06},
        {0x0007, 0x00}, {0xFFF8, 0x07}, {0xFFFF, 0x00},
    };
    int calls = 0;
    for (const ack_case& c : cases) {
        pending_irq = 0x07;
        video_reg_write(reg_ack, c.value);
        EXPECT_EQ(pending_irq, c.pending_after) << "value " << c.value;
        EXPECT_EQ(refresh_calls, ++calls);
    }
}

}  // namespace
