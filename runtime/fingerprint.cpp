// Keeps recompiled routines away from code they were not made from: each source
// image of the entry table carries a CRC-32, compared with the image loaded now.
#include <cstdio>
#include <cstdlib>

#include "runtime/crc32.h"
#include "runtime/exec.h"

namespace {
constexpr size_t system_rom_used = 0x20000;  // the part of the system ROM that is mapped
entry_point* kept_entries;                   // the matching records, held for the run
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
    std::free(kept_entries);
    auto* kept = static_cast<entry_point*>(std::malloc(sizeof(entry_point) * (entry_table_count + 1)));
    kept_entries = kept;
    size_t n = 0;
    for (size_t i = 0; kept && i < entry_table_count; i++) {
        bool system = entry_table[i].address >= 0xC00000;
        if (system ? system_ok : program_ok) kept[n++] = entry_table[i];
    }
    *count = n;
    return kept;
}
