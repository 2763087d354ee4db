// Native against interpreted: runs one 68000 subroutine of the ROM set the build
// recompiled (by default the demo's plasma, its CPU-heavy section: two MULS and a
// DIVS per cell) to its return, first through the recompiled routines and then in the
// interpreter, and prints both rates and their ratio.
//
// The two sides take turns over five rounds, each from the same memory, and each keeps
// its fastest round: the machines this runs on change speed from one second to the
// next, and alternating rounds give both sides the same chances.
//
//   recompiler-bench ROM_DIR [ENTRY [ARGUMENT [CALLS]]]
//
// Memory is flat and fully mapped through the runtime's page_map, as ROM and work RAM are
// in the machine, and both sides reach it through the runtime's own memory functions, as
// they do in tessmark. The native side runs blocks the way the dispatcher does, with a
// deadline at every line (768 cycles), and hands PCs without a routine to the interpreter.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/m68k/m68k.h"
#include "recompiled/entry_table.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/interp.h"
#include "runtime/romload.h"

namespace {

std::vector<uint8_t> memory(0x1000000);
constexpr uint32_t stack_top = 0x10F000;
constexpr uint32_t return_address = 0x10FF00;  // holds a STOP, where the call ends
constexpr int64_t cycles_per_line = 768;

void put_word(uint32_t a, uint32_t v) {
    a &= 0xFFFFFE;
    memory[a] = uint8_t(v >> 8);
    memory[a + 1] = uint8_t(v);
}

// The routine for a PC, by the entry table (a direct table over the code regions).
std::vector<recompiled_routine> slots(0x800000);
recompiled_routine lookup(uint32_t pc) {
    if ((pc & 1) || (pc & 0xFF000000)) return nullptr;
    return slots[pc >> 1];
}

// Sets up a C call: the argument and the return address on the stack.
void prepare_call(uint32_t entry, uint32_t argument) {
    cpu = cpu_state{};
    cpu.s = 1;
    cpu.ipl = 7;
    cpu.a[7] = stack_top - 8;
    put_word(stack_top - 8, return_address >> 16);
    put_word(stack_top - 6, return_address & 0xFFFF);
    put_word(stack_top - 4, argument >> 16);
    put_word(stack_top - 2, argument & 0xFFFF);
    cpu.pc = entry;
}

struct run_result {
    double seconds;
    uint64_t instructions;
    uint64_t native_instructions;
};

run_result run_native(uint32_t entry, uint32_t argument, int calls) {
    uint64_t interpreted = 0;
    const uint64_t first = instruction_count;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < calls; ++k) {
        prepare_call(entry, argument + uint32_t(k));
        while (cpu.pc != return_address) {
            cycle_deadline = (cycle_count / cycles_per_line + 1) * cycles_per_line;
            if (recompiled_routine routine = lookup(cpu.pc)) {
                routine();
            } else {
                sync_to_interp();
                cycle_count += m68k_interp_run(1);
                ++interpreted;
                sync_from_interp();
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t native = instruction_count - first;
    return {seconds, native + interpreted, native};
}

// The same calls in the interpreter alone, in slices as the interpreter-only mode runs
// them: each ends at the same line deadlines as the native blocks.
double run_interpreted(uint32_t entry, uint32_t argument, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < calls; ++k) {
        prepare_call(entry, argument + uint32_t(k));
        sync_to_interp();
        while (!m68k_is_stopped()) {  // the return address holds a STOP
            const int64_t deadline = (cycle_count / cycles_per_line + 1) * cycles_per_line;
            cycle_count += m68k_interp_run(int(deadline - cycle_count));
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: recompiler-bench ROM_DIR [ENTRY [ARGUMENT [CALLS]]]\n", stderr);
        return 2;
    }
    const uint32_t entry = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 16)) : 0x200012;
    const uint32_t argument = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 0)) : 0;
    const int calls = argc > 4 ? std::atoi(argv[4]) : 2000;

    uint8_t* program = load_program_rom(argv[1], game_layout);
    uint64_t system_size = 0;
    uint8_t* system = load_rom_file(argv[1], "kr-a2.sp1", &system_size);
    if (!program || !system || system_size < 0x20000) return 2;
    swap_byte_pairs(system, 0x20000);
    const uint32_t size = game_layout.program_rom_size;
    std::memcpy(memory.data(), program, std::min<uint32_t>(size, 0x100000));
    for (uint32_t a = 0; a < 0x100000; ++a)
        memory[0x200000 + a] = size > 0x100000 ? program[0x100000 + a % (size - 0x100000)] : program[a % size];
    std::memcpy(memory.data() + 0xC00000, system, 0x20000);
    put_word(return_address, 0x4E72);  // STOP #$2700
    put_word(return_address + 2, 0x2700);
    for (int page = 0; page < 256; ++page) {
        page_map[page] = memory.data() + page * 0x10000;
        page_map[page_map_read + page] = memory.data() + page * 0x10000;
    }
    for (size_t i = 0; i < entry_table_count; ++i) slots[entry_table[i].address >> 1] = entry_table[i].routine;
    if (!lookup(entry)) {
        std::printf("recompiler-bench: no recompiled routine at $%06X in this build\n", entry);
        return 0;
    }
    m68k_interp_init();
    m68k_interp_select_cpu(m68k_cpu_68000);

    constexpr int rounds = 5;
    const std::vector<uint8_t> pristine = memory;
    run_result native{};
    double interpreted = 0;
    for (int round = 0; round < rounds; ++round) {
        memory = pristine;
        const run_result n = run_native(entry, argument, calls);
        if (round == 0 || n.seconds < native.seconds) native = n;
        memory = pristine;
        const double i = run_interpreted(entry, argument, calls);
        if (round == 0 || i < interpreted) interpreted = i;
    }
    const double instructions = double(native.instructions);
    std::printf("native:      %d calls of $%06X, %llu instructions (%.1f%% in routines) in %.3f s, "
                "%.1f million a second\n",
                calls, entry, (unsigned long long)native.instructions,
                100.0 * double(native.native_instructions) / instructions, native.seconds,
                instructions / native.seconds / 1e6);
    std::printf("interpreted: the same calls in %.3f s, %.1f million a second\n", interpreted,
                instructions / interpreted / 1e6);
    std::printf("native is %.1f times as fast as the interpreter (the fastest of %d rounds each)\n",
                interpreted / native.seconds, rounds);
    return 0;
}
