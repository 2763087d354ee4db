// Unit tests of the Z80 interpreter for what the single-instruction vectors do not reach:
// the step's interrupt handling, R across prefixes and acceptance, WZ, the order of bus
// accesses, the prefix chains and the ED message.
#include "sound/z80.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One bus access with the value read or written. Tests compare whole logs of these.
struct bus_event {
    char kind;  // 'r' / 'w' memory, 'i' / 'o' port
    uint16_t address;
    uint8_t value;
    bool operator==(const bus_event& o) const { return kind == o.kind && address == o.address && value == o.value; }
};

// Lets gtest print a failing event as, for example, "r 2000 21".
std::ostream& operator<<(std::ostream& os, const bus_event& e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c %04X %02X", e.kind, e.address, e.value);
    return os << buf;
}

struct machine {
    uint8_t memory[65536];
    std::vector<bus_event> log;
    uint8_t port_value = 0;
    uint16_t pc_at_first_read = 0;
    bool saw_read = false;
};

// The port callbacks receive only the z80_state, so they reach the machine through this pointer,
// which SetUp sets.
machine* current = nullptr;

// Each memory access is logged in the order the CPU makes it, and the ordering tests rely on that.
uint8_t read_mem(void* user, uint16_t address) {
    machine& m = *static_cast<machine*>(user);
    m.log.push_back({'r', address, m.memory[address]});
    return m.memory[address];
}

void write_mem(void* user, uint16_t address, uint8_t value) {
    machine& m = *static_cast<machine*>(user);
    m.log.push_back({'w', address, value});
    m.memory[address] = value;
}

uint8_t read_port(z80_state&, uint8_t port) {
    current->log.push_back({'i', port, current->port_value});
    return current->port_value;
}

void write_port(z80_state&, uint8_t port, uint8_t value) { current->log.push_back({'o', port, value}); }

class Z80 : public ::testing::Test {
protected:
    // m{} zeroes memory, so any unloaded byte is 0x00 and runs as a NOP.
    machine m{};
    z80_state s{};

    void SetUp() override {
        current = &m;
        z80_reset(s);
        s.read_mem = read_mem;
        s.write_mem = write_mem;
        s.read_port = read_port;
        s.write_port = write_port;
        s.user = &m;
        // With SP at 0x8000, pushes land at 0x7FFE (low byte) and 0x7FFF (high byte), as the write
        // checks expect.
        s.sp = 0x8000;
    }

    // Places code at `address` and points PC at it.
    void load(uint16_t address, std::initializer_list<uint8_t> bytes) {
        // The address is 16 bits, so code loaded near 0xFFFF wraps to 0x0000.
        uint16_t a = address;
        for (uint8_t b : bytes) m.memory[a++] = b;
        s.pc = address;
    }

    // Runs one step and returns its T-states, with the bus log of the step alone.
    int step() {
        // The log is cleared first, so it holds one step's accesses. The cost includes any
        // interrupt the step accepts, as in 4 + 13.
        m.log.clear();
        uint64_t before = s.cycles;
        z80_step(s);
        return static_cast<int>(s.cycles - before);
    }

    // Only memory writes are kept. Reads and port events are dropped.
    std::vector<bus_event> writes() const {
        std::vector<bus_event> w;
        for (const bus_event& e : m.log)
            if (e.kind == 'w') w.push_back(e);
        return w;
    }
};

TEST(Z80Reset, LeavesDocumentedState) {
    z80_state s;
    // Filling with 0x5A first means every checked field must have been written by reset, not left
    // at zero.
    std::memset(&s, 0x5A, sizeof s);
    z80_reset(s);
    EXPECT_EQ(s.read_mem, nullptr);
    EXPECT_EQ(s.write_port, nullptr);
    EXPECT_EQ(s.user, nullptr);
    EXPECT_EQ(s.cycles, 0u);
    EXPECT_EQ(s.pc, 0);
    EXPECT_EQ(s.sp, 0xFFFF);
    EXPECT_EQ(s.ix, 0);
    EXPECT_EQ(s.wz, 0);
    EXPECT_EQ(s.a, 0xFF);
    EXPECT_EQ(z80_get_f(s), 0xFF);
    EXPECT_EQ(s.alt.f, 0);
    EXPECT_EQ(s.alt.a, 0);
    EXPECT_EQ(s.b | s.c | s.d | s.e | s.h | s.l | s.i | s.r | s.im | s.ei_delay | s.irq_data, 0);
    EXPECT_EQ(s.int_state.iff1 | s.int_state.iff2 | s.int_state.halted | s.int_state.irq_pending |
                  s.int_state.nmi_pending, 0);
}

