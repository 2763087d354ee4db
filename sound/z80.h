// The Z80 interpreter of the sound CPU.
//
// The interpreter owns no memory and no ports: it reaches both only through the four
// callbacks of the record, which the owner installs after every z80_reset. The owner runs
// it one instruction at a time with z80_step and reads `cycles` and `pc` back.
#pragma once

#include <cstdint>

struct z80_state;

// Memory: every opcode, operand and data access. `user` is the record's `user`, unchanged.
using z80_read_mem_fn = uint8_t (*)(void* user, uint16_t address);
using z80_write_mem_fn = void (*)(void* user, uint16_t address, uint8_t value);
// Ports: the low 8 bits of the port address (n for IN A,(n) and OUT (n),A, else C).
using z80_read_port_fn = uint8_t (*)(z80_state& state, uint8_t port);
using z80_write_port_fn = void (*)(z80_state& state, uint8_t port, uint8_t value);

// The main flags as single bits (y is flag bit 5, x flag bit 3). The packed F byte of
// PUSH AF, POP AF and EX AF,AF' is S Z Y H X P/V N C from bit 7 down to bit 0.
struct z80_flags {
    uint8_t s : 1, z : 1, y : 1, h : 1, x : 1, pv : 1, n : 1, c : 1;
};

// The alternate register set; `f` is the packed F byte.
struct z80_alt_regs {
    uint8_t a, b, c, d, e, h, l, f;
};

struct z80_int_state {
    uint8_t iff1 : 1, iff2 : 1, halted : 1, irq_pending : 1, nmi_pending : 1;
};

struct z80_state {
    z80_read_mem_fn read_mem;
    z80_write_mem_fn write_mem;
    z80_read_port_fn read_port;
    z80_write_port_fn write_port;
    void* user;
    uint64_t cycles;      // T-states since the last reset, interrupt acceptance included
    uint16_t pc, sp, ix, iy;
    uint16_t wz;          // internal address latch; bits 13 and 11 show in BIT n,(HL)
    uint8_t a, b, c, d, e, h, l;
    z80_alt_regs alt;
    uint8_t i;
    uint8_t r;            // low 7 bits count opcode fetches; bit 7 only LD R,A sets
    z80_flags f;
    uint8_t ei_delay;     // 1 after EI until the end of that step
    uint8_t im;           // interrupt mode 0, 1 or 2
    uint8_t irq_data;     // data bus byte at a maskable acknowledge (mode 0 opcode, mode 2 vector low)
    z80_int_state int_state;
};

// Reset state; also clears the callbacks, `user` and `cycles`.
void z80_reset(z80_state& state);
// Executes one instruction, then possibly accepts one pending interrupt.
void z80_step(z80_state& state);
// Requests a non-maskable interrupt.
void z80_nmi(z80_state& state);
// While the CPU waits in HALT with no interrupt it would take (z80_halted_idle true),
// each z80_step only counts 4 T-states and one refresh; z80_idle_steps makes n such
// steps at once, exactly as n calls of z80_step would.
bool z80_halted_idle(const z80_state& state);
void z80_idle_steps(z80_state& state, uint64_t n);

// The main flags as the packed F byte, and back.
uint8_t z80_get_f(const z80_state& state);
void z80_set_f(z80_state& state, uint8_t f);
