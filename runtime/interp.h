// The hand-over between the execution core and the 68000 interpreter, and the memory
// functions through which the interpreter reaches the 68000 address space.
//
// While the interpreter holds the CPU (interp_holds_state = 1) the live 68000 state is its
// own and `cpu` is stale until sync_from_interp. The thirteen interp_* memory functions
// (declared in platform/m68k/m68k.h) are defined in interp.cpp over page_map and the bus:
//
//   interp_read8/16/32, interp_read_pc8/16/32   data reads (a long: high word, then low)
//   interp_write8/16/32                         data writes (a long: high word, then low)
//   interp_fetch16/32                           opcode and extension words
//   interp_read_dasm16/32                       reads made by the disassembler
//
// A byte uses address & 0xFFFFFF, a word address & 0xFFFFFE; a non-null page_map slot
// serves the access from its page, a null slot sends it to bus_read8/16 or bus_write8/16.
#pragma once

#include <cstdint>

#include "platform/m68k/m68k.h"

extern uint32_t interp_holds_state;

// Copies `cpu` into the interpreter, with the stopped state and the pending level.
void sync_to_interp();
// Copies the interpreter's state back into `cpu`.
void sync_from_interp();
// Tells the interpreter, while it holds the CPU, the interrupt level now pending.
void refresh_interp_irq();
// Makes the dispatch in progress return no later than the given cycle; ends the
// interpreter's slice after its current instruction when it holds the CPU.
void lower_cycle_deadline(int64_t cycle);

// Replay mode, for the verifier. While a hook record is set, eleven of the memory
// functions (all but the two disassembly reads) stop reaching memory:
//   - every data read of a byte or a word, PC-relative reads included, calls
//     read(address, size) and returns its answer; a long read is two word calls, the high
//     word (at the address) first, and returns high << 16 | low;
//   - every data write calls write(address, size, value) and is not performed; a long write
//     is two word calls, the high word first;
//   - fetches read memory with bus_peek16 and call nothing.
// `address` is masked as the normal access would be (a byte & 0xFFFFFF, a word
// & 0xFFFFFE); `size` is 1 or 2; `value` is the byte or word written.
struct interp_replay_hooks {
    uint32_t (*read)(uint32_t address, int size);
    void (*write)(uint32_t address, int size, uint32_t value);
};
// Sets the hooks (replay mode on) or, with nullptr, returns to normal mode.
void interp_set_replay(const interp_replay_hooks* hooks);
