// The hand-over between the execution core and the 68000 interpreter.
#pragma once

#include <cstdint>

void sync_to_interp();
void sync_from_interp();
// Tells the interpreter, while it holds the CPU, the interrupt level now pending.
void refresh_interp_irq();
// Makes the dispatch in progress return no later than the given cycle.
void lower_cycle_deadline(int64_t cycle);
