// Random 68000 programs, recompiled by the build, run on the machine's own bus by the
// dispatcher with verification on: every native block is replayed in the interpreter
// and compared, registers, flags and every bus access. The programs are chained, one
// jumping to the next, and keep their addresses in ROM and work RAM.
//
//   recompiler-verify IMAGE
// prints the verifier's totals and a last line "N passed, M failed" (blocks).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "recompiled/entry_table.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/exec.h"

extern const entry_point verify_entry_table[];
extern const size_t verify_entry_table_count;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: recompiler-verify IMAGE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (program.empty() || program.size() > 0x100000) return 2;
    program.resize(0x100000);
    // The system ROM shows the same vectors in the vector page.
    std::vector<uint8_t> system(0x20000);
    std::memcpy(system.data(), program.data(), 0x400);

    bus_init(bus_config{program.data(), program.size(), system.data(), 1});
    bus_reset();  // the vector page in page 0, as at power-on
    install_entry_points(verify_entry_table, verify_entry_table_count, 0);
    set_verify(1);

    std::mt19937 rng(20261218);
    cycle_count = 0;
    for (int round = 0; round < 12; ++round) {
        pending_irq = 0;
        cpu_reset();
        for (int i = 0; i < 8; ++i) cpu.d[i] = uint32_t(rng());
        watchdog_deadline = INT64_MAX;
        run_until(cycle_count + 1500000);
    }
    std::printf("[verify] %llu blocks checked, %llu mismatches\n", (unsigned long long)verified_blocks,
                (unsigned long long)mismatch_count);
    const bool enough = verified_blocks >= 10000;
    if (!enough) std::printf("too few blocks\n");
    std::printf("%llu passed, %llu failed\n", (unsigned long long)(verified_blocks - mismatch_count),
                (unsigned long long)(mismatch_count + (enough ? 0 : 1)));
    return mismatch_count == 0 && enough ? 0 : 1;
}
