// The ROM set's code as the 68000 sees it at power-on: the program ROM's first
// megabyte at 0x000000, its first bank in the window at 0x200000, and the system
// ROM's 128 KB at 0xC00000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recompiler/decode.h"

class rom_code : public code_memory {
public:
    // Loads the program ROM by the game's layout and the system ROM by name; false
    // (with the loader's messages) when either is missing.
    bool load(const std::string& rom_dir, const std::string& bios_name);
    // Uses images already in memory (the program ROM image and 128 KB of system ROM).
    void assign(std::vector<uint8_t> program_rom, std::vector<uint8_t> system_rom);
    bool loaded() const { return !program_.empty() || !system_.empty(); }
    bool read16(uint32_t address, uint16_t& word) const override;
    uint32_t program_crc() const;
    uint32_t system_crc() const;

private:
    std::vector<uint8_t> program_;
    std::vector<uint8_t> system_;
    const uint8_t* byte_at(uint32_t address) const;
};
