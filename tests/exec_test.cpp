// Tests of the execution core: interrupts between blocks, the stopped CPU, deadlines,
// mixed-mode bursts and their misses, verification reports, the miss-list file and
// the statistics line. Routines here are hand-written C++ that keep the routine
// contract; the 68000 code they stand for sits in a small test program ROM.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/m68k/m68k.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/exec.h"
#include "runtime/interp.h"
#include "video/video.h"

namespace {

constexpr uint32_t stack_top = 0x10F300;

std::vector<uint8_t> program_rom(0x100000, 0);
std::vector<uint8_t> system_rom(0x20000, 0);

void put16(std::vector<uint8_t>& rom, uint32_t address, uint16_t value) {
    rom[address] = uint8_t(value >> 8);
    rom[address + 1] = uint8_t(value);
}
void put32(std::vector<uint8_t>& rom, uint32_t address, uint32_t value) {
    put16(rom, address, uint16_t(value >> 16));
    put16(rom, address + 2, uint16_t(value));
}
void put_code(uint32_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t word : words) {
        put16(program_rom, address, word);
        address += 2;
    }
}

// Word accesses as a recompiled routine makes them: the page map, else the bus.
void routine_write16(uint32_t address, uint32_t value) {
    uint8_t* page = page_map[(address >> 16) & 0xFF];
    if (!page) return bus_write16(address & 0xFFFFFE, value);
    page[address & 0xFFFE] = uint8_t(value >> 8);
    page[(address & 0xFFFE) + 1] = uint8_t(value);
}

// A machine with the test ROM, the game's vectors, an empty routine table, and the
// CPU in supervisor state at 0x000400 with every interrupt enabled.
void start_machine(const entry_point* table, size_t count, uint32_t only_interp = 0) {
    put32(program_rom, 0, stack_top);
    put32(program_rom, 4, 0x000400);
    for (uint32_t level = 1; level <= 3; level++) put32(program_rom, 0x60 + 4 * level, 0x000500 + 0x10 * level);
    bus_init(bus_config{program_rom.data(), program_rom.size(), system_rom.data(), 1});
    bus_select_vectors(0);
    video_reset();
    install_entry_points(table, count, only_interp);
    cycle_count = 0;
    pending_irq = 0;
    watchdog_deadline = INT64_MAX;
    cpu_reset();
    cpu.ipl = 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Routines ----

// 0x000400: three NOPs, then falls through to 0x000406.
void nops_at_400() {
    if (cpu.pc != 0x000400) bad_entry(cpu.pc);
    cycle_count += 12;
    instruction_count += 3;
    cpu.pc = 0x000406;
}

// 0x000700: one NOP.
void nop_at_700() {
    if (cpu.pc != 0x000700) bad_entry(cpu.pc);
    cycle_count += 4;
    instruction_count += 1;
    cpu.pc = 0x000702;
}

// Level handlers at 0x000510, 0x000520, 0x000530: each one instruction, then 0x000400.
void handler_block() {
    if (cpu.pc != 0x000510 && cpu.pc != 0x000520 && cpu.pc != 0x000530) bad_entry(cpu.pc);
    cycle_count += 4;
    instruction_count += 1;
    cpu.pc = 0x000400;
}

}  // namespace

TEST(ExecInterrupts, PendingLevelsAreTakenBetweenBlocksByPriorityAndMask) {
    struct case_row {
        uint8_t pending;
        uint8_t mask;
        uint32_t expected_pc;  // after one dispatch pass that ends at the deadline
        uint8_t expected_mask;
    };
    const case_row rows[] = {
        {0x1, 0, 0x000400, 1},  // level 1 taken, its handler runs and jumps back
        {0x5, 0, 0x000400, 3},  // bits 0 and 2: level 3 first
        {0x2, 2, 0x000406, 2},  // a level equal to the mask is not taken
        {0x4, 7, 0x000406, 7},  // mask 7 keeps everything out
    };
    static const entry_point table[] = {{0x000400, nops_at_400}, {0x000510, handler_block},
                                        {0x000520, handler_block}, {0x000530, handler_block}};
    for (const case_row& row : rows) {
        start_machine(table, 4);
        pending_irq = row.pending;
        cpu.ipl = row.mask;
        dispatch(cycle_count + 1);
        EXPECT_EQ(cpu.ipl, row.expected_mask) << "pending " << int(row.pending);
        if (row.expected_pc == 0x000400) {
            // The interrupt cost 44 cycles and the handler block 4 more.
            EXPECT_EQ(cycle_count, 48) << "pending " << int(row.pending);
            EXPECT_EQ(cpu.a[7], stack_top - 6);
        } else {
            EXPECT_EQ(cycle_count, 12) << "pending " << int(row.pending);
        }
        EXPECT_EQ(cpu.pc, row.expected_pc);
    }
}

