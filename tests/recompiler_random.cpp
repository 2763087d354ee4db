// The recompiler's differential test and the entry table's invariants, over random
// 68000 programs that the build assembled and recompiled (recompiler_random_gen.cpp).
//
// Each program runs block by block as the dispatcher would run it: the routine found
// for the PC runs natively, then the interpreter runs the same number of instructions
// from the same state over its own copy of memory, and the two are compared: D0-D7,
// A0-A7, the other stack pointer, the PC, the status register and every bus access in
// order, and the cycles, allowing the differences the routines make on purpose. The
// deadline of each block is random, so loops also exit at their back edges.
//
//   recompiler-random IMAGE SEEDS
// prints the totals and a last line "N passed, M failed" (blocks, then the invariants).
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/m68k/decoder.h"
#include "platform/m68k/m68k.h"
#include "recompiled/entry_table.h"
#include "recompiler/program.h"
#include "recompiler/rom_code.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"

// Globals, so all 512 slots start null and are never filled here.
uint8_t* page_map[512];
uint8_t* saved_page_map[512];
uint32_t rom_bank_offset;

namespace {

// A ROM image larger than this is refused in main, so the whole image sits in the write-ignored
// range.
constexpr uint32_t rom_end = 0x100000;  // writes below this are ignored, as to ROM
// Two separate copies: routines write one and the interpreter the other, so each side's writes
// affect only its own run.
std::vector<uint8_t> native_memory(0x1000000), interp_memory(0x1000000);
// Cleared before each block and compared access by access in compare.
std::vector<bus_access> native_log, interp_log;

uint32_t read_byte(const std::vector<uint8_t>& m, uint32_t a) { return m[a & 0xFFFFFF]; }
uint32_t read_word(const std::vector<uint8_t>& m, uint32_t a) {
    // Bit 0 is cleared, so a word read at 0x1001 reads the bytes at 0x1000 and 0x1001.
    a &= 0xFFFFFE;
    return uint32_t(m[a]) << 8 | m[a + 1];
}
void write_byte(std::vector<uint8_t>& m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    // Writes below rom_end are dropped, though the callers have already logged them.
    if (a >= rom_end) m[a] = uint8_t(v);
}
void write_word(std::vector<uint8_t>& m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFE;
    if (a < rom_end) return;
    m[a] = uint8_t(v >> 8);
    m[a + 1] = uint8_t(v);
}

// Where bad_entry jumps back to while an entry probe is running.
std::jmp_buf entry_refused;
// True only while an accepts probe runs a routine.
bool expect_bad_entry = false;

}  // namespace

// The native side's bus: every slot of page_map is null, so each access lands here.
uint32_t bus_read8(uint32_t a) {
    const uint32_t v = read_byte(native_memory, a);
    native_log.push_back({0, 1, a & 0xFFFFFF, v});
    return v;
}
uint32_t bus_read16(uint32_t a) {
    const uint32_t v = read_word(native_memory, a);
    native_log.push_back({0, 2, a & 0xFFFFFF, v});
    return v;
}
void bus_write8(uint32_t a, uint32_t v) {
    // Logged before the ROM check, so a write to ROM still shows on both sides' logs.
    native_log.push_back({1, 1, a & 0xFFFFFF, v & 0xFF});
    write_byte(native_memory, a, v);
}
void bus_write16(uint32_t a, uint32_t v) {
    native_log.push_back({1, 2, a & 0xFFFFFF, v & 0xFFFF});
    write_word(native_memory, a, v);
}

// Called for a PC the routine does not contain: during a probe it longjmps back to accepts,
// otherwise it reports the PC and aborts.
[[noreturn]] void bad_entry(uint32_t pc) {
    if (expect_bad_entry) std::longjmp(entry_refused, 1);
    std::fprintf(stderr, "fatal: recompiled routine entered at $%06X, which it does not contain\n", pc);
    std::abort();
}