TEST(Z80Flags, PackedByteMapsToSingleFlags) {
    z80_state s{};
    const struct { uint8_t packed; const char* name; } bits[] = {
        {0x80, "s"}, {0x40, "z"}, {0x20, "y"}, {0x10, "h"}, {0x08, "x"}, {0x04, "pv"}, {0x02, "n"}, {0x01, "c"},
    };
    for (const auto& b : bits) {
        // Each packed bit must set exactly one flag and pack back to the same byte.
        z80_set_f(s, b.packed);
        std::string set;
        if (s.f.s) set += "s";
        if (s.f.z) set += "z";
        if (s.f.y) set += "y";
        if (s.f.h) set += "h";
        if (s.f.x) set += "x";
        if (s.f.pv) set += "pv";
        if (s.f.n) set += "n";
        if (s.f.c) set += "c";
        EXPECT_EQ(set, b.name);
        EXPECT_EQ(z80_get_f(s), b.packed);
    }
}

TEST_F(Z80, PushAfAndExAfUsePackedFlags) {
    load(0x1000, {0xF5, 0x08, 0xF1});  // PUSH AF; EX AF,AF'; POP AF
    s.a = 0x12;
    z80_set_f(s, 0xFF);
    s.alt.a = 0x34;
    s.alt.f = 0x41;
    // PUSH AF costs 11 T-states and writes F at 0x7FFE before A at 0x7FFF.
    EXPECT_EQ(step(), 11);
    EXPECT_EQ(m.log.back(), (bus_event{'w', 0x7FFF, 0x12}));
    EXPECT_EQ(m.log[m.log.size() - 2], (bus_event{'w', 0x7FFE, 0xFF}));
    // EX AF,AF' swaps in the packed 0x41, so Z (0x40) and C (0x01) are set while S is clear.
    step();
    EXPECT_EQ(s.a, 0x34);
    EXPECT_EQ(z80_get_f(s), 0x41);
    EXPECT_TRUE(s.f.z && s.f.c && !s.f.s);
    EXPECT_EQ(s.alt.a, 0x12);
    EXPECT_EQ(s.alt.f, 0xFF);
    step();
    EXPECT_EQ(s.a, 0x12);
    EXPECT_EQ(z80_get_f(s), 0xFF);
}

TEST_F(Z80, BusAccessOrder) {
    // The opcode read already sees PC past the opcode byte.
    load(0x2000, {0x21, 0x34, 0x12});  // LD HL,0x1234: operand high byte first
    step();
    EXPECT_EQ(m.log, (std::vector<bus_event>{{'r', 0x2000, 0x21}, {'r', 0x2002, 0x12}, {'r', 0x2001, 0x34}}));

    // HL is 0x1234 from the previous instruction, so 0x34 goes to SP and 0x12 to SP+1. WZ takes
    // the new HL.
    load(0x2000, {0xE3});  // EX (SP),HL: read SP+1, SP, write SP, SP+1
    m.memory[0x8000] = 0xCD;
    m.memory[0x8001] = 0xAB;
    step();
    EXPECT_EQ(m.log, (std::vector<bus_event>{{'r', 0x2000, 0xE3}, {'r', 0x8001, 0xAB}, {'r', 0x8000, 0xCD},
                                             {'w', 0x8000, 0x34}, {'w', 0x8001, 0x12}}));
    EXPECT_EQ(s.h << 8 | s.l, 0xABCD);
    EXPECT_EQ(s.wz, 0xABCD);

    // PUSH writes the low byte at SP−2 first. From SP = 1, that is 0xFFFF, then the high byte at
    // 0x0000, leaving SP at 0xFFFF.
    load(0x2000, {0xC5});  // PUSH BC at SP = 1 wraps: 0xFFFF, then 0x0000
    s.sp = 0x0001;
    s.b = 0x56;
    s.c = 0x78;
    step();
    EXPECT_EQ(writes(), (std::vector<bus_event>{{'w', 0xFFFF, 0x78}, {'w', 0x0000, 0x56}}));
    EXPECT_EQ(s.sp, 0xFFFF);
}

