// Placeholder interpreter hand-over until the real one is in the tree.
#include "runtime/interp.h"

void sync_to_interp() {}
void sync_from_interp() {}
void refresh_interp_irq() {}
void lower_cycle_deadline(int64_t) {}
