// Placeholder interpreter hand-over until the real one is in the tree: the state is not
// handed over, and the interpreter's memory functions reach memory through the page map
// and the slow paths, without the replay of verification.
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/interp.h"

// The hand-over and interrupt hooks do nothing here.
void sync_to_interp() {}
void sync_from_interp() {}
void refresh_interp_irq() {}
void lower_cycle_deadline(int64_t) {}

uint32_t interp_read8(uint32_t address) {
    address &= 0xFFFFFF;
    // The read half of the page map starts at index page_map_read, with one entry per 64 KB page.
    // A null entry sends the access to the bus slow path.
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    return page ? page[address & 0xFFFF] : bus_read8(address);
}
uint32_t interp_read16(uint32_t address) {
    // A word address is forced even and assembled high byte first. For example, address 0x012345
    // reads bytes 0x012344 and 0x012345.
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (!page) return bus_read16(address);
    return uint32_t(page[address & 0xFFFF]) << 8 | page[(address & 0xFFFF) + 1];
}
uint32_t interp_read32(uint32_t address) {
    uint32_t high = interp_read16(address);
    // Each half looks up its own page, so a long word that crosses a 64 KB boundary is read from
    // both pages.
    return high << 16 | interp_read16(address + 2);
}
void interp_write8(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    // Writes index the page map from zero, which is a separate half from the read entries.
    uint8_t* page = page_map[address >> 16];
    if (page) page[address & 0xFFFF] = uint8_t(value);
    else bus_write8(address, value & 0xFF);
}
void interp_write16(uint32_t address, uint32_t value) {
    address &= 0xFFFFFE;
    uint8_t* page = page_map[address >> 16];
    if (!page) return bus_write16(address, value & 0xFFFF);
    page[address & 0xFFFF] = uint8_t(value >> 8);
    page[(address & 0xFFFF) + 1] = uint8_t(value);
}
void interp_write32(uint32_t address, uint32_t value) {
    interp_write16(address, value >> 16);
    interp_write16(address + 2, value & 0xFFFF);
}
// The fetch, PC-relative and disassembler reads all go through the same plain reads.
uint32_t interp_fetch16(uint32_t address) { return interp_read16(address); }
uint32_t interp_fetch32(uint32_t address) { return interp_read32(address); }
uint32_t interp_read_pc8(uint32_t address) { return interp_read8(address); }
uint32_t interp_read_pc16(uint32_t address) { return interp_read16(address); }
uint32_t interp_read_pc32(uint32_t address) { return interp_read32(address); }
uint32_t interp_read_dasm16(uint32_t address) { return interp_read16(address); }
uint32_t interp_read_dasm32(uint32_t address) { return interp_read32(address); }