TEST_F(Z80, HaltRepeatsNopWithoutReadingThenInterruptReturnsPastIt) {
    load(0x1000, {0x76});
    s.im = 1;
    step();
    ASSERT_TRUE(s.int_state.halted);
    EXPECT_EQ(s.pc, 0x1001);
    // Idle HALT steps still raise R, wrapping its low seven bits from 0x7F to 0x00.
    s.r = 0x7F;
    EXPECT_EQ(step(), 4);
    EXPECT_TRUE(m.log.empty());
    EXPECT_EQ(s.pc, 0x1001);
    EXPECT_EQ(s.r, 0x00);
    s.int_state.iff1 = 1;
    s.int_state.irq_pending = 1;
    // 4 for the idle step plus 13 for mode 1 acceptance. The pushed return address is 0x1001, past
    // the HALT.
    EXPECT_EQ(step(), 4 + 13);
    EXPECT_FALSE(s.int_state.halted);
    EXPECT_EQ(s.pc, 0x0038);
    EXPECT_EQ(writes(), (std::vector<bus_event>{{'w', 0x7FFE, 0x01}, {'w', 0x7FFF, 0x10}}));
}

// Idle steps in HALT taken at once equal the same number of single steps.
TEST_F(Z80, IdleHaltStepsEqualSingleSteps) {
    load(0x1000, {0x76});
    step();
    s.r = 0xF0;
    ASSERT_TRUE(z80_halted_idle(s));
    z80_state batched = s;
    for (int i = 0; i < 300; ++i) step();
    // 300 idle steps from R = 0xF0 give 1200 T-states and R = 0x80 | ((0x70 + 300) & 0x7F) = 0x9C,
    // in both the batched and the stepped state.
    z80_idle_steps(batched, 300);
    EXPECT_EQ(batched.cycles, s.cycles);
    EXPECT_EQ(batched.r, s.r);
    EXPECT_EQ(batched.pc, s.pc);
    s.int_state.iff1 = 1;
    s.int_state.irq_pending = 1;
    EXPECT_FALSE(z80_halted_idle(s));  // an interrupt it would take ends the wait
    s.int_state.iff1 = 0;
    // A pending NMI ends the wait even with IFF1 clear.
    s.int_state.nmi_pending = 1;
    EXPECT_FALSE(z80_halted_idle(s));
}

TEST_F(Z80, RefreshRegisterKeepsBit7) {
    load(0x1000, {0x00, 0x00});
    // Only the low seven bits count: 0xFF becomes 0x80.
    s.r = 0xFF;
    step();
    EXPECT_EQ(s.r, 0x80);
    s.r = 0x7F;
    step();
    EXPECT_EQ(s.r, 0x00);
}

TEST_F(Z80, EiDelaysInterruptsByOneInstruction) {
    load(0x1000, {0xFB, 0x00, 0x00});  // EI; NOP
    s.im = 1;
    // The NMI is pending before EI runs, so this also shows the NMI waits out the EI delay.
    z80_nmi(s);
    s.int_state.irq_pending = 1;
    step();
    EXPECT_EQ(s.pc, 0x1001) << "no interrupt in the step of EI";
    EXPECT_TRUE(s.int_state.iff1 && s.int_state.iff2);
    // 4 for the NOP plus 11 for NMI acceptance. IFF2 keeps the IFF1 value from before the NMI, and
    // the return address 0x1002 is pushed.
    EXPECT_EQ(step(), 4 + 11);
    EXPECT_EQ(s.pc, 0x0066) << "NMI after the following instruction, before the maskable one";
    EXPECT_FALSE(s.int_state.iff1);
    EXPECT_TRUE(s.int_state.iff2);
    EXPECT_TRUE(s.int_state.irq_pending);
    EXPECT_EQ(s.wz, 0x0066);
    EXPECT_EQ(writes(), (std::vector<bus_event>{{'w', 0x7FFE, 0x02}, {'w', 0x7FFF, 0x10}}));

    // RETN restores IFF1 from IFF2; the waiting maskable request is then taken.
    load(0x0066, {0xED, 0x45});
    // RETN pops 0x1002 and restores IFF1. The maskable request is accepted in the same step, which
    // clears both flip-flops.
    step();
    EXPECT_EQ(s.pc, 0x0038);
    EXPECT_FALSE(s.int_state.irq_pending);
    EXPECT_FALSE(s.int_state.iff1 || s.int_state.iff2);
}

