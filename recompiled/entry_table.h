// The index of the recompiled code: one record per 68000 address at which a
// recompiled routine can be entered, sorted by ascending address, and the
// fingerprints of the ROM images the routines were made from.
//
// The recompiler writes the definitions (recompiled/entry_table.cpp in the build
// folder); the execution core installs the records into its slot tables and the
// driver checks the fingerprints against the ROM set it loaded before it does.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the 68000 code from the entry point in cpu.pc and stores the next PC there.
using recompiled_routine = void (*)();

struct entry_point {
    uint32_t address;            // even, within 24 bits
    recompiled_routine routine;  // the routine that accepts address
};

extern const entry_point entry_table[];
extern const size_t entry_table_count;

// Which image a set of routines was made from. Routines are valid only for the very
// bytes they were translated from: a source whose CRC-32 differs from the one loaded
// at run time must keep its routines out of the slot tables.
struct rom_fingerprint {
    uint32_t present;  // 1 when the recompiler had this image, 0 when it had none
    uint32_t crc32;    // CRC-32 (IEEE, reflected, as zlib computes it) of the image
};

// The program ROM image as the layout's load records build it (its whole size);
// its routines cover the fixed ROM 0x000000-0x0FFFFF and the window 0x200000-0x2FFFFF.
extern const rom_fingerprint entry_table_program_rom;
// The first 128 KB of the system program ROM, byte-swapped as loaded; its routines
// cover the system region from 0xC00000.
extern const rom_fingerprint entry_table_system_rom;
