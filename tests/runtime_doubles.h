// Recording stand-ins for the subsystems that the bus, the I/O unit and the driver
// call, so that their calls and order can be checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace doubles {

// Every call as "name args", in order; run_until and the renders carry the cycle.
extern std::vector<std::string> calls;
extern uint16_t video_regs[8];
extern uint16_t palette[4096];
extern uint32_t sound_reply;
extern int quit_at_frame;    // host_frame returns 0 on this call (0-based), -1 never
extern int host_open_result;
extern int wav_open_result;
extern int png_write_result;
extern uint64_t audio_count;  // what sound_fetch_audio reports

void reset();
// The calls whose text starts with prefix.
std::vector<std::string> calls_starting(const std::string& prefix);

}  // namespace doubles
