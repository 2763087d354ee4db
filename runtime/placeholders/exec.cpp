// Placeholder execution core until the real one is in the tree: the clock jumps to
// each target, so headless runs go frame by frame without running 68000 code.
#include "runtime/cpu.h"
#include "runtime/exec.h"

void install_entry_points(const entry_point*, uint64_t, uint32_t) {}
void set_verify(uint32_t) {}
void run_until(int64_t target) {
    if (cycle_count < target) cycle_count = target;
}
void watchdog_kick() { watchdog_deadline = cycle_count + watchdog_period; }
void print_exec_stats() {}
int dump_misses(const char*) { return 0; }