TEST_F(Z80, TwoEisInARowTakeNoInterruptBetweenThem) {
    load(0x1000, {0xFB, 0xFB, 0x00});
    s.im = 1;
    s.int_state.irq_pending = 1;
    // The second EI extends the delay, so no interrupt is taken after either EI. The third step
    // runs the NOP and then accepts.
    step();
    step();
    EXPECT_EQ(s.pc, 0x1002);
    step();
    EXPECT_EQ(s.pc, 0x0038);
}

TEST_F(Z80, MaskableRequestWaitsWhileDisabled) {
    load(0x1000, {0x00});
    s.im = 1;
    s.int_state.irq_pending = 1;
    // IFF1 is clear from reset, so the NOP costs only 4 and the request stays pending.
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(s.pc, 0x1001);
    EXPECT_TRUE(s.int_state.irq_pending);
}

TEST_F(Z80, InterruptModesCostsAndTargets) {
    // Mode 2 with I = 0x12: high byte at 0x1201, then low byte at 0x1200.
    load(0x1000, {0x00});
    m.memory[0x1200] = 0x34;
    m.memory[0x1201] = 0x56;
    s.im = 2;
    s.i = 0x12;
    s.r = 0;
    s.int_state.iff1 = s.int_state.iff2 = 1;
    s.int_state.irq_pending = 1;
    // irq_data is 0 from reset, so the vector is read from I:0x00 = 0x1200. R = 2 counts the NOP
    // fetch plus acceptance, and the return address 0x1001 is pushed.
    EXPECT_EQ(step(), 4 + 19);
    EXPECT_EQ(s.pc, 0x5634);
    EXPECT_EQ(s.wz, 0x5634);
    EXPECT_EQ(s.r, 2);
    EXPECT_EQ(m.log, (std::vector<bus_event>{{'r', 0x1000, 0x00}, {'r', 0x1201, 0x56}, {'r', 0x1200, 0x34},
                                             {'w', 0x7FFE, 0x01}, {'w', 0x7FFF, 0x10}}));
    EXPECT_FALSE(s.int_state.iff1 || s.int_state.iff2);

    // Mode 0 with the bus byte 0: a NOP, 15 T-states in all, R + 1 for acceptance and for the opcode.
    load(0x1000, {0x00});
    s.im = 0;
    s.r = 0;
    // SP is reset here, and IFF1 is set again because each acceptance clears it.
    s.sp = 0x8000;
    s.int_state.iff1 = 1;
    s.int_state.irq_pending = 1;
    EXPECT_EQ(step(), 4 + 15);
    EXPECT_EQ(s.pc, 0x1001);
    EXPECT_EQ(s.r, 3);
    EXPECT_TRUE(writes().empty());

    // Mode 0 with RST 0x38 on the bus: 11 + 11, the opcode pushes.
    load(0x1000, {0x00});
    // 0xFF on the bus is RST 0x38, which pushes the return address 0x1001 itself.
    s.irq_data = 0xFF;
    s.int_state.iff1 = 1;
    s.int_state.irq_pending = 1;
    EXPECT_EQ(step(), 4 + 22);
    EXPECT_EQ(s.pc, 0x0038);
    EXPECT_EQ(writes(), (std::vector<bus_event>{{'w', 0x7FFE, 0x01}, {'w', 0x7FFF, 0x10}}));
}

TEST_F(Z80, UnsupportedInterruptModeIsReported) {
    load(0x1000, {0x00});
    s.im = 3;
    s.int_state.iff1 = s.int_state.iff2 = 1;
    s.int_state.irq_pending = 1;
    testing::internal::CaptureStderr();
    // The unsupported mode drops the request and clears IFF1. Only the NOP's 4 T-states are
    // counted, yet R still rises by 2.
    int cost = step();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unsupported interrupt mode 3\n");
    EXPECT_EQ(cost, 4);
    EXPECT_EQ(s.pc, 0x1001);
    EXPECT_FALSE(s.int_state.irq_pending || s.int_state.iff1);
    EXPECT_EQ(s.r, 2);
}