TEST(ExecDispatch, DeadlineNotLaterThanNowOnlySetsIt) {
    static const entry_point table[] = {{0x000400, nops_at_400}};
    start_machine(table, 1);
    cycle_count = 1000;
    pending_irq = 4;
    dispatch(1000);
    EXPECT_EQ(cycle_deadline, 1000);
    EXPECT_EQ(cpu.pc, 0x000400u);
    EXPECT_EQ(cpu.ipl, 0);
}

TEST(ExecDispatch, StoppedCpuJumpsToTheDeadlineUntilAnInterruptWakesIt) {
    put_code(0x000400, {0x4E72, 0x2000});  // stop #$2000
    start_machine(nullptr, 0);
    dispatch(5000);
    EXPECT_EQ(cpu.stopped, 1);
    EXPECT_EQ(cycle_count, 5000);
    dispatch(9000);
    EXPECT_EQ(cycle_count, 9000);
    pending_irq = 1;
    cpu.pc = 0x000404;
    put_code(0x000510, {0x4E71});  // nop
    dispatch(9001);
    EXPECT_EQ(cpu.stopped, 0);
    EXPECT_EQ(cpu.ipl, 1);
}

namespace {
// Lowers the deadline from inside a block, as a raster-timer write does.
void lowering_block() {
    if (cpu.pc != 0x000400) bad_entry(cpu.pc);
    cycle_count += 4;
    instruction_count += 1;
    lower_cycle_deadline(cycle_count);
    cpu.pc = 0x000400;
}
}  // namespace

TEST(ExecDispatch, DeadlineLoweredInsideABlockEndsTheDispatch) {
    static const entry_point table[] = {{0x000400, lowering_block}};
    start_machine(table, 1);
    dispatch(100000);
    EXPECT_EQ(cycle_count, 4);
    EXPECT_EQ(native_blocks, 1u);
}

TEST(ExecDispatch, InterpreterOnlyRunsInSlicesToTheDeadlineAndRecordsNothing) {
    put_code(0x000400, {0x60FE});  // bra.s * (10 cycles each)
    start_machine(nullptr, 0, 1);
    dispatch(250000);
    EXPECT_GE(cycle_count, 250000);
    EXPECT_LT(cycle_count, 250010);
    EXPECT_EQ(interpreted_instructions, 0u);
    char path[] = "/tmp/exec-misses-XXXXXX";
    close(mkstemp(path));
    ASSERT_EQ(dump_misses(path), 0);
    EXPECT_EQ(read_file(path), "");
    std::remove(path);
}

TEST(ExecDispatch, OddPcRunsInTheInterpreterEvenWithARoutineBelowIt) {
    EXPECT_EQ(lookup_routine(0x000401), nullptr);
    static const entry_point table[] = {{0x000400, nops_at_400}};
    start_machine(table, 1);
    EXPECT_EQ(lookup_routine(0x000400), nops_at_400);
    EXPECT_EQ(lookup_routine(0x000401), nullptr);
    EXPECT_EQ(lookup_routine(0x01000400), nullptr);
}

