// The 68000 decoder's cost table, the interpreter's run loop, interrupts and the
// disassembler, and the hand-over between `cpu` and the interpreter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/m68k/decoder.h"
#include "platform/m68k/m68k.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/interp.h"

#ifndef TESSMARK_TESTDATA
#define TESSMARK_TESTDATA "../shared/testdata"
#endif

namespace {

// 1 MB of RAM at 0x000000-0x0FFFFF through the page map; everything else unmapped.
std::vector<uint8_t> ram(1 << 20);

void map_ram() {
    for (int i = 0; i < 512; ++i) page_map[i] = nullptr;
    for (int p = 0; p < 16; ++p) {
        page_map[p] = &ram[size_t(p) << 16];
        page_map[page_map_read + p] = &ram[size_t(p) << 16];
    }
}

void poke16(uint32_t address, uint32_t v) {
    ram[address] = uint8_t(v >> 8);
    ram[address + 1] = uint8_t(v);
}
void poke32(uint32_t address, uint32_t v) {
    poke16(address, v >> 16);
    poke16(address + 2, v & 0xFFFF);
}
uint32_t peek16(uint32_t address) { return uint32_t(ram[address]) << 8 | ram[address + 1]; }
uint32_t peek32(uint32_t address) { return peek16(address) << 16 | peek16(address + 2); }

// Places words at an address.
void program(uint32_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
        poke16(address, w);
        address += 2;
    }
}

class M68k : public ::testing::Test {
protected:
    void SetUp() override {
        std::fill(ram.begin(), ram.end(), 0);
        map_ram();
        interp_set_replay(nullptr);
        m68k_interp_init();
        m68k_interp_select_cpu(m68k_cpu_68000);
        std::memset(&cpu, 0, sizeof cpu);
        cpu.s = 1;
        cpu.ipl = 7;
        cpu.a[7] = 0x8000;
        cpu.other_sp = 0x6000;
        cpu.pc = 0x1000;
        pending_irq = 0;
        cycle_count = 0;
        cycle_deadline = 1000000;
        interp_holds_state = 0;
    }
    void TearDown() override {
        interp_set_replay(nullptr);
        interp_holds_state = 0;
    }
};

// ---------------------------------------------------------------------------------------
// Decoder

TEST(M68kDecoder, BaseCyclesEqualTheReferenceTable) {
    const std::string path = std::string(TESSMARK_TESTDATA) + "/kit68k/base_cycles.bin";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> reference(65536);
    ASSERT_EQ(std::fread(reference.data(), 1, reference.size(), f), reference.size());
    std::fclose(f);
    int differing = 0;
    std::string report;
    for (int w = 0; w < 65536; ++w) {
        int mine = m68k_decode(uint16_t(w)).base_cycles;
        if (mine == reference[size_t(w)]) continue;
        if (++differing <= 20) {
            char line[96];
            std::snprintf(line, sizeof line, "  %04X: %d, reference %d\n", w, mine, reference[size_t(w)]);
            report += line;
        }
    }
    EXPECT_EQ(differing, 0) << "opcode words whose base count differs:\n" << report;
}

TEST(M68kDecoder, LengthsAndOperands) {
    struct row {
        uint16_t opcode;
        m68k_op op;
        int size, length;
        int src_mode, dst_mode;
    } rows[] = {
        {0x3010, m68k_op::move, 2, 1, am_ind, am_dn},          // move.w (a0),d0
        {0x23FC, m68k_op::move, 4, 5, am_imm, am_absl},        // move.l #imm,abs.l
        {0x48E7, m68k_op::movem, 4, 2, am_reglist, am_predec}, // movem.l list,-(a7)
        {0x4CDF, m68k_op::movem, 4, 2, am_postinc, am_reglist},
        {0x0839, m68k_op::btst, 1, 4, am_imm, am_absl},        // btst #n,abs.l
        {0x6000, m68k_op::bra, 0, 2, am_none, am_branch},      // bra.w
        {0x6704, m68k_op::bcc, 0, 1, am_none, am_branch},      // beq.s
        {0x51C8, m68k_op::dbcc, 2, 2, am_dn, am_branch},       // dbra d0
        {0x4E56, m68k_op::link, 2, 2, am_an, am_imm},
        {0x0A7C, m68k_op::eori_sr, 2, 2, am_imm, am_sr},
        {0xE548, m68k_op::lsl, 2, 1, am_quick, am_dn},         // lsl.w #2,d0
        {0x4AFC, m68k_op::illegal_instr, 0, 1, am_none, am_none},
        {0xF620, m68k_op::line_f, 0, 1, am_none, am_none},
        {0x4E74, m68k_op::illegal, 0, 1, am_none, am_none},    // no RTD on the 68000
    };
    for (const row& r : rows) {
        const m68k_decoded& d = m68k_decode(r.opcode);
        SCOPED_TRACE(r.opcode);
        EXPECT_EQ(d.op, r.op);
        EXPECT_EQ(d.size, r.size);
        EXPECT_EQ(d.length, r.length);
        EXPECT_EQ(d.src.mode, r.src_mode);
        EXPECT_EQ(d.dst.mode, r.dst_mode);
    }
}

