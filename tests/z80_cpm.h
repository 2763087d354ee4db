// The little of CP/M that the Z80 instruction exercisers use, around one z80_state.
//
// 64 KB of RAM with the program at 0x0100 and JP 0xF000 at 0x0005, so the program's
// stack starts at 0xF000. A call to 0x0005 is the BDOS: function 2 prints the character
// in E, function 9 the bytes from DE up to the first '$'. Reaching 0x0000 (the warm boot)
// ends the program.
#pragma once

#include "sound/z80.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

struct cpm_machine {
    uint8_t memory[65536];
    z80_state cpu;
    std::string output;
    bool echo = false;  // also write the output to standard output as it comes
};

inline uint8_t cpm_read(void* user, uint16_t address) { return static_cast<cpm_machine*>(user)->memory[address]; }

inline void cpm_write(void* user, uint16_t address, uint8_t value) {
    static_cast<cpm_machine*>(user)->memory[address] = value;
}

inline uint8_t cpm_port_read(z80_state&, uint8_t) { return 0xFF; }
inline void cpm_port_write(z80_state&, uint8_t, uint8_t) {}

constexpr uint16_t cpm_load_address = 0x0100;
constexpr uint16_t cpm_bdos = 0x0005;
constexpr uint16_t cpm_stack_top = 0xF000;

// Loads a .com image; false when it does not fit below the stack.
inline bool cpm_load(cpm_machine& m, const uint8_t* program, size_t size) {
    if (size > cpm_stack_top - cpm_load_address) return false;
    std::memset(m.memory, 0, sizeof m.memory);
    std::memcpy(m.memory + cpm_load_address, program, size);
    m.memory[cpm_bdos] = 0xC3;  // JP 0xF000
    m.memory[cpm_bdos + 1] = cpm_stack_top & 0xFF;
    m.memory[cpm_bdos + 2] = cpm_stack_top >> 8;
    z80_reset(m.cpu);
    m.cpu.read_mem = cpm_read;
    m.cpu.write_mem = cpm_write;
    m.cpu.read_port = cpm_port_read;
    m.cpu.write_port = cpm_port_write;
    m.cpu.user = &m;
    m.cpu.pc = cpm_load_address;
    m.output.clear();
    return true;
}

inline void cpm_put(cpm_machine& m, char c) {
    m.output += c;
    if (m.echo) {
        std::fputc(c, stdout);
        if (c == '\n') std::fflush(stdout);
    }
}

// Performs the BDOS call at PC = 0x0005 and returns to the caller.
inline void cpm_bdos_call(cpm_machine& m) {
    z80_state& s = m.cpu;
    if (s.c == 2) {
        cpm_put(m, static_cast<char>(s.e));
    } else if (s.c == 9) {
        for (uint16_t a = static_cast<uint16_t>(s.d << 8 | s.e); m.memory[a] != '$'; a = static_cast<uint16_t>(a + 1))
            cpm_put(m, static_cast<char>(m.memory[a]));
    }
    s.pc = static_cast<uint16_t>(m.memory[static_cast<uint16_t>(s.sp + 1)] << 8 | m.memory[s.sp]);
    s.sp = static_cast<uint16_t>(s.sp + 2);
}

// Runs until the program ends or `cycle_limit` T-states have run; true when it ended.
inline bool cpm_run(cpm_machine& m, uint64_t cycle_limit) {
    z80_state& s = m.cpu;
    uint64_t stop = cycle_limit > UINT64_MAX - s.cycles ? UINT64_MAX : s.cycles + cycle_limit;
    while (s.cycles < stop) {
        if (s.pc == cpm_bdos) {
            cpm_bdos_call(m);
        } else if (s.pc == 0x0000) {
            return true;
        } else {
            z80_step(s);
        }
    }
    return s.pc == 0x0000;
}
