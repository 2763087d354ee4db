// Placeholder entry table until the recompiled routines are in the tree: no routines,
// so the run is interpreter-only.
#include "runtime/exec.h"

extern const entry_point entry_table[1] = {{0, nullptr}};
extern const uint64_t entry_table_count = 0;
