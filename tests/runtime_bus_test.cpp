// The address map, the page map operations, the slow paths and the access log.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/bus.h"
#include "runtime/io.h"
#include "tests/runtime_doubles.h"

namespace {

// Accesses as the interpreter and the recompiled routines make them.
uint32_t read8(uint32_t address) {
    // This follows the fast path. The 24-bit address picks a 64 KB page in the read half of
    // page_map (page_map_read onward); a mapped page is read directly and a null one goes to
    // bus_read8. For example, 0x123456 is page 0x12, offset 0x3456.
    address &= 0xFFFFFF;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    return page ? page[address & 0xFFFF] : bus_read8(address);
}
uint32_t read16(uint32_t address) {
    // Bit 0 is cleared as well, so a word read at 0x800001 reads 0x800000.
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    return page ? uint32_t(page[address & 0xFFFF]) << 8 | page[(address & 0xFFFF) + 1]
                : bus_read16(address);
}
void write8(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    // Writes use page_map's first 512 entries directly, with no page_map_read offset. A null page,
    // such as ROM or I/O, goes to the slow path.
    uint8_t* page = page_map[address >> 16];
    if (page) page[address & 0xFFFF] = uint8_t(value);
    else bus_write8(address, value);
}
void write16(uint32_t address, uint32_t value) {
    address &= 0xFFFFFE;
    uint8_t* page = page_map[address >> 16];
    if (!page) return bus_write16(address, value);
    page[address & 0xFFFF] = uint8_t(value >> 8);
    page[(address & 0xFFFF) + 1] = uint8_t(value);
}

// Each seed gives the same bytes on every run, so the program and system images differ from each
// other but are reproducible.
std::vector<uint8_t> random_bytes(size_t size, unsigned seed) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 generator(seed);
    for (uint8_t& byte : bytes) byte = uint8_t(generator());
    return bytes;
}

class BusTest : public ::testing::Test {
protected:
    void SetUp() override { build(0x300000); }

    // doubles::reset clears the recorded device calls. bus_reset starts the machine in its
    // power-on choices, and all-zero input bytes stand for nothing pressed.
    void build(size_t program_size) {
        doubles::reset();
        program = random_bytes(program_size, 1);
        system = random_bytes(0x20000, 2);
        bus_init(bus_config{program.data(), program.size(), system.data(), 1});
        bus_reset();
        uint8_t released[10] = {};
        io_init(1);
        io_set_input(released);
    }

    std::vector<uint8_t> program;
    std::vector<uint8_t> system;
};

TEST_F(BusTest, AddressMapReadsEachRegionFromItsImage) {
    struct mapped { uint32_t address; int source; uint32_t offset; };  // 0 program, 1 system
    // Addresses below 0x80 show the system vectors and the rest of page 0 shows the program. The
    // window at 0x200000 starts at program offset 0x100000. System ROM repeats every 0x20000, so
    // 0xCF4321 maps to 0xF4321 - 0xE0000 = 0x14321.
    const mapped cases[] = {
        {0x000000, 1, 0x000000}, {0x00007F, 1, 0x00007F}, {0x000080, 0, 0x000080},
        {0x00FFFF, 0, 0x00FFFF}, {0x0F1234, 0, 0x0F1234}, {0x200000, 0, 0x100000},
        {0x2FFFFF, 0, 0x1FFFFF}, {0xC00000, 1, 0x000000}, {0xC10000, 1, 0x010000},
        {0xC20000, 1, 0x000000}, {0xCF4321, 1, 0x014321}, {0xC1FFFF, 1, 0x01FFFF},
    };
    for (const mapped& m : cases) {
        const std::vector<uint8_t>& image = m.source ? system : program;
        EXPECT_EQ(read8(m.address), image[m.offset]) << std::hex << m.address;
    }
    EXPECT_EQ(read16(0xC00002), uint32_t(system[2]) << 8 | system[3]);
    // Open bus.
    for (uint32_t address : {0x800000u, 0xBFFFFFu, 0xE00000u, 0xFFFFFFu}) {
        EXPECT_EQ(read8(address), 0xFFu) << std::hex << address;
        EXPECT_EQ(read16(address & ~1u), 0xFFFFu) << std::hex << address;
    }
}

TEST_F(BusTest, WritesToReadOnlyAndOpenRegionsChangeNothing) {
    uint32_t before = read16(0x000100);
    // These cover program ROM, the banked window, open bus, system ROM and open bus again. None of
    // them may change a byte or call a device double.
    for (uint32_t address : {0x000100u, 0x200100u, 0x800000u, 0xC00100u, 0xE00000u})
        write16(address, 0x1234);
    EXPECT_EQ(read16(0x000100), before);
    EXPECT_EQ(read8(0xC00100), system[0x100]);
    EXPECT_EQ(read16(0x800000), 0xFFFFu);
    EXPECT_TRUE(doubles::calls.empty());
}

