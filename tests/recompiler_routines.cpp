// The routine contract on small fixtures (tests/recompiler_fixtures.s), recompiled by
// the build: entry checks, deadline exits at back edges, when cycles become visible to
// the bus, the order of stack accesses, status-register writes and exceptions.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "recompiled/entry_table.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"

// The page slots read through page_map_read offsets. SetUp clears them all to null before each
// test, and only the bank test maps one.
uint8_t* page_map[512];
uint8_t* saved_page_map[512];
uint32_t rom_bank_offset;

namespace {

// Memory: a flat 16 MB behind the bus functions (every page slot is null unless a
// test maps one), with a log of every access and the clocks seen at it.
struct logged_access {
    bool write;
    int size;
    uint32_t address;
    uint32_t value;
    int64_t cycles;
    uint64_t instructions;
};

// Bus addresses index this vector directly, so every access must fall below 16 MB.
std::vector<uint8_t> memory(0x1000000);
std::vector<logged_access> accesses;
int64_t start_cycles;
uint64_t start_instructions;
uint8_t bank_a[0x10000], bank_b[0x10000];
bool bank_register_maps = false;

// Records each access with the cycles and instructions counted since run() began. Tests can then
// check that an instruction's cost was already added when its access happened.
void note(bool write, int size, uint32_t address, uint32_t value) {
    accesses.push_back({write, size, address, value, cycle_count - start_cycles,
                        instruction_count - start_instructions});
}

std::jmp_buf refused;
uint32_t refused_pc;

// Searches entry_table linearly for an exact address match and returns null when there is none.
recompiled_routine routine_at(uint32_t address) {
    for (size_t i = 0; i < entry_table_count; ++i)
        if (entry_table[i].address == address) return entry_table[i].routine;
    return nullptr;
}

class routine_test : public ::testing::Test {
protected:
    // Tests that loop over cases call SetUp again to reset. It also starts the CPU in supervisor
    // mode with A7 0x10F000 and the inactive pointer at 0x10E000. cycle_count starts at 1000, not
    // 0, so the start_cycles subtraction is exercised. The deadline is INT64_MAX so no routine
    // exits early unless a test lowers it.
    void SetUp() override {
        std::memset(page_map, 0, sizeof page_map);
        std::fill(memory.begin(), memory.end(), 0);
        cpu = cpu_state{};
        cpu.s = 1;
        cpu.ipl = 7;
        cpu.a[7] = 0x10F000;
        cpu.other_sp = 0x10E000;
        cycle_count = 1000;
        instruction_count = 0;
        cycle_deadline = INT64_MAX;
        accesses.clear();
        bank_register_maps = false;
    }

    // Calls the routine that has an entry at `address`, with cpu.pc = pc.
    void run(uint32_t address, uint32_t pc) {
        recompiled_routine r = routine_at(address);
        ASSERT_NE(r, nullptr) << std::hex << address;
        cpu.pc = pc;
        start_cycles = cycle_count;
        // The start counts are taken just before the call, so cycles() and instructions() measure
        // only this routine.
        start_instructions = instruction_count;
        r();
    }
    void run(uint32_t address) { run(address, address); }
    int64_t cycles() const { return cycle_count - start_cycles; }
    uint64_t instructions() const { return instruction_count - start_instructions; }
    // Stores big-endian, the 68000's byte order.
    void put_long(uint32_t a, uint32_t v) {
        memory[a] = uint8_t(v >> 24);
        memory[a + 1] = uint8_t(v >> 16);
        memory[a + 2] = uint8_t(v >> 8);
        memory[a + 3] = uint8_t(v);
    }
};

}  // namespace

