// The program's entry point: runs the game's layout with the recompiled entry table.
#include <cstdint>

#include "runtime/driver.h"

extern const entry_point entry_table[];
extern const uint64_t entry_table_count;

int main(int argc, char** argv) {
    return runtime_main(argc, argv, game_layout, entry_table, entry_table_count);
}