// ---------------------------------------------------------------------------------------
// The interpreter's run loop

TEST_F(M68k, RunsUntilTheBudgetIsUsedAndReportsTheOvershoot) {
    // moveq #1,d0 ; addq.l #1,d0 ; bra.s *-2 (loop)
    program(0x1000, {0x7001, 0x5280, 0x60FC});
    sync_to_interp();
    int32_t used = m68k_interp_run(30);
    sync_from_interp();
    // 4 (moveq), then 8 + 10 per pass: 4 + 18 = 22, + 8 = 30 stops after the addq.
    EXPECT_EQ(used, 30);
    EXPECT_EQ(cpu.d[0], 3u);
    EXPECT_EQ(cpu.pc, 0x1004u);
    used = m68k_interp_run(1);
    EXPECT_EQ(used, 10);  // one instruction: the branch
}

TEST_F(M68k, StopUsesTheRestOfTheBudgetAndStaysStopped) {
    program(0x1000, {0x4E72, 0x2000});  // stop #$2000
    sync_to_interp();
    EXPECT_EQ(m68k_interp_run(1000), 1000);
    EXPECT_EQ(m68k_is_stopped(), 1);
    EXPECT_EQ(m68k_interp_run(50), 50);  // still stopped, nothing pending
    sync_from_interp();
    EXPECT_EQ(cpu.stopped, 1);
    EXPECT_EQ(cpu.pc, 0x1004u);
    EXPECT_EQ(cpu.ipl, 0);
}

TEST_F(M68k, LineFWordsOfTheBlockMoveRaiseLineF) {
    poke32(11 * 4, 0x3000);
    program(0x1000, {0xF620, 0x0000});
    sync_to_interp();
    EXPECT_EQ(m68k_interp_run(1), 34);
    sync_from_interp();
    EXPECT_EQ(cpu.pc, 0x3000u);
    EXPECT_EQ(cpu.a[7], 0x8000u - 6);
    EXPECT_EQ(peek32(0x8000 - 4), 0x1000u);  // the instruction's own address
}

TEST_F(M68k, LinkA7PushesTheOldStackPointer) {
    program(0x1000, {0x4E57, 0xFFF8});  // link a7,#-8
    sync_to_interp();
    m68k_interp_run(1);
    sync_from_interp();
    EXPECT_EQ(peek32(0x8000 - 4), 0x8000u);
    EXPECT_EQ(cpu.a[7], 0x8000u - 4 - 8);
}

// ---------------------------------------------------------------------------------------
// Interrupts inside the interpreter

TEST_F(M68k, InterruptEntryFrameMaskAndCycles) {
    cpu.s = 0;  // user state: the frame goes to the supervisor stack
    cpu.ipl = 0;
    cpu.a[7] = 0x7000;     // user stack
    cpu.other_sp = 0x9000; // supervisor stack
    cpu.x = cpu.c = 1;
    pending_irq = 2;  // level 2
    poke32(0x68, 0x2000);
    program(0x2000, {0x4E71});
    program(0x1000, {0x4E71});
    sync_to_interp();
    EXPECT_EQ(m68k_interp_run(1), 44 + 4);
    sync_from_interp();
    EXPECT_EQ(cpu.s, 1);
    EXPECT_EQ(cpu.ipl, 2);
    EXPECT_EQ(cpu.a[7], 0x9000u - 6);
    EXPECT_EQ(cpu.other_sp, 0x7000u);
    EXPECT_EQ(peek16(0x9000 - 6), 0x0011u);  // old SR: user, mask 0, X and C
    EXPECT_EQ(peek32(0x9000 - 4), 0x1000u);
    EXPECT_EQ(cpu.pc, 0x2002u);
}