TEST_F(Z80, UnknownEdOpcodesPrintAndActAsNop) {
    for (uint8_t op : {0x00, 0x3F, 0x4E, 0x6E, 0x77, 0x7F, 0x80, 0xA4, 0xBF, 0xFF}) {
        load(0x1000, {0xED, op});
        s.r = 0x10;
        // A full copy is taken, so memcmp can show that nothing besides PC, R and cycles changed.
        z80_state before = s;
        testing::internal::CaptureStderr();
        int cost = step();
        char want[40];
        std::snprintf(want, sizeof want, "unknown ED opcode: %02X\n", op);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), want);
        // Every unknown ED opcode costs 8 T-states, adds 2 to R and advances PC by 2.
        EXPECT_EQ(cost, 8);
        EXPECT_EQ(s.r, 0x12);
        EXPECT_EQ(s.pc, 0x1002);
        before.pc = s.pc;
        before.r = s.r;
        before.cycles = s.cycles;
        EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0) << std::hex << int(op);
        EXPECT_TRUE(writes().empty());
    }
}

// One instruction with its expected T-states and R increment.
struct cost_case {
    const char* name;
    std::vector<uint8_t> code;
    int cycles;
    int r_added;
};

TEST_F(Z80, PrefixChainCostsAndRefresh) {
    // R starts at 0xFE so every increment wraps the low seven bits while bit 7 stays set. For
    // example, adding 3 gives 0x81. A redundant prefix costs 4 T-states and one R increment, so DD
    // DD 21 is 4 + 14 = 18. DD CB forms add only 2 to R.
    const cost_case cases[] = {
        {"CB 00", {0xCB, 0x00}, 8, 2},
        {"DD 00", {0xDD, 0x00}, 8, 2},
        {"DD DD 21", {0xDD, 0xDD, 0x21, 0x34, 0x12}, 18, 3},
        {"FD DD 21", {0xFD, 0xDD, 0x21, 0x34, 0x12}, 18, 3},
        {"DD FD 00", {0xDD, 0xFD, 0x00}, 12, 3},
        {"DD ED 44", {0xDD, 0xED, 0x44}, 12, 3},
        {"DD CB 02 00", {0xDD, 0xCB, 0x02, 0x00}, 23, 2},
        {"DD CB 02 46", {0xDD, 0xCB, 0x02, 0x46}, 20, 2},
        {"DD 21", {0xDD, 0x21, 0x00, 0x00}, 14, 2},
        {"DD 09", {0xDD, 0x09}, 15, 2},
        {"DD 34", {0xDD, 0x34, 0x01}, 23, 2},
        {"DD E3", {0xDD, 0xE3}, 23, 2},
        {"ED B0 last", {0xED, 0xB0}, 16, 2},
    };
    for (const cost_case& c : cases) {
        // An empty load only sets PC. The loop below writes the bytes, overwriting the previous
        // case.
        load(0x1000, {});
        for (size_t i = 0; i < c.code.size(); ++i) m.memory[0x1000 + i] = c.code[i];
        // BC = 1, so LDIR finishes in a single 16 T-state step.
        s.b = 0;
        s.c = 1;
        s.r = 0x80 | 0x7E;
        int cost = step();
        EXPECT_EQ(cost, c.cycles) << c.name;
        EXPECT_EQ(s.r, 0x80 | ((0x7E + c.r_added) & 0x7F)) << c.name;
        EXPECT_EQ(s.pc, 0x1000 + c.code.size()) << c.name;
    }
}

TEST_F(Z80, RedundantPrefixDoesNotRunIndexedForm) {
    // When prefixes are chained, only the last one takes effect, so IY is loaded and IX keeps
    // 0x1111.
    load(0x1000, {0xDD, 0xFD, 0x21, 0x34, 0x12});  // LD IY,0x1234 after a redundant DD
    s.ix = 0x1111;
    step();
    EXPECT_EQ(s.iy, 0x1234);
    EXPECT_EQ(s.ix, 0x1111);

    load(0x1000, {0xDD, 0xED, 0x5F});  // LD A,R sees R before the redundant prefix is taken back
    s.r = 0;
    step();
    // From R = 0, A reads 4 while R ends at 3.
    EXPECT_EQ(s.a, 4);
    EXPECT_EQ(s.r, 3);
}

