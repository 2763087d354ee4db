// A routine as the recompiler groups it: the instructions it translates, in address
// order, and the entry points it accepts; and the writer that renders it as C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recompiler/instruction.h"

struct routine {
    std::string name;                       // routine_XXXXXX after its lowest entry point
    std::vector<const instruction*> code;   // ascending addresses, no address twice
    std::vector<uint32_t> entries;          // ascending; each the address of one of code
};

// Flag bits used by the liveness analysis.
enum : uint8_t { flag_c = 1, flag_v = 2, flag_z = 4, flag_n = 8, flag_x = 16, all_flags = 31 };

// Renders one routine as a C++ function definition over the unit's support functions.
std::string render_routine(const routine& r);

// The support functions every unit carries ahead of its routines.
std::string render_unit_prologue();