uint32_t bus_read8(uint32_t a) {
    note(false, 1, a, memory[a]);
    return memory[a];
}
uint32_t bus_read16(uint32_t a) {
    const uint32_t v = uint32_t(memory[a]) << 8 | memory[a + 1];
    note(false, 2, a, v);
    return v;
}
void bus_write8(uint32_t a, uint32_t v) {
    note(true, 1, a, v);
    memory[a] = uint8_t(v);
    // A byte write to 0x2FFFF0 while the flag is set remaps the page slot to bank_b in the middle
    // of the routine.
    if (bank_register_maps && a == 0x2FFFF0) page_map[page_map_read + 0x20] = bank_b;
}
void bus_write16(uint32_t a, uint32_t v) {
    note(true, 2, a, v);
    memory[a] = uint8_t(v >> 8);
    memory[a + 1] = uint8_t(v);
}
// Jumps back to the setjmp in refuses(), recording the PC the routine refused.
[[noreturn]] void bad_entry(uint32_t pc) {
    refused_pc = pc;
    std::longjmp(refused, 1);
}

TEST_F(routine_test, polling_loop_returns_at_its_head_once_the_deadline_is_reached) {
    // Each pass: MOVE.B D0,abs.L (16) and BRA.S (10); the compare is >=.
    struct { int64_t deadline; int passes; } cases[] = {{0, 1}, {26, 1}, {27, 2}, {100, 4}};
    for (const auto& c : cases) {
        SetUp();
        cycle_deadline = cycle_count + c.deadline;
        run(0x1000);
        EXPECT_EQ(cpu.pc, 0x1000u);
        EXPECT_EQ(cycles(), 26 * c.passes) << c.deadline;
        EXPECT_EQ(instructions(), 2u * c.passes);
        // Each pass makes exactly one write, so the access count equals the pass count.
        ASSERT_EQ(accesses.size(), size_t(c.passes));
        EXPECT_EQ(accesses[0].address, 0x300001u);
        EXPECT_EQ(accesses[0].cycles, 16);  // the write sees its own instruction counted
    }
}

TEST_F(routine_test, a_read_of_a_port_sees_its_cycles_already_counted) {
    // The pushed long 0x4000 is the return address, and the routine's RTS lands there.
    cpu.a[7] -= 4;
    put_long(cpu.a[7], 0x4000);
    run(0x1100);
    ASSERT_EQ(accesses.size(), 3u);
    EXPECT_EQ(accesses[0].address, 0x320000u);
    EXPECT_EQ(accesses[0].cycles, 16);
    EXPECT_EQ(accesses[0].instructions, 1u);
    EXPECT_EQ(cpu.pc, 0x4000u);
    EXPECT_EQ(cycles(), 32);
}

TEST_F(routine_test, adds_before_an_access_are_merged_and_complete) {
    cpu.d[2] = 5;  // SUBQ.B leaves 4: BEQ.W is not taken
    cpu.a[7] -= 4;
    put_long(cpu.a[7], 0x4000);
    run(0x1200);
    ASSERT_GE(accesses.size(), 1u);
    EXPECT_TRUE(accesses[0].write);
    EXPECT_EQ(accesses[0].cycles, 4 + 12 + 14);
    EXPECT_EQ(accesses[0].instructions, 3u);
}

TEST_F(routine_test, dbra_counts_down_and_expires) {
    // Counter 0 expires at once (14); counter 1 loops once (10) and then expires.
    struct { uint32_t counter; int64_t cycles; uint32_t after; } cases[] = {
        {0x12340000, 14 + 16, 0x1234FFFF}, {0x12340001, 10 + 14 + 16, 0x1234FFFF}};
    for (const auto& c : cases) {
        SetUp();
        cpu.d[3] = c.counter;
        cpu.a[7] -= 4;
        put_long(cpu.a[7], 0x4000);
        run(0x1300);
        EXPECT_EQ(cpu.d[3], c.after);
        EXPECT_EQ(cycles(), c.cycles);
    }
}

TEST_F(routine_test, dbne_with_a_true_condition_costs_14_and_keeps_the_counter) {
    // Z clear makes NE true, so DBNE falls through without touching the counter.
    cpu.z = 0;
    cpu.d[3] = 7;
    cpu.a[7] -= 4;
    put_long(cpu.a[7], 0x4000);
    run(0x1340);
    EXPECT_EQ(cpu.d[3], 7u);
    EXPECT_EQ(cycles(), 14 + 16);
}