// The interpreter's memory functions over its own copy, masked as the runtime's are.
uint32_t interp_read8(uint32_t a) {
    const uint32_t v = read_byte(interp_memory, a);
    interp_log.push_back({0, 1, a & 0xFFFFFF, v});
    return v;
}
uint32_t interp_read16(uint32_t a) {
    const uint32_t v = read_word(interp_memory, a);
    interp_log.push_back({0, 2, a & 0xFFFFFE, v});
    return v;
}
uint32_t interp_read32(uint32_t a) {
    // The high word is read first so the two logged reads keep address order.
    const uint32_t high = interp_read16(a);
    return high << 16 | interp_read16(a + 2);
}
void interp_write8(uint32_t a, uint32_t v) {
    interp_log.push_back({1, 1, a & 0xFFFFFF, v & 0xFF});
    write_byte(interp_memory, a, v);
}
void interp_write16(uint32_t a, uint32_t v) {
    interp_log.push_back({1, 2, a & 0xFFFFFE, v & 0xFFFF});
    write_word(interp_memory, a, v);
}
void interp_write32(uint32_t a, uint32_t v) {
    interp_write16(a, v >> 16);
    interp_write16(a + 2, v & 0xFFFF);
}
// Fetches are not logged, so the interpreter's log holds data accesses only.
uint32_t interp_fetch16(uint32_t a) { return read_word(interp_memory, a); }
uint32_t interp_fetch32(uint32_t a) { return read_word(interp_memory, a) << 16 | read_word(interp_memory, a + 2); }
// PC-relative reads are logged as plain reads, with no kind of their own.
uint32_t interp_read_pc8(uint32_t a) { return interp_read8(a); }
uint32_t interp_read_pc16(uint32_t a) { return interp_read16(a); }
uint32_t interp_read_pc32(uint32_t a) { return interp_read32(a); }
uint32_t interp_read_dasm16(uint32_t a) { return read_word(interp_memory, a); }
uint32_t interp_read_dasm32(uint32_t a) { return interp_fetch32(a); }