TEST_F(M68k, ALevelGivenOnceIsTakenOnce) {
    cpu.ipl = 0;
    pending_irq = 1;
    poke32(0x64, 0x2000);
    program(0x2000, {0x46FC, 0x2000, 0x4E71, 0x4E71});  // move #$2000,sr ; nop ; nop
    sync_to_interp();
    // Entry (44), then the handler lowers the mask back to 0: the level, once taken, is
    // not taken again although the pending bit stays set.
    EXPECT_EQ(m68k_interp_run(44 + 16 + 8), 44 + 16 + 8);
    sync_from_interp();
    EXPECT_EQ(cpu.pc, 0x2008u);
    EXPECT_EQ(cpu.a[7], 0x8000u - 6);
    // The next hand-over passes the level again.
    sync_to_interp();
    m68k_interp_run(1);
    sync_from_interp();
    EXPECT_EQ(cpu.a[7], 0x8000u - 12);
}

TEST_F(M68k, AnInterruptUnmaskedByAnInstructionIsTakenAfterIt) {
    cpu.ipl = 7;
    pending_irq = 4;  // level 3, masked
    poke32(0x6C, 0x2000);
    program(0x1000, {0x46FC, 0x2000, 0x4E71});  // move #$2000,sr ; nop
    program(0x2000, {0x4E71});
    sync_to_interp();
    EXPECT_EQ(m68k_interp_run(1), 16 + 44);
    sync_from_interp();
    EXPECT_EQ(cpu.pc, 0x2000u);
    EXPECT_EQ(cpu.ipl, 3);
    EXPECT_EQ(peek32(0x8000 - 4), 0x1004u);
}

TEST_F(M68k, AnInterruptWakesAStoppedCpu) {
    cpu.ipl = 0;
    cpu.stopped = 1;
    cpu.pc = 0x1004;  // after the STOP
    pending_irq = 1;
    poke32(0x64, 0x2000);
    program(0x2000, {0x4E71});
    sync_to_interp();
    m68k_interp_run(1);
    sync_from_interp();
    EXPECT_EQ(cpu.stopped, 0);
    EXPECT_EQ(peek32(0x8000 - 4), 0x1004u);
}

// ---------------------------------------------------------------------------------------
// Status register, exceptions and the interrupt entry of `cpu`, outside the interpreter

TEST_F(M68k, SetSrExchangesStackPointersOnlyWhenSChanges) {
    cpu.s = 0;
    cpu.a[7] = 0x7000;
    cpu.other_sp = 0x9000;
    set_sr(0x2700);
    EXPECT_EQ(cpu.a[7], 0x9000u);
    EXPECT_EQ(cpu.other_sp, 0x7000u);
    set_sr(0x2700);
    EXPECT_EQ(cpu.a[7], 0x9000u);
    set_sr(0xFFFF);
    EXPECT_EQ(pack_sr(), 0xA71Fu);
    set_sr(0x0000);
    EXPECT_EQ(cpu.a[7], 0x7000u);
    EXPECT_EQ(cpu.other_sp, 0x9000u);
}

TEST_F(M68k, TakeExceptionFromUserStateStacksOnTheSupervisorStack) {
    cpu.s = 0;
    cpu.ipl = 3;
    cpu.t = 1;
    cpu.a[7] = 0x7000;
    cpu.other_sp = 0xF300;
    const uint32_t ssp = cpu.other_sp;
    poke32(47 * 4, 0x3456);
    cycle_count = 100;
    take_exception(47, 0x00BDEA);
    EXPECT_EQ(cpu.pc, 0x3456u);
    EXPECT_EQ(cycle_count, 134);
    EXPECT_EQ(cpu.s, 1);
    EXPECT_EQ(cpu.t, 0);
    EXPECT_EQ(cpu.ipl, 3);  // the mask is kept
    EXPECT_EQ(cpu.a[7], ssp - 6);
    EXPECT_EQ(cpu.other_sp, 0x7000u);
    EXPECT_EQ(peek16(ssp - 6), 0x8300u);  // old SR: T set, user, mask 3
    EXPECT_EQ(peek32(ssp - 4), 0x00BDEAu);
}

