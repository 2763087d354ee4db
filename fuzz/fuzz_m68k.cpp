// The 68000 interpreter on random code and random state. Memory is a 64 KB image from
// the input, repeated over the 24-bit space, reached only through the thirteen memory
// functions defined here; each checks that its address is within 24 bits. The run must
// not crash, must use at least one cycle and not overrun its budget by more than one
// instruction (with an interrupt entry) can cost, and the disassembler must give an
// even length of 2 to 10 bytes and a terminated text inside its 100-byte buffer.
#include <cstring>
#include <memory>

#include "fuzz/fuzz_common.h"
#include "platform/m68k/m68k.h"

namespace {

uint8_t memory[0x10000];
constexpr uint32_t slice_end_address = 0xE00000;  // a write here ends the slice

uint32_t word_at(uint32_t address) {
    FUZZ_CHECK(address <= 0xFFFFFF);
    address &= 0xFFFE;
    return uint32_t(memory[address]) << 8 | memory[address + 1];
}

uint32_t byte_at(uint32_t address) {
    FUZZ_CHECK(address <= 0xFFFFFF);
    return memory[address & 0xFFFF];
}

void put_word(uint32_t address, uint32_t value) {
    FUZZ_CHECK(address <= 0xFFFFFF);
    if ((address & 0xFF0000) == slice_end_address) m68k_interp_end_slice();
    address &= 0xFFFE;
    memory[address] = uint8_t(value >> 8);
    memory[address + 1] = uint8_t(value);
}

}  // namespace

uint32_t interp_read8(uint32_t address) { return byte_at(address); }
uint32_t interp_read16(uint32_t address) { return word_at(address); }
uint32_t interp_read32(uint32_t address) { return word_at(address) << 16 | word_at((address + 2) & 0xFFFFFF); }
void interp_write8(uint32_t address, uint32_t value) {
    FUZZ_CHECK(address <= 0xFFFFFF);
    if ((address & 0xFF0000) == slice_end_address) m68k_interp_end_slice();
    memory[address & 0xFFFF] = uint8_t(value);
}
void interp_write16(uint32_t address, uint32_t value) { put_word(address, value); }
void interp_write32(uint32_t address, uint32_t value) {
    put_word(address, value >> 16);
    put_word((address + 2) & 0xFFFFFF, value);
}
uint32_t interp_fetch16(uint32_t address) { return word_at(address); }
uint32_t interp_fetch32(uint32_t address) { return word_at(address) << 16 | word_at((address + 2) & 0xFFFFFF); }
uint32_t interp_read_pc8(uint32_t address) { return byte_at(address); }
uint32_t interp_read_pc16(uint32_t address) { return word_at(address); }
uint32_t interp_read_pc32(uint32_t address) { return interp_read32(address); }
uint32_t interp_read_dasm16(uint32_t address) { return word_at(address); }
uint32_t interp_read_dasm32(uint32_t address) { return interp_fetch32(address); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool initialised = false;
    if (!initialised) {
        m68k_interp_init();
        m68k_interp_select_cpu(m68k_cpu_68000);
        initialised = true;
    }
    fuzz_reader reader{data, size};
    uint32_t sr = reader.word();
    m68k_interp_write_reg(m68k_reg_sr, sr);
    for (int reg = m68k_reg_d0; reg <= m68k_reg_a7; ++reg) m68k_interp_write_reg(reg, reader.u32());
    m68k_interp_write_reg((sr & 0x2000) ? m68k_reg_usp : m68k_reg_isp, reader.u32());
    m68k_interp_write_reg(m68k_reg_pc, reader.u32());
    uint8_t control = reader.byte();
    if (control & 1) m68k_set_stopped();
    else m68k_clear_stopped();
    m68k_interp_set_irq_level((control >> 1) & 7);
    int32_t budgets[3];
    for (int32_t& budget : budgets) budget = 1 + reader.word() % 4000;

    // The rest is the memory image, repeated to fill 64 KB.
    std::memset(memory, 0, sizeof memory);
    if (reader.size)
        for (size_t i = 0; i < sizeof memory; ++i) memory[i] = reader.data[i % reader.size];

    for (int32_t budget : budgets) {
        int32_t used = m68k_interp_run(budget);
        FUZZ_CHECK(used >= 1 && used <= budget + 400);
        m68k_interp_set_irq_level(control >> 5);
    }

    auto text = std::make_unique<char[]>(100);
    for (uint32_t pc : {m68k_interp_read_reg(nullptr, m68k_reg_pc) & 0xFFFFFF, 0x000400u, 0xFFFFFEu}) {
        unsigned length = m68k_interp_disassemble(text.get(), pc, m68k_cpu_68000);
        FUZZ_CHECK(length >= 2 && length <= 10 && length % 2 == 0);
        FUZZ_CHECK(std::memchr(text.get(), 0, 100));
    }
    return 0;
}