namespace {

// A fixed seed, so the same image and seeds give the same states and deadlines on every run.
std::mt19937 rng(20261217);

std::string access_text(const bus_access& a) {
    char text[48];
    // E.g. a word write of 0x1234 at 0x10F000 reads "W16 $10F000=1234"; size 2 times 8 gives 16.
    std::snprintf(text, sizeof text, "%s%d $%06X=%X", a.is_write ? "W" : "R", a.size * 8, a.address, a.value);
    return text;
}

void load_interpreter(const cpu_state& s) {
    // T at bit 15, S at 13, the mask at 8-10, X N Z V C at 4-0; e.g. S = 1, ipl = 7, Z = 1 gives
    // 0x2704.
    const uint32_t sr = uint32_t(s.t) << 15 | uint32_t(s.s) << 13 | uint32_t(s.ipl) << 8 |
                        uint32_t(s.x) << 4 | uint32_t(s.n) << 3 | uint32_t(s.z) << 2 |
                        uint32_t(s.v) << 1 | s.c;
    m68k_interp_write_reg(m68k_reg_sr, sr);
    // cpu_state keeps the active stack pointer in a[7] and the other in other_sp; the interpreter
    // takes USP and ISP apart, so S picks which is which.
    m68k_interp_write_reg(m68k_reg_usp, s.s ? s.other_sp : s.a[7]);
    m68k_interp_write_reg(m68k_reg_isp, s.s ? s.a[7] : s.other_sp);
    for (int i = 0; i < 8; ++i) m68k_interp_write_reg(m68k_reg_d0 + i, s.d[i]);
    for (int i = 0; i < 8; ++i) m68k_interp_write_reg(m68k_reg_a0 + i, s.a[i]);
    m68k_interp_write_reg(m68k_reg_pc, s.pc);
    // No interrupt or STOP state is left from the previous block.
    m68k_interp_set_irq_level(0);
    m68k_clear_stopped();
}

// Compares the native result with the interpreter's; returns the differences.
std::string compare(const cpu_state& native) {
    // Collects every difference rather than stopping at the first.
    std::string fault;
    char text[128];
    for (int i = 0; i < 8; ++i) {
        const uint32_t d = m68k_interp_read_reg(nullptr, m68k_reg_d0 + i);
        const uint32_t a = m68k_interp_read_reg(nullptr, m68k_reg_a0 + i);
        if (d != native.d[i]) {
            std::snprintf(text, sizeof text, "  D%d native %08X interp %08X\n", i, native.d[i], d);
            fault += text;
        }
        if (a != native.a[i]) {
            std::snprintf(text, sizeof text, "  A%d native %08X interp %08X\n", i, native.a[i], a);
            fault += text;
        }
    }
    const uint32_t sr = m68k_interp_read_reg(nullptr, m68k_reg_sr);
    // The inactive stack pointer is chosen by the interpreter's own S bit (0x2000).
    const uint32_t other = (sr & 0x2000) ? m68k_interp_read_reg(nullptr, m68k_reg_usp)
                                         : m68k_interp_read_reg(nullptr, m68k_reg_isp);
    const uint32_t pc = m68k_interp_read_reg(nullptr, m68k_reg_pc);
    const uint32_t native_sr = pack_sr();
    if (pc != native.pc) {
        std::snprintf(text, sizeof text, "  PC native %06X interp %06X\n", native.pc, pc);
        fault += text;
    }
    if (other != native.other_sp) {
        std::snprintf(text, sizeof text, "  other SP native %08X interp %08X\n", native.other_sp, other);
        fault += text;
    }
    // Only the bits of 0xA71F are compared.
    if ((sr ^ native_sr) & 0xA71F) {
        std::snprintf(text, sizeof text, "  SR native %04X interp %04X (XNZVC)\n", native_sr, sr);
        fault += text;
    }
    const size_t n = std::max(native_log.size(), interp_log.size());
    // A difference in length alone marks the bus as different; otherwise the loop stops at the
    // first differing entry.
    bool bus_differs = native_log.size() != interp_log.size();
    for (size_t j = 0; j < n && !bus_differs; ++j) {
        const bus_access &a = native_log[j], &b = interp_log[j];
        bus_differs = a.is_write != b.is_write || a.size != b.size || a.address != b.address || a.value != b.value;
    }
    if (bus_differs) {
        fault += "  bus:\n";
        // Prints at most 24 entries side by side, leaving a side blank where its log is shorter.
        for (size_t j = 0; j < n && j < 24; ++j) {
            std::snprintf(text, sizeof text, "    native %-24s interp %s\n",
                          j < native_log.size() ? access_text(native_log[j]).c_str() : "",
                          j < interp_log.size() ? access_text(interp_log[j]).c_str() : "");
            fault += text;
        }
    }
    return fault;
}

// What a routine charges for an instruction that cost the interpreter `cycles`: the
// same, except that MULU and MULS take no part that grows with the source, a DBcc
// whose condition holds costs 14, and an instruction that raises an exception counts
// its own cost before the exception's 34 (an ILLEGAL word has no cost of its own).
int64_t routine_cost(uint32_t pc, int64_t cycles) {
    // Decodes the first word at pc in the interpreter's memory to pick the rule.
    const m68k_decoded& d = m68k_decode(uint16_t(read_word(interp_memory, pc)));
    switch (d.op) {
    case m68k_op::mulu: case m68k_op::muls:
        return d.base_cycles;
    case m68k_op::dbcc:
        // A DBcc the interpreter charged 12 is charged 14; any other count passes unchanged.
        return cycles == 12 ? 14 : cycles;
    case m68k_op::trap: case m68k_op::line_a: case m68k_op::line_f:
        return d.base_cycles + 34;
    case m68k_op::chk:
        // For CHK the interpreter's 40 marks the exception case, charged as its own base cost plus
        // 34; DIVU and DIVS do the same with 38.
        return cycles == 40 ? d.base_cycles + 34 : cycles;
    case m68k_op::divu: case m68k_op::divs:
        return cycles == 38 ? d.base_cycles + 34 : cycles;
    default:
        return cycles;
    }
}

// Random state for a block: registers biased toward edge values, even addresses above rom_end,
// supervisor mode.
cpu_state random_state(uint32_t pc) {
    cpu_state s{};
    const uint32_t special[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x80000000, 0xFFFFFFFF};
    // One time in four a data register takes one of the ten edge values instead of a random word.
    for (int i = 0; i < 7; ++i) s.d[i] = rng() % 4 == 0 ? special[rng() % 10] : uint32_t(rng());
    s.d[7] = rng() & 0xFFFF00FF;
    // Even addresses from 0x400000 to 0xBFFFFE, all above rom_end, so stores through them land in
    // memory.
    for (int i = 0; i < 5; ++i) s.a[i] = 0x400000 + (rng() & 0x7FFFFE);
    s.a[5] = 0;
    s.a[6] = 0x10D000;
    s.a[7] = 0x10F000;
    s.other_sp = 0x10E000;
    // Always supervisor, since main only runs routines in supervisor mode.
    s.s = 1;
    s.ipl = uint8_t(rng() & 7);
    // Each of the five flags takes one bit of a single random word.
    const uint32_t flags = rng();
    s.x = flags & 1;
    s.n = flags >> 1 & 1;
    s.z = flags >> 2 & 1;
    s.v = flags >> 3 & 1;
    s.c = flags >> 4 & 1;
    s.pc = pc;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: recompiler-random IMAGE SEEDS\n", stderr);
        return 2;
    }
    std::ifstream image_file(argv[1], std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(image_file)), std::istreambuf_iterator<char>());
    // An empty image fails here too, as does one that would not fit below rom_end.
    if (image.empty() || image.size() > rom_end) {
        std::fprintf(stderr, "recompiler-random: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<uint32_t> starts;
    {
        std::ifstream seeds(argv[2]);
        for (std::string line; std::getline(seeds, line);)
            if (!line.empty()) starts.push_back(uint32_t(std::stoul(line, nullptr, 16)));
    }
    std::copy(image.begin(), image.end(), native_memory.begin());
    // Both sides start from identical memory.
    interp_memory = native_memory;
    m68k_interp_init();
    m68k_interp_select_cpu(m68k_cpu_68000);

    std::unordered_map<uint32_t, recompiled_routine> routines;
    // Lookup from entry address to routine, used to find the routine for each block's PC.
    for (size_t i = 0; i < entry_table_count; ++i) routines[entry_table[i].address] = entry_table[i].routine;

    // The differential run.
    uint64_t blocks = 0, mismatches = 0, instructions = 0, deadline_exits = 0;
    // Five passes over every seed, each drawing new registers and deadlines from rng.
    for (int pass = 0; pass < 5; ++pass) {
        for (uint32_t start : starts) {
            // A walk ends at start + 0x7F0, after 80 blocks, or where the checks below break off.
            const uint32_t end = start + 0x7F0;
            cpu = random_state(start);
            for (int b = 0; b < 80 && cpu.pc != end; ++b) {
                // A PC without a routine is the interpreter's; so is user mode, where the
                // interpreter raises privilege violations that routines never raise (a
                // corrupted stack can make RTE leave supervisor mode).
                auto found = routines.find(cpu.pc);
                if (found == routines.end() || !cpu.s) break;
                const cpu_state before = cpu;
                // A deadline 0 to 399 cycles ahead, so a routine can leave at a loop's back edge.
                cycle_deadline = cycle_count + int64_t(rng() % 400);
                native_log.clear();
                interp_log.clear();
                const uint64_t first = instruction_count;
                const int64_t start_cycles = cycle_count;
                found->second();
                // The routine's instruction count sets how many steps the interpreter runs.
                const uint64_t n = instruction_count - first;
                const cpu_state native = cpu;
                const int64_t native_cycles = cycle_count - start_cycles;
                // The interpreter restarts from the state before the block, not from its own
                // previous result.
                load_interpreter(before);
                int64_t expected_cycles = 0;
                for (uint64_t i = 0; i < n; ++i) {
                    const uint32_t pc = m68k_interp_read_reg(nullptr, m68k_reg_pc);
                    // Each step's interpreter cycles go through routine_cost before being summed,
                    // so only the intended differences are allowed.
                    expected_cycles += routine_cost(pc, m68k_interp_run(1));
                }
                std::string fault = compare(native);
                if (native_cycles != expected_cycles) {
                    char text[96];
                    std::snprintf(text, sizeof text, "  cycles native %lld interp %lld (after the intended differences)\n",
                                  (long long)native_cycles, (long long)expected_cycles);
                    fault += text;
                }
                ++blocks;
                instructions += n;
                // Counts the blocks that ended with the cycle count at or past the deadline.
                if (cycle_count >= cycle_deadline) ++deadline_exits;
                if (!fault.empty()) {
                    if (++mismatches <= 20)
                        std::printf("MISMATCH in block entered at $%06X (%llu instructions)\n%s", before.pc,
                                    (unsigned long long)n, fault.c_str());
                    // Only the first 20 mismatches are printed; resyncing memory keeps one
                    // difference from repeating in every later block.
                    interp_memory = native_memory;  // go on from the native results
                }
                // The next block starts from the native result.
                cpu = native;
            }
        }
    }
    std::printf("random differential: %llu blocks checked (%llu instructions, %llu ended at "
                "the deadline), %llu mismatches\n",
                (unsigned long long)blocks, (unsigned long long)instructions,
                (unsigned long long)deadline_exits, (unsigned long long)mismatches);

    // The entry table's invariants.
    uint64_t invariant_faults = 0;
    // Counts every fault but prints only the first 20.
    auto fault = [&](const char* what, uint32_t address) {
        if (++invariant_faults <= 20) std::printf("entry table: %s at $%06X\n", what, address);
    };
    for (size_t i = 0; i < entry_table_count; ++i) {
        const uint32_t a = entry_table[i].address;
        // Addresses must rise strictly, so a duplicate address is a fault too.
        if (i > 0 && a <= entry_table[i - 1].address) fault("not ascending", a);
        if ((a & 1) || code_region(a) < 0) fault("odd or outside the code regions", a);
        if (!entry_table[i].routine) fault("no routine", a);
    }
    // Every routine accepts its own records, and refuses odd, high and foreign PCs.
    for (size_t i = 0; i < entry_table_count; ++i) {
        const entry_point& e = entry_table[i];
        // Runs the routine at pc on a fresh random state; true if it returns, false if it refuses
        // through bad_entry, after which the state must be unchanged.
        auto accepts = [&](uint32_t pc) {
            cpu = random_state(pc);
            // The deadline is the current count, so a looping routine leaves at its first back
            // edge.
            cycle_deadline = cycle_count;  // leave at the first back edge
            const cpu_state before = cpu;
            expect_bad_entry = true;
            // setjmp returns 0 when set up and 1 when bad_entry jumps back.
            if (setjmp(entry_refused)) {
                expect_bad_entry = false;
                if (std::memcmp(&cpu, &before, sizeof cpu) != 0) fault("state changed before refusing", pc);
                return false;
            }
            e.routine();
            expect_bad_entry = false;
            return true;
        };
        if (!accepts(e.address)) fault("its routine refuses it", e.address);
        if (accepts(e.address + 1)) fault("an odd PC is accepted", e.address + 1);
        if (accepts(e.address | 0x1000000)) fault("a PC with bit 24 set is accepted", e.address);
        // When the next record is address + 2 with the same routine, that PC is this routine's own
        // entry and may be accepted.
        const bool neighbour_is_own = i + 1 < entry_table_count && entry_table[i + 1].address == e.address + 2 &&
                                      entry_table[i + 1].routine == e.routine;
        if (!neighbour_is_own && accepts(e.address + 2)) fault("a PC it does not list is accepted", e.address + 2);
    }
    // Every immediate continuation a routine hands to the dispatcher is an entry point.
    rom_code memory;
    // The program is rebuilt from the image to find each routine's continuations.
    memory.assign(image, {});
    std::set<uint32_t> seeds(starts.begin(), starts.end());
    // Adds the long words at 4 * v for v from 1 to 63 as further start addresses.
    for (uint32_t v = 1; v < 64; ++v) seeds.insert(read_word(native_memory, 4 * v) << 16 | read_word(native_memory, 4 * v + 2));
    std::copy(image.begin(), image.end(), native_memory.begin());
    const program p = build_program(memory, seeds);
    std::set<uint32_t> listed;
    for (size_t i = 0; i < entry_table_count; ++i) listed.insert(entry_table[i].address);
    // True for an even address where the rebuilt program holds code of a rendered kind.
    auto rendered_at = [&](uint32_t a) {
        auto it = p.code.find(a);
        return !(a & 1) && it != p.code.end() && is_rendered(it->second.kind);
    };
    for (const routine& r : p.routines) {
        std::set<uint32_t> inside;
        for (const instruction* in : r.code) inside.insert(in->address);
        for (const instruction* in : r.code) {
            std::vector<uint32_t> continuations;
            switch (in->kind) {
            // After these instructions control can come back at the next instruction, so that
            // address is a continuation.
            case op::bsr: case op::jsr: case op::trap: case op::chk: case op::divu: case op::divs:
            case op::move_to_sr: case op::andi_sr: case op::ori_sr: case op::eori_sr:
                continuations.push_back(next_address(*in));
                break;
            default:
                break;
            }
            const bool constant_target = in->kind == op::bra || in->kind == op::bsr || in->kind == op::bcc ||
                                         in->kind == op::dbcc ||
                                         ((in->kind == op::jmp || in->kind == op::jsr) &&
                                          (in->src.mode == ea_mode::absl || in->src.mode == ea_mode::absw ||
                                           in->src.mode == ea_mode::pcdisp));
            // A constant target is a continuation when it lies outside the routine, points
            // backward, or is a call.
            if (constant_target && (!inside.count(in->target) || in->target <= in->address || in->kind == op::bsr ||
                                    in->kind == op::jsr))
                continuations.push_back(in->target);
            // Only a continuation where code is rendered has to be listed in the entry table.
            for (uint32_t c : continuations)
                if (rendered_at(c) && !listed.count(c)) fault("a continuation is no entry point", c);
        }
    }
    std::printf("entry table: %zu records checked, %llu faults\n", entry_table_count,
                (unsigned long long)invariant_faults);
    // Fewer than 10000 blocks count as one extra failure.
    const bool enough = blocks >= 10000;
    if (!enough) std::printf("too few blocks: %llu\n", (unsigned long long)blocks);
    // Passed counts the blocks without a mismatch; failed adds mismatches, entry-table faults and
    // the too-few-blocks failure.
    std::printf("%llu passed, %llu failed\n", (unsigned long long)(blocks - mismatches),
                (unsigned long long)(mismatches + invariant_faults + (enough ? 0 : 1)));
    return mismatches == 0 && invariant_faults == 0 && enough ? 0 : 1;
}
