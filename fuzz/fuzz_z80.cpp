// The Z80 interpreter on random code: a 64 KB memory image and port answers from the
// input, random registers, interrupts and NMIs between steps. Every step must end,
// take at least 4 T-states and no more than the longest step can (an instruction after
// the longest chain of prefixes, then an accepted mode-0 interrupt whose data byte starts
// another such chain), and leave the interrupt mode at 0, 1 or 2.
#include <cstring>

#include "fuzz/fuzz_common.h"
#include "sound/z80.h"

namespace {

constexpr uint64_t longest_prefixed = 16 * 4 + 23;        // 16 prefixes, then DD CB d op
constexpr uint64_t longest_step = 2 * longest_prefixed + 11;

uint8_t memory[0x10000];
uint8_t ports[256];

uint8_t read_mem(void*, uint16_t address) { return memory[address]; }
void write_mem(void*, uint16_t address, uint8_t value) { memory[address] = value; }
uint8_t read_port(z80_state&, uint8_t port) { return ports[port]; }
void write_port(z80_state&, uint8_t port, uint8_t value) { ports[port ^ 0x80] = value; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader reader{data, size};
    z80_state state;
    z80_reset(state);
    state.read_mem = read_mem;
    state.write_mem = write_mem;
    state.read_port = read_port;
    state.write_port = write_port;
    state.user = nullptr;
    state.pc = reader.word();
    state.sp = reader.word();
    state.ix = reader.word();
    state.iy = reader.word();
    for (uint8_t* reg : {&state.a, &state.b, &state.c, &state.d, &state.e, &state.h, &state.l, &state.i, &state.r})
        *reg = reader.byte();
    z80_set_f(state, reader.byte());
    uint8_t mode = reader.byte();
    state.im = mode % 3;
    state.irq_data = reader.byte();
    state.int_state.iff1 = state.int_state.iff2 = (mode >> 2) & 1;
    uint16_t irq_every = 1 + reader.byte();
    uint16_t nmi_every = 1 + reader.word() % 2000;
    for (uint8_t& port : ports) port = reader.byte();

    std::memset(memory, 0, sizeof memory);
    if (reader.size)
        for (size_t i = 0; i < sizeof memory; ++i) memory[i] = reader.data[i % reader.size];

    for (int step = 1; step <= 3000; ++step) {
        if (step % irq_every == 0) state.int_state.irq_pending = 1;
        if (step % nmi_every == 0) z80_nmi(state);
        uint64_t before = state.cycles;
        z80_step(state);
        uint64_t spent = state.cycles - before;
        FUZZ_CHECK(spent >= 4 && spent <= longest_step);
        FUZZ_CHECK(state.im <= 2);
    }
    return 0;
}
