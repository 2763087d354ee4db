// Entry-point slot tables: one routine pointer per even address of the three code
// regions, so that the dispatcher finds the routine for a PC in constant time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/m68k/m68k.h"
#include "runtime/bus.h"
#include "runtime/exec.h"
#include "runtime/exec_internal.h"

uint32_t interp_only;
uint8_t* miss_bitmap;

namespace {

constexpr size_t program_slots = 0x80000;  // 0x000000-0x0FFFFF
constexpr size_t window_slots = 0x80000;   // 0x200000-0x2FFFFF
constexpr size_t system_slots = 0x10000;   // 128 KB from 0xC00000, repeated
constexpr uint32_t system_rom_end = 0xC20000;  // the slots stand for its first 128 KB

recompiled_routine* program_table;
recompiled_routine* window_table;
recompiled_routine* system_table;

recompiled_routine* slot_for(uint32_t address) {
    if (address <= 0x0FFFFF) return &program_table[address / 2];
    if (address >= 0x200000 && address <= 0x2FFFFE) return &window_table[(address - 0x200000) / 2];
    if (address >= 0xC00000 && address <= 0xCFFFFE) return &system_table[(address / 2) % system_slots];
    return nullptr;
}

// Allocates a zeroed table once; a second installation clears and reuses it.
template <typename T>
void allocate_zeroed(T*& table, size_t count, const char* what) {
    if (table) {
        std::memset(table, 0, count * sizeof(T));
        return;
    }
    table = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!table) {
        std::fprintf(stderr, "error: out of memory for the %s\n", what);
        std::exit(1);
    }
}

}  // namespace

void install_entry_points(const entry_point* table, uint64_t count, uint32_t only_interp) {
    allocate_zeroed(program_table, program_slots, "entry-point tables");
    allocate_zeroed(window_table, window_slots, "entry-point tables");
    allocate_zeroed(system_table, system_slots, "entry-point tables");
    allocate_zeroed(miss_bitmap, miss_bitmap_bytes, "miss bitmap");
    interp_only = only_interp;
    for (uint64_t i = 0; i < count; i++) {
        recompiled_routine* slot = slot_for(table[i].address & 0xFFFFFE);
        if (slot) *slot = table[i].routine;
    }
    m68k_interp_init();
    m68k_interp_select_cpu(1);
}

// The bank rule: routines of the banked window were made from its first bank. The
// bank register swaps the whole megabyte at once, so while another bank is selected
// every window PC is refused, not only those of its first 128 KB: a routine never
// runs over bytes it was not made from. The mixed-mode burst stops by this same
// lookup, so both follow one rule.
recompiled_routine lookup_routine(uint32_t pc) {
    if (pc & 0xFF000001) return nullptr;
    if (pc <= 0x0FFFFF) return program_table[pc / 2];
    if (pc >= 0x200000 && pc <= 0x2FFFFF) {
        if (rom_bank_offset != 0) return nullptr;
        return window_table[(pc - 0x200000) / 2];
    }
    if (pc >= 0xC00000 && pc < system_rom_end) return system_table[(pc / 2) % system_slots];
    return nullptr;
}