TEST_F(routine_test, a_bank_write_changes_the_page_the_next_read_uses) {
    // The slot starts on bank_a, whose first byte is 0x11. The expected 0x2233 is bank_b's first
    // two bytes, so the read must use the page mapped by the earlier write.
    page_map[page_map_read + 0x20] = bank_a;
    bank_a[0] = 0x11;
    bank_b[0] = 0x22;
    bank_b[1] = 0x33;
    bank_register_maps = true;
    cpu.a[7] -= 4;
    put_long(cpu.a[7], 0x4000);
    run(0x1400);
    EXPECT_EQ(cpu.d[4] & 0xFFFF, 0x2233u);
}

TEST_F(routine_test, a_status_register_write_returns_with_the_next_instruction) {
    run(0x1500);
    EXPECT_EQ(cpu.pc, 0x1504u);
    // The status-register write cleared the mask but kept S, and the routine returned right after
    // it at 0x1504.
    EXPECT_EQ(cpu.ipl, 0);
    EXPECT_EQ(cpu.s, 1);
    EXPECT_EQ(cycles(), 16);
    EXPECT_EQ(instructions(), 1u);
}

TEST_F(routine_test, exceptions_stack_their_pc_and_count_their_cost) {
    struct { uint32_t address; uint32_t vector; uint32_t stacked; int64_t cycles; } cases[] = {
        {0x1600, 47, 0x1602, 4 + 34},      // TRAP #15
        {0x1640, 4, 0x1640, 0 + 34},       // ILLEGAL: its own address, no cycles of its own
        {0x1680, 5, 0x1684, 144 + 34},     // DIVU #0: the full cost, then the exception
    };
    for (const auto& c : cases) {
        SetUp();
        // Each case's vector slot points at 0xABCD00, so reaching that PC shows the vector was
        // taken.
        put_long(c.vector * 4, 0xABCD00);
        cpu.d[5] = 0x1234;
        run(c.address);
        EXPECT_EQ(cpu.pc, 0xABCD00u) << std::hex << c.address;
        EXPECT_EQ(cycles(), c.cycles) << std::hex << c.address;
        EXPECT_EQ(instructions(), 1u);
        const uint32_t sp = cpu.a[7];
        // The frame holds SR at SP and the stacked PC at SP+2 through SP+5.
        EXPECT_EQ(uint32_t(memory[sp + 2]) << 24 | memory[sp + 3] << 16 | memory[sp + 4] << 8 | memory[sp + 5],
                  c.stacked);
        // D5 keeps 0x1234, so DIVU by zero left its destination unchanged.
        EXPECT_EQ(cpu.d[5], 0x1234u);
    }
}

TEST_F(routine_test, chk_within_bounds_sets_z_and_leaves_n) {
    // D6 = 0 lies within the bound, so no exception occurs. The flag checks show Z set, N kept, V
    // and C cleared.
    cpu.d[6] = 0;
    cpu.n = 1;
    cpu.v = cpu.c = 1;
    cpu.a[7] -= 4;
    put_long(cpu.a[7], 0x4000);
    run(0x16C0);
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(cpu.n, 1);
    EXPECT_EQ(cpu.v, 0);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.pc, 0x4000u);
}

TEST_F(routine_test, stack_writes_come_in_the_order_of_the_interpreter) {
    cpu.d[1] = 0x11223344;
    cpu.a[7] = 0x10F000;
    put_long(0x10F000 - 4, 0);
    run(0x1700);
    ASSERT_GE(accesses.size(), 2u);
    // The predecrement long write is split into two word writes, the lower address last.
    EXPECT_EQ(accesses[0].address, 0x10EFFEu);  // MOVE.L to -(A7): low word first
    EXPECT_EQ(accesses[0].value, 0x3344u);
    EXPECT_EQ(accesses[1].address, 0x10EFFCu);
    EXPECT_EQ(accesses[1].value, 0x1122u);

    SetUp();
    run(0x1740);  // JSR pushes the return address high word first
    ASSERT_EQ(accesses.size(), 2u);
    EXPECT_EQ(accesses[0].address, 0x10EFFCu);
    EXPECT_EQ(accesses[0].value, 0x0000u);
    EXPECT_EQ(accesses[1].address, 0x10EFFEu);
    // 0x1746 is the return address, the address after the JSR.
    EXPECT_EQ(accesses[1].value, 0x1746u);
    EXPECT_EQ(cpu.pc, 0x1800u);
    EXPECT_EQ(cycles(), 20);
}

