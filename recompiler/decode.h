// Decoding 68000 code for the recompiler: the shared decoder classifies the opcode
// word, and the words after it are read here from the code being translated.
#pragma once

#include <cstdint>

#include "recompiler/instruction.h"

// The 68000 code as the recompiler sees it. read16 gives false for an address that
// holds no code image (the decoder then stops there).
class code_memory {
public:
    virtual ~code_memory() = default;
    virtual bool read16(uint32_t address, uint16_t& word) const = 0;
};

// Decodes the instruction at an even address. False when its words run past the code.
bool decode_instruction(const code_memory& memory, uint32_t address, instruction& out);
