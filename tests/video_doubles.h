// Stand-ins for what the video calls outside its own library: the shared clocks and
// pending_irq, and the interpreter's two notification calls, which record their calls.
#pragma once

#include <cstdint>
#include <vector>

extern std::vector<int64_t> deadline_calls;  // arguments of lower_cycle_deadline
extern int refresh_calls;                     // calls of refresh_interp_irq

void reset_video_doubles();