TEST_F(routine_test, rte_to_user_mode_raises_a7_before_the_stack_pointers_swap) {
    cpu.a[7] = 0x10F000;
    memory[0x10F000] = 0x00;  // SR 0x0015: user mode, X, Z and C
    memory[0x10F001] = 0x15;
    put_long(0x10F002, 0x2468);
    run(0x1780);
    EXPECT_EQ(cpu.pc, 0x2468u);
    EXPECT_EQ(cpu.s, 0);
    // RTE pops six bytes, so the supervisor pointer 0x10F006 is saved as the inactive one and the
    // old inactive pointer 0x10E000 becomes A7.
    EXPECT_EQ(cpu.other_sp, 0x10F006u);
    EXPECT_EQ(cpu.a[7], 0x10E000u);
    EXPECT_EQ(cycles(), 20);
}

TEST_F(routine_test, move_to_usp_writes_the_inactive_pointer_or_a7_in_user_mode) {
    cpu.a[3] = 0x12345678;
    cpu.a[7] -= 4;
    put_long(cpu.a[7], 0x4000);
    run(0x1840);
    EXPECT_EQ(cpu.other_sp, 0x12345678u);
    // In supervisor mode the move changes only other_sp. The pushed 0x4000 is popped by the RTS.
    EXPECT_EQ(cycles(), 4 + 16);

    SetUp();
    cpu.s = 0;
    cpu.a[3] = 0x10E800;
    put_long(0x10E800, 0x4000);
    run(0x1840);
    EXPECT_EQ(cpu.other_sp, 0x10E000u);  // the supervisor pointer is untouched
    EXPECT_EQ(cpu.a[7], 0x10E804u);      // A7 took A3, then RTS popped from it
    EXPECT_EQ(cpu.pc, 0x4000u);
}

// Calls the routine with an entry at `address` with cpu.pc = pc; true when it refused.
bool refuses(uint32_t address, uint32_t pc) {
    recompiled_routine r = routine_at(address);
    cpu.pc = pc;
    if (setjmp(refused) != 0) return true;
    r();
    return false;
}

TEST_F(routine_test, a_routine_refuses_every_pc_it_does_not_list_and_changes_nothing) {
    // The three PCs tried are odd, beyond 24 bits, and even but not an entry of the routine at
    // 0x1000.
    for (uint32_t pc : {0x1001u, 0x1000u | 0x1000000u, 0x1002u}) {
        SetUp();
        cpu_state before = cpu;
        before.pc = pc;
        EXPECT_TRUE(refuses(0x1000, pc)) << std::hex << pc;
        EXPECT_EQ(refused_pc, pc);
        // Comparing the whole state with a copy that differs only in pc shows the refusal wrote
        // nothing else.
        EXPECT_EQ(std::memcmp(&cpu, &before, sizeof cpu), 0);
        EXPECT_EQ(cycle_count, 1000);
        EXPECT_TRUE(accesses.empty());
    }
}

TEST(entry_table, fingerprints_the_image_it_was_made_from) {
    EXPECT_EQ(entry_table_program_rom.present, 1u);
    EXPECT_NE(entry_table_program_rom.crc32, 0u);
    EXPECT_EQ(entry_table_system_rom.present, 0u);
    // Entries must be strictly ascending by address, so no two entries share an address.
    for (size_t i = 1; i < entry_table_count; ++i) EXPECT_LT(entry_table[i - 1].address, entry_table[i].address);
}