TEST(ExecSlots, RegionsRepeatsAndTheBankRule) {
    static const entry_point table[] = {{0x000400, nops_at_400}, {0x100000, nops_at_400},
                                        {0x200400, nops_at_400}, {0x2F0000, nops_at_400},
                                        {0x300000, nops_at_400}, {0xC00400, nops_at_400}};
    start_machine(table, 6);
    EXPECT_EQ(lookup_routine(0x100000), nullptr);
    EXPECT_EQ(lookup_routine(0x300000), nullptr);
    EXPECT_EQ(lookup_routine(0xC00400), nops_at_400);
    EXPECT_EQ(lookup_routine(0xC20400), nullptr);  // a repeat of the system ROM
    EXPECT_EQ(lookup_routine(0x200400), nops_at_400);
    rom_bank_offset = 0x100000;
    EXPECT_EQ(lookup_routine(0x200400), nullptr);
    EXPECT_EQ(lookup_routine(0x2F0000), nullptr);  // the whole window is refused
    rom_bank_offset = 0;
}

// A burst of NOPs records only its start; it stops without recording at an address
// that has a routine; a backward branch and a far forward jump are recorded.
TEST(ExecMisses, BurstRecordsItsStartAndBackwardOrFarJumps) {
    put_code(0x000400, {0x4E71, 0x4E71, 0x6004, 0x4E71, 0x4E71,  // nop, nop, bra.s +4 (to 0x40A)
                        0x4E71});
    put_code(0x00040A, {0x4EF9, 0x0000, 0x0600});  // 0x40A: jmp $000600
    put_code(0x000600, {0x4E71, 0x60FC});          // 0x600: nop; bra.s 0x600
    put_code(0x000700, {0x4E71});
    static const entry_point table[] = {{0x000700, nop_at_700}};
    start_machine(table, 1);
    dispatch(400);  // runs the loop at 0x600 until the deadline
    char path[] = "/tmp/exec-misses-XXXXXX";
    close(mkstemp(path));
    ASSERT_EQ(dump_misses(path), 0);
    EXPECT_EQ(read_file(path), "000400\n000600\n");
    std::remove(path);

    put_code(0x000800, {0x4E71, 0x4E71, 0x4EF9, 0x0000, 0x0700});  // nop, nop, jmp $000700
    start_machine(table, 1);
    cpu.pc = 0x000800;
    dispatch(21);  // the burst takes 20 cycles, then the routine's block ends the dispatch
    EXPECT_EQ(cpu.pc, 0x000702u);  // the burst stopped at 0x000700 and its routine ran
    EXPECT_EQ(native_blocks, 1u);
}

TEST(ExecMisses, BitmapSharesTheSystemRomRepeatsAndTheFileMergesExistingLines) {
    start_machine(nullptr, 0);
    record_miss(0x001235);
    record_miss(0x001234);
    record_miss(0xC20400);
    record_miss(0xC00400);  // same bit as 0xC20400
    record_miss(0x300000);  // outside the code regions
    record_miss(0x100000);
    char path[] = "/tmp/exec-misses-XXXXXX";
    int fd = mkstemp(path);
    const char existing[] = "c00400\n0x2000\n# a comment\n  0x001234 trailing\n";
    ASSERT_EQ(write(fd, existing, sizeof existing - 1), ssize_t(sizeof existing - 1));
    close(fd);
    testing::internal::CaptureStderr();
    ASSERT_EQ(dump_misses(path), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(path), "001234\n002000\nC00400\nC20400\n");
    EXPECT_EQ(said, std::string("[exec] 2 new entry points; ") + path + " now lists 4\n");
    std::remove(path);
    EXPECT_EQ(dump_misses("/nonexistent-folder/misses.txt"), -1);
}

TEST(ExecStats, InterpreterOnlyRunPrintsZeroNativeShare) {
    put_code(0x000400, {0x60FE});
    start_machine(nullptr, 0, 1);
    dispatch(1000);
    testing::internal::CaptureStderr();
    print_exec_stats();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[exec] native blocks 0, native instructions 0, interpreted instructions 0 (0.00% native), "
              "0 uncovered entry points\n");
}

