// The program's entry point: runs the game's layout with the recompiled entry table.
#include "recompiled/entry_table.h"
#include "runtime/driver.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, game_layout, entry_table, entry_table_count);
}
