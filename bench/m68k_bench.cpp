// Interpreter throughput on a realistic instruction mix: a loop of moves, adds, compares,
// branches, a subroutine with a MOVEM pair and memory operands, run from RAM through the
// page map and the interpreter's own memory functions. Reported in millions of
// instructions per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/m68k/m68k.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/interp.h"

namespace {

// One pass: three LEAs and a counter load, then 256 iterations of the loop body (25 or 26
// instructions each, a subroutine call with a MOVEM pair included), then a branch back.
//   start: lea $4000,a0 ; lea $5000,a1 ; lea $6000,a2 ; move.w #255,d7
//   loop:  move.l (a0)+,d0 ; add.l d0,d1 ; move.w d1,(a1)+ ; cmpi.l #$1234,d0
//          beq.s 1f ; addq.w #1,d2
//   1:     move.b 3(a2),d3 ; andi.w #$FF,d3 ; lsl.w #2,d3 ; sub.l d3,d4 ; tst.w d4
//          bne.s 2f ; nop
//   2:     move.w (a2,d3.w),d5 ; add.w d5,$10(a2) ; cmp.w d5,d6 ; bhi.s 3f ; moveq #0,d6
//   3:     bsr.s sub ; dbra d7,loop ; bra start
//   sub:   movem.l d0-d1/a0,-(a7) ; move.w d2,d0 ; ext.l d0 ; add.l d0,d4
//          movem.l (a7)+,d0-d1/a0 ; rts
const uint16_t mix[] = {
    0x41f8, 0x4000, 0x43f8, 0x5000, 0x45f8, 0x6000, 0x3e3c, 0x00ff, 0x2018, 0xd280, 0x32c1,
    0x0c80, 0x0000, 0x1234, 0x6702, 0x5242, 0x162a, 0x0003, 0x0243, 0x00ff, 0xe54b, 0x9883,
    0x4a44, 0x6602, 0x4e71, 0x3a32, 0x3000, 0xdb6a, 0x0010, 0xbc45, 0x6202, 0x7c00, 0x6108,
    0x51cf, 0xffcc, 0x6000, 0xffb8, 0x48e7, 0xc080, 0x3002, 0x48c0, 0xd880, 0x4cdf, 0x0103,
    0x4e75};

constexpr uint32_t code_address = 0x1000;
std::vector<uint8_t> ram(1 << 20);

void set_up_machine() {
    for (int i = 0; i < 512; ++i) page_map[i] = nullptr;
    for (int p = 0; p < 16; ++p) {
        page_map[p] = &ram[size_t(p) << 16];
        page_map[page_map_read + p] = &ram[size_t(p) << 16];
    }
    for (size_t i = 0; i < ram.size(); ++i) ram[i] = uint8_t(i * 37 + (i >> 8));
    uint32_t a = code_address;
    for (uint16_t w : mix) {
        ram[a] = uint8_t(w >> 8);
        ram[a + 1] = uint8_t(w);
        a += 2;
    }
    m68k_interp_init();
    m68k_interp_select_cpu(m68k_cpu_68000);
    cpu = cpu_state{};
    cpu.s = 1;
    cpu.ipl = 7;
    cpu.a[7] = 0x80000;
    cpu.pc = code_address;
    pending_irq = 0;
    sync_to_interp();
}

// Steps one whole pass instruction by instruction: its cycles and instruction count.
void measure_pass(int64_t& cycles, int64_t& instructions) {
    cycles = instructions = 0;
    do {
        cycles += m68k_interp_run(1);
        ++instructions;
    } while (m68k_interp_read_reg(nullptr, m68k_reg_pc) != code_address);
}

void BM_InterpreterMix(benchmark::State& state) {
    set_up_machine();
    int64_t pass_cycles, pass_instructions;
    measure_pass(pass_cycles, pass_instructions);
    int64_t instructions = 0;
    for (auto _ : state) {
        // A budget of exactly one pass ends at the start of the next.
        int32_t used = m68k_interp_run(int32_t(pass_cycles));
        benchmark::DoNotOptimize(used);
        instructions += pass_instructions;
    }
    state.counters["Minstr/s"] =
        benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
    state.counters["instr/pass"] = double(pass_instructions);
}
// Five repetitions with their mean, median and spread: the machines this runs on change
// speed from one second to the next.
BENCHMARK(BM_InterpreterMix)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