TEST_F(BusTest, VectorPageShowsSystemVectorsUntilSwitched) {
    EXPECT_EQ(read8(0x000004), system[4]);
    // Only the first 0x80 bytes are switched; 0x80 reads the program under either choice.
    EXPECT_EQ(read8(0x000080), program[0x80]);
    bus_select_vectors(0);
    EXPECT_EQ(read8(0x000004), program[4]);
    EXPECT_EQ(read8(0x00007F), program[0x7F]);
    bus_select_vectors(1);
    EXPECT_EQ(read8(0x00007F), system[0x7F]);
}

TEST_F(BusTest, WorkRamAndSystemRomRepeat) {
    // Work RAM repeats every 64 KB across 0x100000 to 0x1FFFFF, so 0x1F0010 and 0x100010 are the
    // same byte.
    write16(0x100010, 0xBEEF);
    EXPECT_EQ(read16(0x1F0010), 0xBEEFu);
    write8(0x1F0013, 0x5A);
    EXPECT_EQ(read8(0x100013), 0x5Au);
    EXPECT_EQ(read8(0xC00000 + 0x20000), read8(0xC00000));
}

TEST_F(BusTest, BankRegisterSelectsWindowOfThreeMegabyteRom) {
    struct bank_case { uint32_t address; uint32_t value; int bytes; uint32_t shown; };
    // Words written at 0x2FFFF0 or 0x2FFFF6, and a byte at 0x2FFFFF, all reach the register.
    // Values 1, 3 and 0x0101 show offset 0x200000; values 2 and 0xFFF8 show 0x100000.
    const bank_case cases[] = {
        {0x2FFFF0, 1, 2, 0x200000},   {0x2FFFF0, 2, 2, 0x100000}, {0x2FFFF0, 3, 2, 0x200000},
        {0x2FFFF0, 0xFFF8, 2, 0x100000}, {0x2FFFFF, 1, 1, 0x200000}, {0x2FFFF6, 0x0101, 2, 0x200000},
    };
    for (const bank_case& c : cases) {
        bus_reset();
        if (c.bytes == 2) write16(c.address, c.value);
        else write8(c.address, c.value);
        EXPECT_EQ(read8(0x200000), program[c.shown]) << c.value;
        EXPECT_EQ(read8(0x2FFFFF), program[c.shown + 0xFFFFF]) << c.value;
    }
    bus_reset();
    // A word just below the register and a byte at the window's start leave the bank at its reset
    // value.
    write16(0x2FFFEE, 1);  // below the register
    write8(0x200000, 1);
    EXPECT_EQ(rom_bank_offset, 0u);
    EXPECT_EQ(read8(0x200000), program[0x100000]);
}

TEST_F(BusTest, SmallRomMirrorsIntoWindowAndIgnoresBankRegister) {
    // A 512 KB image repeats: 0x0F0010 reads offset 0x70010, and window address 0x290010 (0x90010
    // into the window) reads 0x10010.
    build(0x80000);  // 512 KB
    EXPECT_EQ(read8(0x080010), program[0x10]);
    EXPECT_EQ(read8(0x0F0010), program[0x70010]);
    EXPECT_EQ(read8(0x200010), program[0x10]);
    EXPECT_EQ(read8(0x290010), program[0x10010]);
    write16(0x2FFFF0, 1);
    EXPECT_EQ(rom_bank_offset, 0u);
    EXPECT_EQ(read8(0x200010), program[0x10]);
}

TEST_F(BusTest, BackupRamLockDropsWritesButKeepsReads) {
    // Backup RAM starts locked after reset, so this first write is dropped. 0xDF0000 later reads
    // the same byte as 0xD00000.
    write8(0xD00000, 0x11);
    EXPECT_EQ(read8(0xD00000), 0x00u);
    bus_lock_backup_ram(0);
    write8(0xD00000, 0x22);
    EXPECT_EQ(read8(0xDF0000), 0x22u);
    bus_lock_backup_ram(1);
    write8(0xD00000, 0x33);
    EXPECT_EQ(read8(0xD00000), 0x22u);
    bus_lock_backup_ram(0);
    write8(0xD00000, 0x00);
}

TEST_F(BusTest, ResetRestoresChoicesAndKeepsRamContents) {
    bus_lock_backup_ram(0);
    write16(0xD00100, 0xCAFE);
    write16(0x100100, 0xF00D);
    bus_select_vectors(0);
    write16(0x2FFFF0, 1);
    // Reset locks backup RAM again, selects the system vectors and returns the bank to 0x100000,
    // while RAM and backup RAM keep their bytes.
    bus_reset();
    EXPECT_EQ(read8(0x000000), system[0]);
    EXPECT_EQ(read8(0x200000), program[0x100000]);
    write16(0xD00100, 0x0000);  // locked again
    EXPECT_EQ(read16(0xD00100), 0xCAFEu);
    EXPECT_EQ(read16(0x100100), 0xF00Du);
    bus_lock_backup_ram(0);
    write16(0xD00100, 0);
    write16(0x100100, 0);
}

