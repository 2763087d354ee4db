// Entry-point slot tables: one routine pointer per even address of the three code
// regions, so that the dispatcher finds the routine for a PC in constant time.
#include <cstdio>
#include <cstdlib>

#include "platform/m68k/m68k.h"
#include "runtime/bus.h"
#include "runtime/crc32.h"
#include "runtime/exec.h"
#include "runtime/exec_internal.h"

uint32_t interp_only;
uint8_t* miss_bitmap;

namespace {

constexpr size_t program_slots = 0x80000;  // 0x000000-0x0FFFFF
constexpr size_t window_slots = 0x80000;   // 0x200000-0x2FFFFF
constexpr size_t system_slots = 0x10000;   // 128 KB from 0xC00000, repeated
constexpr size_t system_rom_used = 0x20000;

recompiled_routine* program_table;
recompiled_routine* window_table;
recompiled_routine* system_table;

recompiled_routine* slot_for(uint32_t address) {
    if (address <= 0x0FFFFF) return &program_table[address / 2];
    if (address >= 0x200000 && address <= 0x2FFFFE) return &window_table[(address - 0x200000) / 2];
    if (address >= 0xC00000 && address <= 0xCFFFFE) return &system_table[(address / 2) % system_slots];
    return nullptr;
}

recompiled_routine* allocate_table(size_t slots) {
    auto* table = static_cast<recompiled_routine*>(std::calloc(slots, sizeof(recompiled_routine)));
    if (!table) {
        std::fprintf(stderr, "error: out of memory for the entry-point tables\n");
        std::exit(1);
    }
    return table;
}

}  // namespace

void install_entry_points(const entry_point* table, uint64_t count, uint32_t only_interp) {
    program_table = allocate_table(program_slots);
    window_table = allocate_table(window_slots);
    system_table = allocate_table(system_slots);
    miss_bitmap = static_cast<uint8_t*>(std::calloc(miss_bitmap_bytes, 1));
    if (!miss_bitmap) {
        std::fprintf(stderr, "error: out of memory for the miss bitmap\n");
        std::exit(1);
    }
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
    if (pc >= 0xC00000 && pc < 0xC00000 + system_rom_used) return system_table[(pc / 2) % system_slots];
    return nullptr;
}

const entry_point* usable_entry_points(const uint8_t* program_rom, size_t program_rom_size,
                                       const uint8_t* system_rom, size_t* count) {
    bool program_ok = entry_table_program_rom.present &&
                      crc32_of(program_rom, program_rom_size) == entry_table_program_rom.crc32;
    bool system_ok = entry_table_system_rom.present &&
                     crc32_of(system_rom, system_rom_used) == entry_table_system_rom.crc32;
    if (entry_table_count > 0 && entry_table_program_rom.present && !program_ok)
        std::fprintf(stderr, "warning: the recompiled routines were made from another program ROM; it runs in the interpreter\n");
    if (entry_table_count > 0 && entry_table_system_rom.present && !system_ok)
        std::fprintf(stderr, "warning: the recompiled routines were made from another system ROM; it runs in the interpreter\n");
    if (program_ok && system_ok) {
        *count = entry_table_count;
        return entry_table;
    }
    auto* kept = static_cast<entry_point*>(std::malloc(sizeof(entry_point) * (entry_table_count + 1)));
    size_t n = 0;
    for (size_t i = 0; kept && i < entry_table_count; i++) {
        bool system = entry_table[i].address >= 0xC00000;
        if (system ? system_ok : program_ok) kept[n++] = entry_table[i];
    }
    *count = n;
    return kept;
}
