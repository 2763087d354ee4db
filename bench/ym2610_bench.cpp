// Rendering one second of YM2610 output (55,556 frames) with every unit busy: four
// FM channels with LFO and feedback, three SSG tones with noise and the envelope,
// six ADPCM-A channels and ADPCM-B looping.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/ym_adapter.h"

namespace {

// Part 0 uses ports 0 and 1, part 1 ports 2 and 3: the address goes to the even port, then the
// value to the odd one.
void reg(orvane_ym &ym, int part, uint8_t address, uint8_t value) {
    ym2610_write(ym.chip, part * 2, address);
    ym2610_write(ym.chip, part * 2 + 1, value);
}

void start_all_channels(orvane_ym &ym) {
    reg(ym, 0, 0x22, 0x0B);  // LFO on, rate 3
    for (int part = 0; part < 2; part++) {
        // Channels 1 and 2 of each part give the four FM channels.
        for (int ch = 1; ch <= 2; ch++) {
            for (int op = 0; op < 16; op += 4) {
                reg(ym, part, uint8_t(0x30 + op + ch), 0x31);
                // Only the operator at offset 12 gets total level 0, the loudest; the others are
                // attenuated by 0x20.
                reg(ym, part, uint8_t(0x40 + op + ch), op == 12 ? 0x00 : 0x20);
                reg(ym, part, uint8_t(0x50 + op + ch), 0x1F);
                reg(ym, part, uint8_t(0x60 + op + ch), 0x85);
                reg(ym, part, uint8_t(0x70 + op + ch), 0x02);
                reg(ym, part, uint8_t(0x80 + op + ch), 0x24);
            }
            // Feedback 7 in every channel, with the algorithm ch + part * 2, so the four channels
            // take algorithms 1 to 4.
            reg(ym, part, uint8_t(0xB0 + ch), uint8_t(0x38 | (ch + part * 2)));
            reg(ym, part, uint8_t(0xB4 + ch), 0xF7);
            // The high frequency byte precedes the low one, which the chip takes together with the
            // latched high byte.
            reg(ym, part, uint8_t(0xA4 + ch), uint8_t(0x22 + ch));
            reg(ym, part, uint8_t(0xA0 + ch), 0x69);
            // Key-on is always written through part 0; ch + part * 4 selects channels 1, 2, 5 and
            // 6, and 0xF0 keys all four operators.
            reg(ym, 0, 0x28, uint8_t(0xF0 | (ch + part * 4)));
        }
    }
    // SSG: tones on A-C, noise on A, envelope on C.
    const uint8_t ssg[][2] = {{0, 0x40}, {2, 0x81}, {4, 0xC3}, {6, 0x07}, {7, 0x30}, {8, 0x0F},
                              {9, 0x0C}, {10, 0x10}, {11, 0x40}, {13, 0x0E}};
    for (const auto &r : ssg) reg(ym, 0, r[0], r[1]);
    // ADPCM-A: each channel a 16 KB stretch, levels full.
    reg(ym, 1, 0x01, 0x3F);
    for (int ch = 0; ch < 6; ch++) {
        reg(ym, 1, uint8_t(0x08 + ch), 0xDF);
        // Channel ch plays ROM from ch * 0x40 up to ch * 0x40 + 0x3F in the start and end
        // registers; the high bytes stay 0.
        reg(ym, 1, uint8_t(0x10 + ch), uint8_t(ch * 0x40));
        reg(ym, 1, uint8_t(0x18 + ch), 0x00);
        reg(ym, 1, uint8_t(0x20 + ch), uint8_t(ch * 0x40 + 0x3F));
        reg(ym, 1, uint8_t(0x28 + ch), 0x00);
    }
    // All six channels are keyed on only after their addresses and levels are set.
    reg(ym, 1, 0x00, 0x3F);
    // ADPCM-B: a looping sample at delta-N 0xC000.
    const uint8_t b[][2] = {{0x11, 0xC0}, {0x12, 0x00}, {0x13, 0x00}, {0x14, 0xFF}, {0x15, 0x00},
                            {0x19, 0x00}, {0x1A, 0xC0}, {0x1B, 0xFF}, {0x10, 0x90}};
    for (const auto &r : b) reg(ym, 0, r[0], r[1]);
}

void BM_Ym2610OneSecondAllChannels(benchmark::State &state) {
    std::vector<uint8_t> rom(0x20000);
    uint32_t x = 12345;
    for (uint8_t &byte : rom) {
        x = x * 1103515245u + 12345u;
        byte = uint8_t(x >> 16);
    }
    const uint8_t *ptrs[1] = {rom.data()};
    const uint64_t sizes[1] = {rom.size()};
    constexpr uint32_t frames_per_second = 55556;
    std::vector<int32_t> out(3 * 1024);
    for (auto _ : state) {
        // Building the chip and writing its registers are left out of the timing, so each timed
        // pass is generation alone.
        state.PauseTiming();
        orvane_ym ym;
        ym_setup(ym, ptrs, sizes, 1);
        start_all_channels(ym);
        state.ResumeTiming();
        for (uint32_t done = 0; done < frames_per_second;) {
            // The second goes in chunks of 1024 frames: 55,556 is 54 chunks plus a last one of
            // 260.
            uint32_t n = frames_per_second - done < 1024 ? frames_per_second - done : 1024;
            // Each frame is three int32 values, generated one frame per call.
            for (uint32_t i = 0; i < n; i++) ym2610_generate(ym.chip, &out[i * 3], 1);
            benchmark::DoNotOptimize(out.data());
            done += n;
        }
    }
    // Items are output frames, so items_per_second reads as frames rendered per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * frames_per_second);
}
BENCHMARK(BM_Ym2610OneSecondAllChannels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
