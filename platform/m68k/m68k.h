// Our own plain-68000 interpreter: 24-bit addresses, no address errors, no trace.
//
// The interpreter keeps its own copy of the CPU state; the execution core hands the state
// over and takes it back through the register operations. It reaches memory only through
// the thirteen interp_* functions declared at the end of this header, which the program
// that links the interpreter defines (runtime/interp.cpp for the game, a flat test memory
// for the test runners). It calls them directly, with addresses already reduced to 24 bits
// (bit 0 as the instruction produced it: the memory functions decide what an odd word
// address means).
//
// Access order: a long is two word accesses, the high word first, except MOVE.L and
// MOVEM.L to a pre-decremented address, which write each long's low word (at the address
// + 2) first. An exception writes the PC (high, then low word) and then the SR, and reads
// its vector after that; an interrupt reads its vector first and then writes the frame.
#pragma once

#include <cstdint>

// Register numbers of m68k_interp_write_reg and m68k_interp_read_reg.
enum m68k_interp_reg {
    m68k_reg_d0 = 0,    // 0-7: D0-D7
    m68k_reg_a0 = 8,    // 8-15: A0-A7, 15 the active stack pointer
    m68k_reg_a7 = 15,
    m68k_reg_pc = 16,
    m68k_reg_sr = 17,
    m68k_reg_usp = 19,  // the user stack pointer (the stored one while S is 1)
    m68k_reg_isp = 20,  // the supervisor stack pointer (the stored one while S is 0)
};

constexpr unsigned m68k_cpu_68000 = 1;

// Builds the handler table from the decoder on first use; does not reset the CPU.
void m68k_interp_init();
// Only the plain 68000 (type 1) exists.
void m68k_interp_select_cpu(unsigned cpu_type);
// Writing SR takes T, S, the mask and the flags without exchanging the stack pointers and
// without looking at interrupts: write SR first, then the stack pointers.
void m68k_interp_write_reg(int reg, uint32_t value);
uint32_t m68k_interp_read_reg(void* context, int reg);
// Runs instructions until `budget` cycles are used (at least one instruction; an interrupt
// above the mask is taken first). Returns the cycles used, which can exceed the budget by
// the last instruction. A stopped CPU with nothing to wake it uses the whole budget.
int32_t m68k_interp_run(int32_t budget);
// Makes a running m68k_interp_run return after the current instruction.
void m68k_interp_end_slice();
// The interrupt input level 0-7. A level above the mask (or 7) is taken through its
// autovector at the start of a run or after an instruction, and the level then drops to
// 0: a level given once is taken once.
void m68k_interp_set_irq_level(int level);
// Writes the text of the instruction at `pc` into `buffer` (at least 100 bytes), in
// Motorola syntax, reading memory only through interp_read_dasm16/32. Returns the length
// of the instruction in bytes.
unsigned m68k_interp_disassemble(char* buffer, uint32_t pc, unsigned cpu_type);

// The same disassembler for 68000 code that is not in the interpreter's memory (the
// instructions the recompiler decoded): it reads the instruction only through `read`, which
// gets `context`, an even address and a size of 2 or 4 bytes, and returns the big-endian
// word or long there. m68k_interp_disassemble is this over interp_read_dasm16/32.
// The text is plain: mnemonics, register names, digits and punctuation, no line break.
using m68k_code_read = uint32_t (*)(const void* context, uint32_t address, unsigned size);
unsigned m68k_disassemble(char* buffer, uint32_t pc, m68k_code_read read, const void* context);

// The stopped word: bit 0 stopped by STOP, bit 1 halted.
int m68k_is_stopped();
void m68k_clear_stopped();
void m68k_set_stopped();

// Memory functions the interpreter calls; the program that links it defines them.
uint32_t interp_read8(uint32_t address);
uint32_t interp_read16(uint32_t address);
uint32_t interp_read32(uint32_t address);
void interp_write8(uint32_t address, uint32_t value);
void interp_write16(uint32_t address, uint32_t value);
void interp_write32(uint32_t address, uint32_t value);
uint32_t interp_fetch16(uint32_t address);
uint32_t interp_fetch32(uint32_t address);
uint32_t interp_read_pc8(uint32_t address);
uint32_t interp_read_pc16(uint32_t address);
uint32_t interp_read_pc32(uint32_t address);
uint32_t interp_read_dasm16(uint32_t address);
uint32_t interp_read_dasm32(uint32_t address);
