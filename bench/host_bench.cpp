// Screenshot and WAV costs per call, on a 320x224 frame and 939 stereo frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/host.h"
#include "host/wav.h"

// Each iteration encodes the same opaque 320x224 frame to one file and overwrites it, so the
// timing covers encoding and the file write; the file is removed after the run.
static void png_write_frame(benchmark::State& state) {
  std::vector<uint32_t> pixels(320 * 224);
  // Alpha is forced to 0xFF and the rest comes from the index times 40503, wrapping in 32 bits, so
  // neighbouring pixels differ.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 40503u);
  // The process id keeps benchmark runs in parallel from sharing a file.
  const std::string path = "/tmp/tessmark_bench_" + std::to_string(getpid()) + ".png";
  for (auto _ : state) benchmark::DoNotOptimize(png_write(path.c_str(), pixels.data(), 320, 224));
  std::remove(path.c_str());
}
BENCHMARK(png_write_frame)->Unit(benchmark::kMicrosecond);

static void wav_append_frame(benchmark::State& state) {
  const std::string path = "/tmp/tessmark_bench_" + std::to_string(getpid()) + ".wav";
  wav_output wav;
  if (wav_create(wav, path.c_str()) != 0) {
    state.SkipWithError("cannot create the WAV file");
    return;
  }
  std::vector<int16_t> frames(2 * 939, 123);
  // Every iteration appends another 939 interleaved stereo frames, so the file grows for the whole
  // run.
  for (auto _ : state) wav_append(wav, frames.data(), 939);
  wav_finish(wav);
  std::remove(path.c_str());
}
BENCHMARK(wav_append_frame)->Unit(benchmark::kMicrosecond);