TEST_F(Z80, IndexCbWritesRegisterAndMemory) {
    load(0x1000, {0xDD, 0xCB, 0x02, 0x00});  // RLC (IX+2),B
    s.ix = 0x3000;
    m.memory[0x3002] = 0x81;
    // 0x81 rotated left is 0x03 with carry 1. The result goes to both memory and B, after four
    // fetches, then one read and one write at IX+2.
    step();
    EXPECT_EQ(s.b, 0x03);
    EXPECT_EQ(m.memory[0x3002], 0x03);
    EXPECT_TRUE(s.f.c);
    EXPECT_EQ(s.wz, 0x3002);
    EXPECT_EQ(m.log, (std::vector<bus_event>{{'r', 0x1000, 0xDD}, {'r', 0x1001, 0xCB}, {'r', 0x1002, 0x02},
                                             {'r', 0x1003, 0x00}, {'r', 0x3002, 0x81}, {'w', 0x3002, 0x03}}));

    // Displacement 0xFE is −2, so the address is 0x2800. Its high byte 0x28 has bits 5 and 3 set,
    // giving Y and X. The tested bit is 0, so Z and P/V are set, and BIT sets H.
    load(0x1000, {0xFD, 0xCB, 0xFE, 0x5E});  // BIT 3,(IY-2): Y and X from the address high byte
    s.iy = 0x2802;
    m.memory[0x2800] = 0x00;
    step();
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(s.f.z && s.f.pv && s.f.h && s.f.y && s.f.x);
    EXPECT_EQ(s.wz, 0x2800);
}

TEST_F(Z80, BitHlTakesYAndXFromWz) {
    load(0x1000, {0xCB, 0x46});
    s.h = 0x40;
    s.l = 0x00;
    m.memory[0x4000] = 0xFF;
    s.wz = 0x2800;
    // BIT 0,(HL) costs 12. Y and X come from the WZ high byte 0x28, not from H = 0x40, which has
    // neither bit.
    EXPECT_EQ(step(), 12);
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(s.f.y && s.f.x && !s.f.z);
    load(0x1000, {0xCB, 0xC6});  // SET 0,(HL)
    m.memory[0x4000] = 0x00;
    // SET 0,(HL) costs 15 and writes once.
    EXPECT_EQ(step(), 15);
    EXPECT_EQ(writes(), (std::vector<bus_event>{{'w', 0x4000, 0x01}}));
}

// WZ after an instruction, from a given starting WZ.
struct wz_case {
    const char* name;
    std::vector<uint8_t> code;
    uint16_t wz;
};

// Every case starts at 0x0500 with A = 0x12, BC = 0x10FF, DE = 0x2000, HL = 0x4000, IX = 0x6000,
// WZ = 0x5555 and all flags clear, so the conditional jumps are not taken. For example, LD (BC),A
// gives A:((C+1) & 0xFF) = 0x1200, OUT (0x04),A gives 0x1205 and JR +0x10 gives 0x0502 + 0x10 =
// 0x0512. INI gives the decremented BC 0x0FFF + 1. BC is nonzero and memory at 0x4000 does not
// equal A, so CPIR and CPDR repeat.
TEST_F(Z80, WzAfterInstructions) {
    const wz_case cases[] = {
        {"LD A,(BC)", {0x0A}, 0x10FF + 1},
        {"LD (BC),A", {0x02}, 0x1200},
        {"LD A,(DE)", {0x1A}, 0x2001},
        {"LD (0x10FF),A", {0x32, 0xFF, 0x10}, 0x1200},
        {"LD A,(0x10FF)", {0x3A, 0xFF, 0x10}, 0x1100},
        {"LD HL,(0x1234)", {0x2A, 0x34, 0x12}, 0x1235},
        {"LD (0x1234),HL", {0x22, 0x34, 0x12}, 0x1235},
        {"ADD HL,BC", {0x09}, 0x4001},
        {"JP 0x1234", {0xC3, 0x34, 0x12}, 0x1234},
        {"JP Z,0x1234 (not taken)", {0xCA, 0x34, 0x12}, 0x1234},
        {"CALL NZ,0x1234 (not taken)", {0xC4, 0x34, 0x12}, 0x1234},
        {"JR Z (not taken)", {0x28, 0x10}, 0x5555},
        {"JR +0x10", {0x18, 0x10}, 0x0512},
        {"RST 0x28", {0xEF}, 0x0028},
        {"JP (HL)", {0xE9}, 0x5555},
        {"OUT (0xFF),A", {0xD3, 0xFF}, 0x1300},
        {"OUT (0x04),A", {0xD3, 0x04}, 0x1205},
        {"IN A,(0x04)", {0xDB, 0x04}, 0x1300},
        {"INC A", {0x3C}, 0x5555},
        {"JP (IX)", {0xDD, 0xE9}, 0x6000},
        {"LD IX,(0x1234)", {0xDD, 0x2A, 0x34, 0x12}, 0x5555},
        {"LD (0x1234),IX", {0xDD, 0x22, 0x34, 0x12}, 0x5555},
        {"ADD IX,BC", {0xDD, 0x09}, 0x6001},
        {"LD H,(IX+5)", {0xDD, 0x66, 0x05}, 0x6005},
        {"LD A,(IX-1)", {0xDD, 0x7E, 0xFF}, 0x5FFF},
        {"IN A,(C)", {0xED, 0x78}, 0x10FF + 1},
        {"IN B,(C)", {0xED, 0x40}, 0x5555},
        {"OUT (C),A", {0xED, 0x79}, 0x1100},
        {"OUT (C),0", {0xED, 0x71}, 0x5555},
        {"SBC HL,BC", {0xED, 0x42}, 0x4001},
        {"LD (0x1234),BC", {0xED, 0x43, 0x34, 0x12}, 0x1235},
        {"RLD", {0xED, 0x6F}, 0x4001},
        {"LDI", {0xED, 0xA0}, 0x5555},
        {"LDIR (repeating)", {0xED, 0xB0}, 0x0501},
        {"CPI", {0xED, 0xA1}, 0x5556},
        {"CPD", {0xED, 0xA9}, 0x5554},
        {"CPIR (repeating)", {0xED, 0xB1}, 0x0501},
        {"CPDR (repeating)", {0xED, 0xB9}, 0x5554},
        {"INI", {0xED, 0xA2}, 0x0FFF + 1},
        {"IND", {0xED, 0xAA}, 0x0FFF - 2},
        {"OUTI", {0xED, 0xA3}, 0x0FFF + 1},
        {"OTDR", {0xED, 0xBB}, 0x0FFF - 2},
    };
    for (const wz_case& c : cases) {
        load(0x0500, {});
        for (size_t i = 0; i < c.code.size(); ++i) m.memory[0x0500 + i] = c.code[i];
        s.a = 0x12;
        s.b = 0x10;
        s.c = 0xFF;
        s.d = 0x20;
        s.e = 0x00;
        s.h = 0x40;
        s.l = 0x00;
        s.ix = 0x6000;
        s.wz = 0x5555;
        z80_set_f(s, 0x00);
        m.memory[0x4000] = 0x77;  // no match for CPIR / CPDR
        m.port_value = 0xFF;
        step();
        EXPECT_EQ(s.wz, c.wz) << c.name;
    }
}

