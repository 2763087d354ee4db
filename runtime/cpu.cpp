// The 68000 register record, the shared clocks, and the operations that change the
// CPU's mode: reset, status-register writes, exceptions and the interrupt entry.
#include "runtime/cpu.h"

#include <cstring>

#include "runtime/bus.h"

cpu_state cpu;
int64_t cycle_count;
uint64_t instruction_count;
int64_t cycle_deadline;
uint8_t pending_irq;
int64_t watchdog_deadline;
int64_t frame_start_cycle;

namespace {

constexpr int64_t exception_cycles = 34;
constexpr int64_t interrupt_cycles = 44;

// Word accesses through the page map, or the slow path where a slot is empty.
uint32_t read_word(uint32_t address) {
    // Masked to 24 bits and to an even address, so an odd address reads the word that contains it.
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (!page) return bus_read16(address);
    return uint32_t(page[address & 0xFFFF]) << 8 | page[(address & 0xFFFF) + 1];
}

void write_word(uint32_t address, uint32_t value) {
    address &= 0xFFFFFE;
    uint8_t* page = page_map[address >> 16];
    if (!page) {
        bus_write16(address, value & 0xFFFF);
        return;
    }
    page[address & 0xFFFF] = uint8_t(value >> 8);
    page[(address & 0xFFFF) + 1] = uint8_t(value);
}

uint32_t read_long(uint32_t address) {
    uint32_t high = read_word(address);
    return high << 16 | read_word(address + 2);
}

// Stacks the six-byte frame: PC high word, PC low word, then the SR below them.
void push_frame(uint32_t pc, uint16_t sr) {
    // Afterwards A7 is six lower: SR at A7, PC high word at A7+2, low word at A7+4.
    cpu.a[7] -= 4;
    write_word(cpu.a[7], pc >> 16);
    write_word(cpu.a[7] + 2, pc & 0xFFFF);
    cpu.a[7] -= 2;
    write_word(cpu.a[7], sr);
}

void enter_supervisor() {
    // Already in supervisor mode, no swap, so the saved USP in other_sp is kept.
    if (cpu.s) return;
    cpu.s = 1;
    uint32_t user_sp = cpu.a[7];
    cpu.a[7] = cpu.other_sp;
    cpu.other_sp = user_sp;
}

}  // namespace

uint16_t pack_sr() {
    return uint16_t(cpu.t << 15 | cpu.s << 13 | cpu.ipl << 8 | cpu.x << 4 | cpu.n << 3 |
                    cpu.z << 2 | cpu.v << 1 | cpu.c);
}

int pending_irq_level() {
    if (pending_irq & 4) return 3;
    if (pending_irq & 2) return 2;
    if (pending_irq & 1) return 1;
    return 0;
}

void cpu_reset() {
    std::memset(&cpu, 0, sizeof cpu);
    cpu.s = 1;
    cpu.ipl = 7;
    // board_reset calls bus_reset before this, so these reads see the vector page, not the program
    // ROM's first bytes.
    cpu.a[7] = read_long(0x000000);
    cpu.pc = read_long(0x000004);
}

void set_sr(uint16_t value) {
    uint8_t s = (value >> 13) & 1;
    if (s != cpu.s) {
        cpu.s = s;
        uint32_t sp = cpu.a[7];
        cpu.a[7] = cpu.other_sp;
        cpu.other_sp = sp;
    }
    cpu.t = (value >> 15) & 1;
    cpu.ipl = (value >> 8) & 7;
    cpu.c = value & 1;
    cpu.x = (value >> 4) & 1;
    cpu.n = (value >> 3) & 1;
    cpu.z = (value >> 2) & 1;
    cpu.v = (value >> 1) & 1;
}

void take_exception(uint32_t vector, uint32_t pc) {
    // Packed before the switch, so the frame holds the mode the exception interrupted.
    uint16_t old = pack_sr();
    enter_supervisor();
    cpu.t = 0;
    push_frame(pc, old);
    uint32_t handler = read_long(vector * 4);
    cycle_count += exception_cycles;
    cpu.pc = handler;
}

void take_interrupt(int level) {
    cpu.stopped = 0;
    uint16_t old = pack_sr();
    // OR sets S and the AND clears T and the old mask before the level goes in: old 0x0004 at
    // level 3 gives 0x2304. set_sr swaps to the supervisor stack before push_frame writes to it.
    set_sr(uint16_t(((old | 0x2000) & 0x78FF) | level << 8));
    push_frame(cpu.pc, old);
    // Autovectors: level 1 reads its handler from 0x64, level 3 from 0x6C.
    cpu.pc = read_long(0x60 + 4 * uint32_t(level));
    cycle_count += interrupt_cycles;
}
