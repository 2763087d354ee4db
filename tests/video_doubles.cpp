/*
 * Holds the clocks and pending_irq the video code uses, logs each lower_cycle_deadline argument
 * and refresh_interp_irq call, and reset_video_doubles zeroes them.
 */
#include "tests/video_doubles.h"

#include "runtime/cpu.h"
#include "runtime/interp.h"

int64_t cycle_count;
int64_t frame_start_cycle;
uint8_t pending_irq;

std::vector<int64_t> deadline_calls;
int refresh_calls;

void lower_cycle_deadline(int64_t cycle) { deadline_calls.push_back(cycle); }
void refresh_interp_irq() { ++refresh_calls; }

void reset_video_doubles() {
    cycle_count = 0;
    frame_start_cycle = 0;
    pending_irq = 0;
    deadline_calls.clear();
    refresh_calls = 0;
}