TEST_F(Z80, ConditionalCostsAndWz) {
    load(0x1000, {0x20, 0x10});  // JR NZ with Z set: 7, WZ kept
    z80_set_f(s, 0x40);
    s.wz = 0x1111;
    // A JR that is not taken costs 7 and leaves WZ alone. A taken JR costs 12 and sets WZ to the
    // target 0x1002 + 0x10.
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(s.wz, 0x1111);
    load(0x1000, {0x20, 0x10});
    z80_set_f(s, 0x00);
    EXPECT_EQ(step(), 12);
    EXPECT_EQ(s.pc, 0x1012);
    EXPECT_EQ(s.wz, 0x1012);

    load(0x1000, {0x10, 0xFE});  // DJNZ with B = 1 falls through
    s.b = 1;
    EXPECT_EQ(step(), 8);
    EXPECT_EQ(s.b, 0);
    EXPECT_EQ(s.pc, 0x1002);
    // B is 0 from the previous step, so DJNZ wraps it to 0xFF and jumps back by 2 to 0x1000.
    load(0x1000, {0x10, 0xFE});  // with B = 0 it wraps and jumps
    EXPECT_EQ(step(), 13);
    EXPECT_EQ(s.b, 0xFF);
    EXPECT_EQ(s.pc, 0x1000);

    load(0x1000, {0xC0});  // RET NZ: 5 / 11
    z80_set_f(s, 0x40);
    EXPECT_EQ(step(), 5);
    load(0x1000, {0xC4, 0x00, 0x20});  // CALL NZ: 10 / 17
    z80_set_f(s, 0x00);
    // A taken CALL NZ costs 17 and pushes 0x1003. Flags are still clear, so the RET NZ at 0x2000
    // returns there in 11.
    EXPECT_EQ(step(), 17);
    EXPECT_EQ(s.pc, 0x2000);
    load(0x2000, {0xC0});
    EXPECT_EQ(step(), 11);
    EXPECT_EQ(s.pc, 0x1003);
}