TEST_F(M68k, InterruptEntryOfTheDispatcherSetsTheMaskAndWakesTheCpu) {
    cpu.s = 1;
    cpu.ipl = 0;
    cpu.stopped = 1;
    cpu.pc = 0x1004;
    cpu.a[7] = 0x8001;  // odd: each frame word loses bit 0, A7 stays odd
    poke32(0x68, 0x2000);
    take_interrupt(2);
    EXPECT_EQ(cpu.stopped, 0);
    EXPECT_EQ(cpu.ipl, 2);
    EXPECT_EQ(cpu.pc, 0x2000u);
    EXPECT_EQ(cpu.a[7], 0x8001u - 6);
    EXPECT_EQ(peek16(0x7FFA), 0x2000u);  // old SR: supervisor, mask 0
    EXPECT_EQ(peek32(0x7FFC), 0x1004u);
    EXPECT_EQ(cycle_count, 44);
}

// Both interrupt entries, the interpreter's and the dispatcher's, go through the
// autovector whatever it holds, and read it only after the frame is written.
TEST_F(M68k, BothInterruptEntriesJumpThroughTheAutovectorReadAfterTheFrame) {
    struct entry_path {
        const char *name;
        uint32_t (*enter)(int level);  // takes the interrupt, returns the handler's address
    } paths[] = {
        {"interpreter",
         [](int level) {
             pending_irq = 1u << (level - 1);
             sync_to_interp();
             m68k_interp_run(1);  // the entry and the handler's first instruction, a nop
             sync_from_interp();
             return cpu.pc - 2;
         }},
        {"dispatcher",
         [](int level) {
             take_interrupt(level);
             return cpu.pc;
         }},
    };
    struct {
        const char *name;
        int level;
        uint32_t stack, want;
    } cases[] = {
        {"an autovector that holds 0", 1, 0x8000, 0x000000},
        // The stacked PC (0x1000) lands on the level-3 autovector at 0x6C.
        {"a frame written over the autovector", 3, 0x0070, 0x001000},
    };
    for (const auto &path : paths) {
        for (const auto &c : cases) {
            SetUp();
            cpu.ipl = 0;
            cpu.a[7] = c.stack;
            poke32(15 * 4, 0x3000);  // the uninitialised-interrupt vector, never used here
            for (uint32_t handler : {0x0000u, 0x1000u, 0x3000u}) program(handler, {0x4E71});
            EXPECT_EQ(path.enter(c.level), c.want) << path.name << ": " << c.name;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Hand-over

TEST_F(M68k, HandOverInUserStateKeepsBothStackPointers) {
    cpu.s = 0;
    cpu.ipl = 0;
    cpu.t = 1;
    cpu.a[7] = 0x7000;
    cpu.other_sp = 0x9000;
    for (int i = 0; i < 8; ++i) cpu.d[i] = 0x11111111u * uint32_t(i);
    cpu.n = cpu.v = 1;
    sync_to_interp();
    EXPECT_EQ(interp_holds_state, 1u);
    EXPECT_EQ(m68k_interp_read_reg(nullptr, m68k_reg_isp), 0x9000u);
    EXPECT_EQ(m68k_interp_read_reg(nullptr, m68k_reg_usp), 0x7000u);
    EXPECT_EQ(m68k_interp_read_reg(nullptr, m68k_reg_a7), 0x7000u);
    EXPECT_EQ(m68k_interp_read_reg(nullptr, m68k_reg_sr), 0x800Au);
    std::memset(&cpu, 0, sizeof cpu);
    sync_from_interp();
    EXPECT_EQ(interp_holds_state, 0u);
    EXPECT_EQ(cpu.s, 0);
    EXPECT_EQ(cpu.t, 1);
    EXPECT_EQ(cpu.n, 1);
    EXPECT_EQ(cpu.v, 1);
    EXPECT_EQ(cpu.a[7], 0x7000u);
    EXPECT_EQ(cpu.other_sp, 0x9000u);
    EXPECT_EQ(cpu.d[5], 0x55555555u);
    EXPECT_EQ(cpu.pc, 0x1000u);
}

TEST_F(M68k, TraceBitSurvivesARunWithoutATraceException) {
    cpu.t = 1;
    program(0x1000, {0x4E71, 0x4E71});
    sync_to_interp();
    EXPECT_EQ(m68k_interp_run(8), 8);
    sync_from_interp();
    EXPECT_EQ(cpu.t, 1);
    EXPECT_EQ(cpu.pc, 0x1004u);
    EXPECT_EQ(cpu.a[7], 0x8000u);
}

TEST_F(M68k, HandOverInSupervisorStateAndTheStoppedWord) {
    cpu.s = 1;
    cpu.stopped = 1;
    cpu.a[7] = 0x8000;
    cpu.other_sp = 0x6000;
    sync_to_interp();
    EXPECT_EQ(m68k_is_stopped(), 1);
    EXPECT_EQ(m68k_interp_read_reg(nullptr, m68k_reg_usp), 0x6000u);
    EXPECT_EQ(m68k_interp_read_reg(nullptr, m68k_reg_isp), 0x8000u);
    sync_from_interp();
    EXPECT_EQ(cpu.stopped, 1);
    EXPECT_EQ(cpu.other_sp, 0x6000u);
    cpu.stopped = 0;
    sync_to_interp();
    EXPECT_EQ(m68k_is_stopped(), 0);
    sync_from_interp();
    EXPECT_EQ(cpu.stopped, 0);
}

TEST_F(M68k, RefreshPassesTheLevelOnlyWhileTheInterpreterHoldsTheCpu) {
    cpu.ipl = 0;
    poke32(0x64, 0x2000);
    program(0x1000, {0x4E71, 0x4E71});
    program(0x2000, {0x4E71});
    sync_to_interp();  // nothing pending
    sync_from_interp();
    pending_irq = 1;
    refresh_interp_irq();  // not holding: nothing reaches the interpreter
    EXPECT_EQ(m68k_interp_run(1), 4);
    pending_irq = 0;
    sync_to_interp();
    pending_irq = 1;
    refresh_interp_irq();  // holding: the level is passed and taken
    EXPECT_EQ(m68k_interp_run(1), 48);
    sync_from_interp();
    EXPECT_EQ(cpu.ipl, 1);
}

// A device behind a replay write that schedules an event, as the video does.
int64_t event_cycle;
uint32_t replay_read(uint32_t address, int size) { return 0; }
void replay_write_schedules(uint32_t, int, uint32_t) { lower_cycle_deadline(event_cycle); }
std::vector<std::string> replay_calls;
uint32_t replay_read_logged(uint32_t address, int size) {
    char text[32];
    std::snprintf(text, sizeof text, "r%d %06X", size, unsigned(address));
    replay_calls.push_back(text);
    return 0x1234;
}
void replay_write_logged(uint32_t address, int size, uint32_t value) {
    char text[48];
    std::snprintf(text, sizeof text, "w%d %06X=%X", size, unsigned(address), unsigned(value));
    replay_calls.push_back(text);
}

TEST_F(M68k, LoweringTheDeadlineEndsTheSliceAfterTheCurrentInstruction) {
    // move.w d0,(a0) ; then nops
    program(0x1000, {0x3080});
    for (uint32_t a = 0x1002; a < 0x1100; a += 2) poke16(a, 0x4E71);
    cpu.a[0] = 0x4000;
    const interp_replay_hooks hooks{replay_read, replay_write_schedules};
    cycle_deadline = 500;

    // A cycle equal to the deadline changes nothing: the slice runs on.
    event_cycle = 500;
    sync_to_interp();
    interp_set_replay(&hooks);
    EXPECT_EQ(m68k_interp_run(100), 8 + 4 * 23);
    interp_set_replay(nullptr);
    sync_from_interp();
    EXPECT_EQ(cycle_deadline, 500);

    // An earlier cycle lowers the deadline and ends the slice after the move.
    cpu.pc = 0x1000;
    event_cycle = 300;
    sync_to_interp();
    interp_set_replay(&hooks);
    EXPECT_EQ(m68k_interp_run(100), 8);
    interp_set_replay(nullptr);
    sync_from_interp();
    EXPECT_EQ(cycle_deadline, 300);
    EXPECT_EQ(cpu.pc, 0x1002u);

    // Not holding the CPU: only the deadline moves.
    lower_cycle_deadline(200);
    EXPECT_EQ(cycle_deadline, 200);
}

TEST_F(M68k, ReplayModeAnswersReadsAndSwallowsWrites) {
    // move.l (a0),d0 ; move.l d0,-(a1) ; addq.w #1,(a2)
    program(0x1000, {0x2010, 0x2300, 0x5252});
    cpu.a[0] = 0x4001;  // odd: a replayed word access keeps bit 0, so the verifier sees it
    cpu.a[1] = 0x5000;
    cpu.a[2] = 0x6000;
    poke16(0x6000, 0x7777);
    replay_calls.clear();
    const interp_replay_hooks hooks{replay_read_logged, replay_write_logged};
    sync_to_interp();
    interp_set_replay(&hooks);
    m68k_interp_run(1);
    m68k_interp_run(1);
    m68k_interp_run(1);
    interp_set_replay(nullptr);
    sync_from_interp();
    const std::vector<std::string> expected = {
        "r2 004001", "r2 004003", "w2 004FFE=1234", "w2 004FFC=1234", "r2 006000", "w2 006000=1235"};
    EXPECT_EQ(replay_calls, expected);
    EXPECT_EQ(cpu.d[0], 0x12341234u);
    EXPECT_EQ(peek16(0x6000), 0x7777u);  // nothing written
}

TEST_F(M68k, MemoryFunctionsUseThePageMapAndTheEvenWordAddress) {
    poke16(0x4000, 0xABCD);
    EXPECT_EQ(interp_read16(0x4001), 0xABCDu);
    EXPECT_EQ(interp_read8(0x4001), 0xCDu);
    // A long across a 64 KB page boundary reaches each page through its own slot.
    interp_write32(0x1FFFE, 0x11223344);
    EXPECT_EQ(peek16(0x1FFFE), 0x1122u);
    EXPECT_EQ(peek16(0x20000), 0x3344u);
    EXPECT_EQ(interp_read32(0x1FFFE), 0x11223344u);
}

// ---------------------------------------------------------------------------------------
// Disassembler

TEST_F(M68k, DisassemblyText) {
    struct row {
        std::initializer_list<uint16_t> words;
        const char* text;
        unsigned length;
    } rows[] = {
        {{0x3080}, "move.w d0,(a0)", 2},
        {{0x48E7, 0xFFFE}, "movem.l d0-d7/a0-a6,-(a7)", 4},
        {{0x4CDF, 0x7FFF}, "movem.l (a7)+,d0-d7/a0-a6", 4},
        {{0x6604}, "bne.s $001006", 2},
        {{0x51C8, 0xFFFE}, "dbra d0,$001000", 4},
        {{0x0839, 0x0003, 0x0010, 0xF000}, "btst #$3,$10F000.l", 8},
        {{0x4E75}, "rts", 2},
        {{0x70FF}, "moveq #-$1,d0", 2},
        {{0x2F3B, 0x1006}, "move.l $001008(pc,d1.w),-(a7)", 4},
        {{0x4AFC}, "illegal", 2},
    };
    for (const row& r : rows) {
        program(0x1000, r.words);
        char text[128];
        unsigned length = m68k_interp_disassemble(text, 0x1000, m68k_cpu_68000);
        EXPECT_STREQ(text, r.text);
        EXPECT_EQ(length, r.length) << r.text;
    }
}

TEST_F(M68k, DisassemblyReadsExactlyTheDecodedLength) {
    // Every opcode word, followed by extension words that keep addresses in RAM.
    for (uint32_t w = 0; w < 65536; ++w) {
        program(0x1000, {uint16_t(w), 0x0000, 0x0000, 0x0000, 0x0000});
        char text[128];
        unsigned length = m68k_interp_disassemble(text, 0x1000, m68k_cpu_68000);
        const m68k_decoded& d = m68k_decode(uint16_t(w));
        ASSERT_EQ(length, 2u * d.length) << std::hex << w << " " << text;
        ASSERT_LT(std::strlen(text), 100u);
    }
}

}  // namespace
