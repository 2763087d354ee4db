// Renders whole frames of 224 lines with 96 visible sprites on every line (each 32 tiles
// tall at full size, so every line draws all 96) and a full fix layer. Tiles, palettes,
// flips and positions are random, so hardly a pixel is transparent and the tile reads are
// scattered over the whole decoded set: a harder frame than a game draws.
// Run: build/bench/video_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "video/palette.h"
#include "video/video.h"

// The clocks and the interpreter calls that the video's register side links against.
int64_t cycle_count;
int64_t frame_start_cycle;
uint8_t pending_irq;
void lower_cycle_deadline(int64_t) {}
void refresh_interp_irq() {}
uint32_t frame_pixels[screen_width * screen_height];

namespace {

// tiles: sprite tiles in the ROM (229,376 is the game's 28 MB); shrink 15 draws 16 columns.
void set_up_scene(uint64_t tiles, int h) {
    std::mt19937 random(12345);
    std::vector<uint8_t> sprites(tiles * 128), game_fix(0x20000), system_fix(0x20000),
        zoom(0x10000);
    for (uint8_t& byte : sprites) byte = uint8_t(random());
    for (uint8_t& byte : system_fix) byte = uint8_t(random());
    for (int v = 0; v < 256; ++v)
        for (int d = 0; d < 256; ++d) zoom[v * 256 + d] = uint8_t(d * (v + 1) / 256);
    if (video_init(sprites.data(), sprites.size(), game_fix.data(), game_fix.size(),
                   system_fix.data(), zoom.data(), 0) != 0)
        std::abort();
    video_reset();
    video_select_fix(1);
    for (int i = 0; i < 4096; ++i) palette_argb[0][i] = 0xFF000000u | uint32_t(random());
    for (int s = 0; s < 96; ++s) {
        vram[0x8000 + s] = uint16_t(h << 8 | 0xFF);
        vram[0x8200 + s] = uint16_t((random() % 512) << 7 | 32);
        vram[0x8400 + s] = uint16_t((random() % 305) << 7);
        for (int t = 0; t < 32; ++t) {
            uint32_t n = uint32_t(random() % tiles);
            vram[s * 64 + 2 * t] = uint16_t(n);
            vram[s * 64 + 2 * t + 1] = uint16_t((random() % 256) << 8 | ((n >> 16) & 0xF) << 4 |
                                                (random() % 4));
        }
    }
    for (int c = 0; c < 40; ++c)
        for (int row = 0; row < 32; ++row)
            vram[0x7000 + c * 32 + row] = uint16_t(random() % 0x10000);
}

void render_frame(benchmark::State& state) {
    set_up_scene(uint64_t(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        for (int k = 0; k < screen_height; ++k)
            video_render_line(k, frame_pixels + k * screen_width);
        benchmark::DoNotOptimize(frame_pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames
    video_free();
}

}  // namespace

// {tiles in the sprite ROM, horizontal shrink}
BENCHMARK(render_frame)
    ->Args({4096, 15})
    ->Args({229376, 15})
    ->Args({229376, 7})
    ->Unit(benchmark::kMicrosecond)
    // The machine is shared: the fastest repetition shows the renderer's own cost.
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

BENCHMARK_MAIN();