TEST_F(Z80, BlockRepeatsCostAndRewind) {
    load(0x1000, {0xED, 0xB0});  // LDIR with BC = 2
    s.b = 0;
    s.c = 2;
    s.h = 0x40;
    s.d = 0x50;
    // A repeating step costs 21 and rewinds PC onto the instruction. The final step costs 16, and
    // P/V clears once BC reaches 0.
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(s.pc, 0x1000);
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(s.pc, 0x1002);
    EXPECT_FALSE(s.f.pv);

    load(0x1000, {0xED, 0xBB});  // OTDR with B = 2
    s.b = 2;
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(s.pc, 0x1002);
    // Z and N are set when B reaches 0.
    EXPECT_TRUE(s.f.z && s.f.n);

    load(0x1000, {0xED, 0xB1});  // CPIR matching on its first step
    s.b = 0;
    s.c = 5;
    s.h = 0x40;
    s.l = 0x00;
    m.memory[0x4000] = 0x42;
    s.a = 0x42;
    s.wz = 0x1234;
    // A match on the first compare ends CPIR at once with the 16 T-state cost and Z set.
    EXPECT_EQ(step(), 16);
    EXPECT_TRUE(s.f.z);
    EXPECT_EQ(s.pc, 0x1002);
    EXPECT_EQ(s.wz, 0x1236);
}

TEST_F(Z80, NotedFlagCases) {
    load(0x1000, {0xFE, 0x08});  // CP 0x08 with A = 0x08: Y and X from the operand
    s.a = 0x08;
    step();
    // 0x08 − 0x08 = 0 gives Z and N. X comes from the operand 0x08, so F = 0x4A.
    EXPECT_EQ(z80_get_f(s), 0x40 | 0x08 | 0x02);

    load(0x1000, {0x37});  // SCF with A = 0x08 keeps S, Z, P/V
    z80_set_f(s, 0xC4 | 0x10 | 0x02);
    step();
    // SCF clears H and N, sets C, and takes X from A = 0x08.
    EXPECT_EQ(z80_get_f(s), 0xC4 | 0x08 | 0x01);

    load(0x1000, {0xC6, 0x09, 0x27});  // ADD A,9 then DAA with A = 9
    s.a = 0x09;
    step();
    // 0x09 + 0x09 = 0x12 carries out of the low nibble. DAA then adds 6, giving 0x18.
    EXPECT_EQ(s.a, 0x12);
    EXPECT_TRUE(s.f.h);
    step();
    EXPECT_EQ(s.a, 0x18);
    EXPECT_FALSE(s.f.h || s.f.c);

    load(0x1000, {0xCB, 0x36});  // SLL (HL) with 0x80
    s.h = 0x40;
    s.l = 0x00;
    m.memory[0x4000] = 0x80;
    step();
    // SLL shifts in a 1: 0x80 becomes 0x01, with bit 7 going into carry.
    EXPECT_EQ(m.memory[0x4000], 0x01);
    EXPECT_TRUE(s.f.c);

    load(0x1000, {0xED, 0x70});  // IN F,(C) with 0: Z and P/V, no register
    m.port_value = 0x00;
    z80_state before = s;
    step();
    // Input 0 has even parity, so Z and P/V are set, and no register is written.
    EXPECT_TRUE(s.f.z && s.f.pv);
    EXPECT_EQ(s.b, before.b);
    EXPECT_EQ(s.h, before.h);
    EXPECT_EQ(s.a, before.a);
}

TEST_F(Z80, LdARAfterResetAndIndexHalves) {
    load(0x0000, {0xED, 0x5F});
    s.r = 0;
    step();
    // From R = 0, the two fetches ED and 5F leave A = 2.
    EXPECT_EQ(s.a, 2);

    load(0x1000, {0xDD, 0x7C, 0xDD, 0x66, 0x05, 0xDD, 0x64});  // LD A,IXH; LD H,(IX+5); LD IXH,IXH
    s.ix = 0x1234;
    m.memory[0x1239] = 0x9A;
    // LD A,IXH takes the high byte of 0x1234.
    step();
    EXPECT_EQ(s.a, 0x12);
    // With a memory operand, H is the real H, not IXH: it gets the byte at IX + 5 = 0x1239, and IX
    // is unchanged.
    step();
    EXPECT_EQ(s.h, 0x9A);
    EXPECT_EQ(s.ix, 0x1234);
    EXPECT_EQ(s.wz, 0x1239);
    // LD IXH,IXH costs 8 and leaves IX as it was.
    EXPECT_EQ(step(), 8);
    EXPECT_EQ(s.ix, 0x1234);
}

}  // namespace
