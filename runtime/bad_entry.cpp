// The guard of every recompiled routine: entered at a PC it does not contain, the
// program cannot go on, so it says where and ends at once.
#include <cstdio>
#include <cstdlib>

#include "runtime/exec.h"

void bad_entry(uint32_t pc) {
    std::fprintf(stderr, "fatal: recompiled routine entered at $%06X, which it does not contain\n", pc);
    std::abort();
}