TEST(ExecRunUntil, WatchdogResetKeepsTheClockAndLeavesLevelThreePending) {
    put_code(0x000400, {0x60FE});
    start_machine(nullptr, 0);
    cycle_count = 100;
    watchdog_kick();
    EXPECT_EQ(watchdog_deadline, 100 + 1622015);
    pending_irq = 3;
    run_until(watchdog_deadline + 5);
    EXPECT_EQ(pending_irq, 4);
    EXPECT_GE(cycle_count, 100 + 1622015 + 5);
    EXPECT_GT(watchdog_deadline, 100 + 1622015);
    EXPECT_EQ(cpu.ipl, 7);  // the CPU was reset
}

// ---- Verification ----

namespace {

// 0x000400: moveq #5,d0 ; move.w d0,(a0) -- with A0 = 0x100000. Each routine below
// makes the native run disagree with the interpreter's replay in one way.
enum class fault { none, reg, flag, value, missing_write, extra_write };
fault current_fault;

void store_block() {
    if (cpu.pc != 0x000400) bad_entry(cpu.pc);
    cycle_count += 12;
    instruction_count += 2;
    cpu.d[0] = current_fault == fault::reg ? 6 : 5;
    cpu.n = 0, cpu.z = current_fault == fault::flag ? 1 : 0, cpu.v = 0, cpu.c = 0;
    if (current_fault != fault::missing_write)
        routine_write16(cpu.a[0], current_fault == fault::value ? 6 : 5);
    if (current_fault == fault::extra_write) routine_write16(cpu.a[0] + 2, 5);
    cpu.pc = 0x000404;
}

std::string verify_once(fault which) {
    put_code(0x000400, {0x7005, 0x3080, 0x60FE});
    static const entry_point table[] = {{0x000400, store_block}};
    start_machine(table, 1);
    set_verify(1);
    cpu.a[0] = 0x100000;
    current_fault = which;
    testing::internal::CaptureStderr();
    dispatch(1);
    return testing::internal::GetCapturedStderr();
}

std::string disassembly_lines() {
    char first[128], second[128];
    m68k_interp_disassemble(first, 0x000400, 1);
    m68k_interp_disassemble(second, 0x000402, 1);
    return std::string("    000400  ") + first + "\n    000402  " + second + "\n";
}

}  // namespace

TEST(ExecVerify, AgreeingBlockReportsNothingAndKeepsTheNativeResult) {
    EXPECT_EQ(verify_once(fault::none), "");
    EXPECT_EQ(verified_blocks, 1u);
    EXPECT_EQ(mismatch_count, 0u);
    EXPECT_EQ(cycle_count, 12);
    EXPECT_EQ(cpu.pc, 0x000404u);
    EXPECT_EQ(page_map[page_map_read + 0x10][1], 5);
}

TEST(ExecVerify, EachKindOfDisagreementHasItsReport) {
    const std::string head = "[verify] MISMATCH in block entered at $000400 (2 instructions)\n";
    struct case_row {
        fault which;
        std::string body;
    };
    const case_row rows[] = {
        {fault::reg, "  D0 native 00000006 interp 00000005\n"},
        {fault::flag, "  SR native 2004 interp 2000 (XNZVC)\n"},
        {fault::value,
         "  bus: interpreter write16 $100000=5 where native did write16 $100000=6\n"
         "    native W16 $100000=6            interp W16 $100000=5\n"},
        {fault::missing_write,
         "  bus: interpreter write16 $100000=5 after native's last access\n"
         "    native                          interp W16 $100000=5\n"},
        {fault::extra_write,
         "  bus: interpreter made 1 accesses, native 2\n"
         "    native W16 $100000=5            interp W16 $100000=5\n"
         "    native W16 $100002=5            interp \n"},
    };
    for (const case_row& row : rows) {
        std::string said = verify_once(row.which);
        EXPECT_EQ(said, head + row.body + disassembly_lines());
    }
}

TEST(ExecVerify, TwentyFirstMismatchIsCountedButNotPrinted) {
    for (int i = 0; i < 20; i++) EXPECT_NE(verify_once(fault::reg), "");
    EXPECT_EQ(verify_once(fault::reg), "");
    EXPECT_EQ(mismatch_count, 21u);
    testing::internal::CaptureStderr();
    print_exec_stats();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.substr(0, said.find('\n') + 1), "[verify] 21 blocks checked, 21 mismatches\n");
}