TEST_F(BusTest, SlowPathsDecodeVideoPaletteAndIo) {
    doubles::video_regs[0] = 0xA1B2;
    EXPECT_EQ(read8(0x3C0000), 0xA1u);
    EXPECT_EQ(read8(0x3C0001), 0xB2u);
    // The 0xA1B2 placed in register 0 shows at 0x3DFFF0 as well, and byte reads return its high
    // and low halves.
    EXPECT_EQ(read16(0x3DFFF0), 0xA1B2u);  // the video registers fill 128 KB

    doubles::calls.clear();
    write8(0x3C0007, 0x12);
    write8(0x400001, 0x34);
    write16(0x320000, 0x1234);
    write16(0x400100, 0xABCD);
    write8(0x400100, 0x99);
    // A video byte write becomes a word at the even address with the byte in both halves (0x12
    // gives 1212). A palette byte write merges into the existing word, so 0x99 over ABCD gives
    // 99CD. A sound word write passes on only its high byte, 0x12.
    const std::vector<std::string> expected = {
        "video_reg_write 3C0006 1212", "palette_write 400000 34", "sound_write_command 12",
        "palette_write 400100 ABCD", "palette_write 400100 99CD",
    };
    EXPECT_EQ(doubles::calls, expected);

    uint8_t input[10] = {0x08};
    io_set_input(input);
    // Input reads are inverted: input byte 0x08 in the high half is 0x0800, and ~0x0800 in 16 bits
    // is 0xF7FF.
    EXPECT_EQ(read16(0x300000), 0xF7FFu);
}

TEST_F(BusTest, PeekReadsMemoryOnlyAndTouchesNoDevice) {
    EXPECT_EQ(bus_peek16(0x300000), 0xFFFFu);
    EXPECT_EQ(bus_peek16(0x3C0000), 0xFFFFu);
    // 0x1000081 is cut to 24 bits and bit 0 is cleared, giving 0x000080, which is above the vector
    // page and so reads program bytes.
    EXPECT_EQ(bus_peek16(0x1000081), uint32_t(program[0x80]) << 8 | program[0x81]);
    EXPECT_TRUE(doubles::calls.empty());
    bus_log_begin();
    EXPECT_EQ(bus_peek16(0xC00000), uint32_t(system[0]) << 8 | system[1]);
    const bus_access* records = nullptr;
    // A peek made during a log block adds no record.
    EXPECT_EQ(bus_log_end(&records), 0u);
}

TEST_F(BusTest, LogRecordsEveryAccessInOrderAndKeepsMapChanges) {
    bus_log_begin();
    // While logging, every page slot is null, so each access takes a slow path and is recorded.
    for (int i = 0; i < 512; ++i) EXPECT_EQ(page_map[i], nullptr);
    write16(0x100020, 0x1234);
    EXPECT_EQ(read16(0x100020), 0x1234u);
    EXPECT_EQ(read8(0x800001), 0xFFu);
    write8(0x000010, 0x55);          // ROM: logged, then ignored
    write16(0x2FFFF0, 1);            // bank switch inside the block
    bus_lock_backup_ram(0);
    const bus_access* records = nullptr;
    size_t count = bus_log_end(&records);

    // bus_lock_backup_ram is not a bus access, so it adds no record. The ROM write is recorded
    // even though it changes nothing.
    const bus_access expected[] = {
        {1, 2, 0x100020, 0x1234}, {0, 2, 0x100020, 0x1234}, {0, 1, 0x800001, 0xFF},
        {1, 1, 0x000010, 0x55},   {1, 2, 0x2FFFF0, 0x0001},
    };
    ASSERT_EQ(count, std::size(expected));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(records[i].is_write, expected[i].is_write) << i;
        EXPECT_EQ(records[i].size, expected[i].size) << i;
        EXPECT_EQ(records[i].address, expected[i].address) << i;
        EXPECT_EQ(records[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(read16(0x1F0020), 0x1234u);
    // The bank switch and the unlock made inside the block stay in effect after bus_log_end: the
    // window now shows offset 0x200000, and backup RAM accepts writes.
    EXPECT_EQ(read8(0x200000), program[0x200000]);
    write8(0xD00000, 0x77);
    EXPECT_EQ(read8(0xD00000), 0x77u);
    write8(0xD00000, 0);
    bus_lock_backup_ram(1);
}

TEST_F(BusTest, LogGrowsPastItsFirstCapacityAndRestartsEachBlock) {
    bus_log_begin();
    // 10000 word writes check the records on both sides of index 4096. The writes must still reach
    // RAM, so 0x104000 holds 8192.
    for (uint32_t i = 0; i < 10000; ++i) write16(0x100000 + 2 * i, i);
    const bus_access* records = nullptr;
    size_t count = bus_log_end(&records);
    ASSERT_EQ(count, 10000u);
    EXPECT_EQ(records[4095].value, 4095u);
    EXPECT_EQ(records[4096].value, 4096u);
    EXPECT_EQ(records[9999].address, 0x100000u + 2 * 9999);
    EXPECT_EQ(read16(0x100000 + 2 * 8192), 8192u);

    // A new block starts counting from zero, so a single read returns a count of one.
    bus_log_begin();
    read8(0x100001);
    EXPECT_EQ(bus_log_end(&records), 1u);
    EXPECT_EQ(records[0].address, 0x100001u);
}

}  // namespace
