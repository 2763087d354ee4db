// Placeholder entry table until the recompiled routines are in the tree: no routines,
// so the run is interpreter-only.
#include "recompiled/entry_table.h"

extern const entry_point entry_table[1] = {{0, nullptr}};
extern const size_t entry_table_count = 0;
extern const rom_fingerprint entry_table_program_rom = {0, 0};
extern const rom_fingerprint entry_table_system_rom = {0, 0};
