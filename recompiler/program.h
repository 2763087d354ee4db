// From seed addresses to routines: code discovery by recursive descent over the code
// regions, grouping of the code into routines, and the entry points each accepts.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recompiler/decode.h"
#include "recompiler/routine.h"

// The three regions that hold 68000 code with routines.
int code_region(uint32_t address);  // 0 program ROM, 1 banked window, 2 system ROM, -1 none
// True when the target of a transfer is known when the routine is made: branches, and
// jumps and calls to an absolute or PC-relative address.
bool has_constant_target(const instruction& in);

struct program {
    std::map<uint32_t, instruction> code;  // every instruction decoded, by address
    std::vector<routine> routines;         // ordered by their lowest entry point
};

struct grouping_limits {
    size_t max_instructions = 2000;  // a routine larger than this is cut into pieces
};

// Decodes everything reachable from the seeds and groups it into routines.
program build_program(const code_memory& memory, const std::set<uint32_t>& seeds,
                      const grouping_limits& limits = grouping_limits());

// The address that execution reaches after the instruction when it goes on in order.
inline uint32_t next_address(const instruction& in) { return in.address + in.length; }
