// The interpreter hand-over and the thirteen memory functions of the interpreter.
#include "runtime/interp.h"

#include "runtime/bus.h"
#include "runtime/cpu.h"

uint32_t interp_holds_state;

namespace {

const interp_replay_hooks* replay;

// Slow paths: an access to a page without a host pointer, or any access in replay mode.
// Kept out of line so that the handlers' fast paths stay short.
#define INTERP_SLOW_PATH [[gnu::noinline, gnu::cold]]

INTERP_SLOW_PATH uint32_t slow_read8(uint32_t address) {
    return replay ? replay->read(address, 1) : bus_read8(address);
}

// Word accesses arrive with bit 0 as the instruction made it: the bus drops it, while a
// replay records and compares it, so an odd word access shows as a disagreement.
INTERP_SLOW_PATH uint32_t slow_read16(uint32_t address) {
    return replay ? replay->read(address, 2) : bus_read16(address & 0xFFFFFE);
}

INTERP_SLOW_PATH void slow_write8(uint32_t address, uint32_t value) {
    if (replay) replay->write(address, 1, value);
    else bus_write8(address, value);
}

INTERP_SLOW_PATH void slow_write16(uint32_t address, uint32_t value) {
    if (replay) replay->write(address, 2, value);
    else bus_write16(address & 0xFFFFFE, value);
}

INTERP_SLOW_PATH uint32_t slow_fetch16(uint32_t address) {
    return replay ? bus_peek16(address) : bus_read16(address);
}

// Fast paths through page_map: a byte at address & 0xFFFFFF, a word at address & 0xFFFFFE
// (big-endian in the page).
[[gnu::always_inline]] inline uint32_t data_read8(uint32_t address) {
    address &= 0xFFFFFF;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (__builtin_expect(!page || replay, 0)) return slow_read8(address);
    return page[address & 0xFFFF];
}

[[gnu::always_inline]] inline uint32_t data_read16(uint32_t address) {
    address &= 0xFFFFFF;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (__builtin_expect(!page || replay, 0)) return slow_read16(address);
    const uint8_t* p = page + (address & 0xFFFE);
    return uint32_t(p[0]) << 8 | p[1];
}

// A long is two word accesses, the high word first. When both words lie in one mapped
// page the two reads or writes are made as one host access: plain memory cannot tell.
[[gnu::always_inline]] inline const uint8_t* long_read_page(uint32_t address) {
    address &= 0xFFFFFE;
    if ((address & 0xFFFF) > 0xFFFC || replay) return nullptr;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    return page ? page + (address & 0xFFFF) : nullptr;
}

[[gnu::always_inline]] inline uint32_t big_endian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

[[gnu::always_inline]] inline uint32_t data_read32(uint32_t address) {
    if (const uint8_t* p = long_read_page(address)) return big_endian32(p);
    uint32_t high = data_read16(address);
    return high << 16 | data_read16(address + 2);
}

[[gnu::always_inline]] inline void data_write8(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    uint8_t* page = page_map[address >> 16];
    if (__builtin_expect(!page || replay, 0)) slow_write8(address, value & 0xFF);
    else page[address & 0xFFFF] = uint8_t(value);
}

[[gnu::always_inline]] inline void data_write16(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    uint8_t* page = page_map[address >> 16];
    if (__builtin_expect(!page || replay, 0)) {
        slow_write16(address, value & 0xFFFF);
        return;
    }
    uint8_t* p = page + (address & 0xFFFE);
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

[[gnu::always_inline]] inline void data_write32(uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFE;
    uint8_t* page = page_map[a >> 16];
    if (__builtin_expect(page != nullptr && (a & 0xFFFF) <= 0xFFFC && !replay, 1)) {
        uint8_t* p = page + (a & 0xFFFF);
        p[0] = uint8_t(value >> 24);
        p[1] = uint8_t(value >> 16);
        p[2] = uint8_t(value >> 8);
        p[3] = uint8_t(value);
        return;
    }
    data_write16(address, value >> 16);
    data_write16(address + 2, value);
}

// A replay fetches as bus_peek16 does, which reads a mapped page as this does.
[[gnu::always_inline]] inline uint32_t fetch_word(uint32_t address) {
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (__builtin_expect(!page, 0)) return slow_fetch16(address);
    const uint8_t* p = page + (address & 0xFFFF);
    return uint32_t(p[0]) << 8 | p[1];
}

// The disassembler's reads: never in replay mode.
uint32_t plain_read16(uint32_t address) {
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (!page) return bus_read16(address);
    const uint8_t* p = page + (address & 0xFFFF);
    return uint32_t(p[0]) << 8 | p[1];
}

}  // namespace

// The interpreter calls these at every access. Built with link-time optimisation they are
// inlined into its handlers; the attribute asks for that across translation units, which
// GCC can only do at link time and warns about here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"

[[gnu::always_inline]] uint32_t interp_read8(uint32_t address) { return data_read8(address); }
[[gnu::always_inline]] uint32_t interp_read16(uint32_t address) { return data_read16(address); }
[[gnu::always_inline]] uint32_t interp_read32(uint32_t address) { return data_read32(address); }

[[gnu::always_inline]] void interp_write8(uint32_t address, uint32_t value) { data_write8(address, value); }

[[gnu::always_inline]] void interp_write16(uint32_t address, uint32_t value) { data_write16(address, value); }

[[gnu::always_inline]] void interp_write32(uint32_t address, uint32_t value) { data_write32(address, value); }

[[gnu::always_inline]] uint32_t interp_fetch16(uint32_t address) { return fetch_word(address); }

[[gnu::always_inline]] uint32_t interp_fetch32(uint32_t address) {
    if (const uint8_t* p = long_read_page(address)) return big_endian32(p);
    uint32_t high = fetch_word(address);
    return high << 16 | fetch_word(address + 2);
}

[[gnu::always_inline]] uint32_t interp_read_pc8(uint32_t address) { return data_read8(address); }
[[gnu::always_inline]] uint32_t interp_read_pc16(uint32_t address) { return data_read16(address); }
[[gnu::always_inline]] uint32_t interp_read_pc32(uint32_t address) { return data_read32(address); }

#pragma GCC diagnostic pop

uint32_t interp_read_dasm16(uint32_t address) { return plain_read16(address); }

uint32_t interp_read_dasm32(uint32_t address) {
    uint32_t high = plain_read16(address);
    return high << 16 | plain_read16(address + 2);
}

void interp_set_replay(const interp_replay_hooks* hooks) { replay = hooks; }

void sync_to_interp() {
    m68k_interp_write_reg(m68k_reg_sr, pack_sr());
    for (int i = 0; i < 8; ++i) m68k_interp_write_reg(m68k_reg_d0 + i, cpu.d[i]);
    for (int i = 0; i < 7; ++i) m68k_interp_write_reg(m68k_reg_a0 + i, cpu.a[i]);
    m68k_interp_write_reg(m68k_reg_a7, cpu.a[7]);
    if (cpu.s) m68k_interp_write_reg(m68k_reg_usp, cpu.other_sp);
    else m68k_interp_write_reg(m68k_reg_isp, cpu.other_sp);
    m68k_interp_write_reg(m68k_reg_pc, cpu.pc);
    if (cpu.stopped) m68k_set_stopped();
    else m68k_clear_stopped();
    interp_holds_state = 1;
    m68k_interp_set_irq_level(pending_irq_level());
}

void sync_from_interp() {
    interp_holds_state = 0;
    uint32_t sr = m68k_interp_read_reg(nullptr, m68k_reg_sr);
    cpu.x = (sr >> 4) & 1;
    cpu.n = (sr >> 3) & 1;
    cpu.z = (sr >> 2) & 1;
    cpu.v = (sr >> 1) & 1;
    cpu.c = sr & 1;
    cpu.s = (sr >> 13) & 1;
    cpu.t = (sr >> 15) & 1;
    cpu.ipl = (sr >> 8) & 7;
    for (int i = 0; i < 8; ++i) cpu.d[i] = m68k_interp_read_reg(nullptr, m68k_reg_d0 + i);
    for (int i = 0; i < 8; ++i) cpu.a[i] = m68k_interp_read_reg(nullptr, m68k_reg_a0 + i);
    cpu.other_sp = m68k_interp_read_reg(nullptr, cpu.s ? m68k_reg_usp : m68k_reg_isp);
    cpu.pc = m68k_interp_read_reg(nullptr, m68k_reg_pc);
    cpu.stopped = uint8_t(m68k_is_stopped());
}

void refresh_interp_irq() {
    if (interp_holds_state) m68k_interp_set_irq_level(pending_irq_level());
}

void lower_cycle_deadline(int64_t cycle) {
    if (cycle >= cycle_deadline) return;
    cycle_deadline = cycle;
    if (interp_holds_state) m68k_interp_end_slice();
}
