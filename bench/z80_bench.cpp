// Z80 interpreter speed: T-states executed per second on zexall's instruction mix.
//
// Runs the exerciser through the CP/M shim in slices of 20 million T-states, carrying on
// where the previous slice stopped (and starting over when the program ends). The
// figure to read is items_per_second: T-states per second of host time.
#include "tests/z80_cpm.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

void bm_z80_zexall(benchmark::State& state) {
    std::ifstream in(TESSMARK_TESTDATA "/zex/zexall.com", std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto machine = std::make_unique<cpm_machine>();
    if (program.empty() || !cpm_load(*machine, program.data(), program.size())) {
        state.SkipWithError("cannot load zexall.com");
        return;
    }
    constexpr uint64_t slice = 20'000'000;
    uint64_t executed = 0;
    for (auto _ : state) {
        uint64_t before = machine->cpu.cycles;
        if (cpm_run(*machine, slice)) cpm_load(*machine, program.data(), program.size());
        executed += machine->cpu.cycles - before;
    }
    state.SetItemsProcessed(static_cast<int64_t>(executed));
}

BENCHMARK(bm_z80_zexall)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
