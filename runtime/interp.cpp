// The interpreter hand-over and the thirteen memory functions of the interpreter.
#include "runtime/interp.h"

#include "runtime/bus.h"
#include "runtime/cpu.h"

uint32_t interp_holds_state;

namespace {

const interp_replay_hooks* replay;

inline uint32_t page_read8(uint32_t address) {
    address &= 0xFFFFFF;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    return page ? page[address & 0xFFFF] : bus_read8(address);
}

inline uint32_t page_read16(uint32_t address) {
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (!page) return bus_read16(address);
    const uint8_t* p = page + (address & 0xFFFF);
    return uint32_t(p[0]) << 8 | p[1];
}

inline void page_write8(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    uint8_t* page = page_map[address >> 16];
    if (page) page[address & 0xFFFF] = uint8_t(value);
    else bus_write8(address, value & 0xFF);
}

inline void page_write16(uint32_t address, uint32_t value) {
    address &= 0xFFFFFE;
    uint8_t* page = page_map[address >> 16];
    if (!page) {
        bus_write16(address, value & 0xFFFF);
        return;
    }
    uint8_t* p = page + (address & 0xFFFF);
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

inline uint32_t data_read8(uint32_t address) {
    if (replay) return replay->read(address & 0xFFFFFF, 1);
    return page_read8(address);
}

inline uint32_t data_read16(uint32_t address) {
    if (replay) return replay->read(address & 0xFFFFFE, 2);
    return page_read16(address);
}

inline uint32_t data_read32(uint32_t address) {
    uint32_t high = data_read16(address);
    return high << 16 | data_read16(address + 2);
}

inline void data_write16(uint32_t address, uint32_t value) {
    if (replay) replay->write(address & 0xFFFFFE, 2, value & 0xFFFF);
    else page_write16(address, value);
}

inline uint32_t fetch_word(uint32_t address) {
    if (replay) return bus_peek16(address & 0xFFFFFE);
    return page_read16(address);
}

}  // namespace

uint32_t interp_read8(uint32_t address) { return data_read8(address); }
uint32_t interp_read16(uint32_t address) { return data_read16(address); }
uint32_t interp_read32(uint32_t address) { return data_read32(address); }

void interp_write8(uint32_t address, uint32_t value) {
    if (replay) replay->write(address & 0xFFFFFF, 1, value & 0xFF);
    else page_write8(address, value);
}

void interp_write16(uint32_t address, uint32_t value) { data_write16(address, value); }

void interp_write32(uint32_t address, uint32_t value) {
    data_write16(address, value >> 16);
    data_write16(address + 2, value);
}

uint32_t interp_fetch16(uint32_t address) { return fetch_word(address); }

uint32_t interp_fetch32(uint32_t address) {
    uint32_t high = fetch_word(address);
    return high << 16 | fetch_word(address + 2);
}

uint32_t interp_read_pc8(uint32_t address) { return data_read8(address); }
uint32_t interp_read_pc16(uint32_t address) { return data_read16(address); }
uint32_t interp_read_pc32(uint32_t address) { return data_read32(address); }

uint32_t interp_read_dasm16(uint32_t address) { return page_read16(address); }

uint32_t interp_read_dasm32(uint32_t address) {
    uint32_t high = page_read16(address);
    return high << 16 | page_read16(address + 2);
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
