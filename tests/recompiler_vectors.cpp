// Runs the recompiled vector routines and compares each with its vector: registers,
// status register, PC, memory, and for the interpreter kit's vectors the bus accesses
// in order and the cycles, allowing the cost differences the routines have on purpose.
//
//   recompiler-vectors TESTDATA_DIR
// prints "FILE: N passed, M failed" per file and a last line "N passed, M failed".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "recompiled/entry_table.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "tests/json_line.h"

// One generated entry per vector: file is the vector file, and line is a zero-based index into
// that file's non-empty lines (shown one-based in reports). cost_rule chooses which other cycle
// total is also accepted: 1 accepts base_cost, 2 accepts the kit's cycles plus 2, and 3 accepts
// base_cost plus 34.
struct vector_case {
    const char* file;
    size_t line;
    recompiled_routine routine;
    int cost_rule;
    int base_cost;
};
extern const vector_case vector_cases[];
extern const size_t vector_case_count;

// The machine the routines see: every page slot null, so each access reaches the bus
// functions below, which log it and serve it from one flat 16 MB memory.
uint8_t* page_map[512];
uint8_t* saved_page_map[512];
uint32_t rom_bank_offset;

namespace {

// 0x1000000 bytes cover every 24-bit address, so each address masked with 0xFFFFFF indexes it
// directly. Each vector's listed bytes are zeroed after its run, so these bytes are all zero when
// the next vector is loaded.
std::vector<uint8_t> memory(0x1000000);
std::vector<bus_access> log_records;

// Records are kept in call order and cleared before each routine runs, so they can be compared
// with the vector's access list position by position.
void log_access(bool write, int size, uint32_t address, uint32_t value) {
    log_records.push_back({uint8_t(write), uint8_t(size), address, value});
}

}  // namespace

uint32_t bus_read8(uint32_t address) {
    const uint32_t value = memory[address & 0xFFFFFF];
    log_access(false, 1, address, value);
    return value;
}
uint32_t bus_read16(uint32_t address) {
    // Big-endian: the high byte comes from address and the low byte from address + 1. At 0xFFFFFF
    // the second byte wraps to address 0.
    const uint32_t value = uint32_t(memory[address & 0xFFFFFF]) << 8 | memory[(address + 1) & 0xFFFFFF];
    log_access(false, 2, address, value);
    return value;
}
void bus_write8(uint32_t address, uint32_t value) {
    // The logged value is cut to the width written, so bus_write8(a, 0x1234) logs 0x34.
    log_access(true, 1, address, value & 0xFF);
    memory[address & 0xFFFFFF] = uint8_t(value);
}
void bus_write16(uint32_t address, uint32_t value) {
    log_access(true, 2, address, value & 0xFFFF);
    memory[address & 0xFFFFFF] = uint8_t(value >> 8);
    memory[(address + 1) & 0xFFFFFF] = uint8_t(value);
}

// A routine calls this when it is entered at a PC it has no code for; the whole run stops instead
// of returning.
[[noreturn]] void bad_entry(uint32_t pc) {
    std::fprintf(stderr, "fatal: recompiled routine entered at $%06X, which it does not contain\n", pc);
    std::abort();
}

namespace {

const std::vector<std::string>& file_lines(const std::string& path) {
    static std::map<std::string, std::vector<std::string>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::vector<std::string>& lines = cache[path];
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

void load_state(const json_value& state) {
    const uint32_t sr = state["sr"].u32();
    // The state is reset first so that fields the vector does not set start from their defaults.
    cpu = cpu_state{};
    // SR unpacking: T is bit 15, S bit 13, the interrupt mask bits 8 to 10, and X N Z V C bits 4
    // to 0. For example, 0x2704 gives s=1, ipl=7 and z=1.
    cpu.t = sr >> 15 & 1;
    cpu.s = sr >> 13 & 1;
    cpu.ipl = sr >> 8 & 7;
    cpu.x = sr >> 4 & 1;
    cpu.n = sr >> 3 & 1;
    cpu.z = sr >> 2 & 1;
    cpu.v = sr >> 1 & 1;
    cpu.c = sr & 1;
    for (int i = 0; i < 8; ++i) cpu.d[i] = state["d"][i].u32();
    for (int i = 0; i < 7; ++i) cpu.a[i] = state["a"][i].u32();
    // In supervisor mode A7 holds the SSP and other_sp the USP; in user mode it is the other way
    // round.
    cpu.a[7] = cpu.s ? state["ssp"].u32() : state["usp"].u32();
    cpu.other_sp = cpu.s ? state["usp"].u32() : state["ssp"].u32();
    cpu.pc = state["pc"].u32();
}

// Runs one vector; returns an empty text when it passes, else what differs.
std::string run_case(const vector_case& c, const json_value& v, bool kit) {
    const json_value& initial = v["initial"];
    const json_value& final = v["final"];
    for (const json_value& pair : initial["ram"].items) memory[pair[0].u32()] = uint8_t(pair[1].value);
    load_state(initial);
    cycle_count = 0;
    instruction_count = 0;
    cycle_deadline = 0;
    log_records.clear();
    // The routine works on the global cpu and reaches memory only through the bus functions above.
    c.routine();

    char text[256];
    std::string fault;
    // Each difference is appended as " WHAT native X expected Y;", so all the faults of one vector
    // print on one line.
    auto differ = [&](const char* what, uint32_t got, uint32_t want) {
        std::snprintf(text, sizeof text, " %s native %08X expected %08X;", what, got, want);
        fault += text;
    };
    for (int i = 0; i < 8; ++i) {
        if (cpu.d[i] != final["d"][i].u32()) differ(("D" + std::to_string(i)).c_str(), cpu.d[i], final["d"][i].u32());
    }
    for (int i = 0; i < 7; ++i) {
        if (cpu.a[i] != final["a"][i].u32()) differ(("A" + std::to_string(i)).c_str(), cpu.a[i], final["a"][i].u32());
    }
    const uint32_t final_sr = final["sr"].u32();
    const bool final_s = final_sr >> 13 & 1;
    // The stack pointers are sorted by the expected final S bit. With a final SR of 0x0000 (user
    // mode), A7 is compared as USP and other_sp as SSP.
    const uint32_t usp = final_s ? cpu.other_sp : cpu.a[7];
    const uint32_t ssp = final_s ? cpu.a[7] : cpu.other_sp;
    if (usp != final["usp"].u32()) differ("USP", usp, final["usp"].u32());
    if (ssp != final["ssp"].u32()) differ("SSP", ssp, final["ssp"].u32());
    // Kit vectors compare T, S, the mask and XNZVC (0xA71F). Other vectors leave out T (0x271F)
    // unless they carry their own sr_mask. So a T bit of 0x8000 that differs fails only a kit
    // vector.
    const uint32_t sr_mask = kit ? 0xA71F : (v.has("sr_mask") ? v["sr_mask"].u32() : 0x271F);
    if ((pack_sr() ^ final_sr) & sr_mask) differ("SR", pack_sr(), final_sr);
    if (cpu.pc != final["pc"].u32()) differ("PC", cpu.pc, final["pc"].u32());
    for (const json_value& pair : final["ram"].items) {
        if (memory[pair[0].u32()] != pair[1].value) {
            std::snprintf(text, sizeof text, " byte at %06X native %02X expected %02X;", pair[0].u32(),
                          memory[pair[0].u32()], uint32_t(pair[1].value));
            fault += text;
        }
    }
    // Each routine translates exactly one instruction, so exactly one instruction must be counted.
    if (instruction_count != 1) differ("instructions", uint32_t(instruction_count), 1);
    if (kit) {
        const json_value& accesses = v["accesses"];
        // If the counts differ, only the counts are reported. Otherwise only the first access that
        // differs is reported, and the loop stops there.
        if (accesses.items.size() != log_records.size()) {
            differ("accesses", uint32_t(log_records.size()), uint32_t(accesses.items.size()));
        } else {
            for (size_t k = 0; k < log_records.size(); ++k) {
                const json_value& a = accesses[k];
                // Each access is [kind, size in bytes, address, value]; any kind other than "w"
                // counts as a read.
                const bool write = a[0].string == "w";
                const bus_access& got = log_records[k];
                if (got.is_write != write || got.size != a[1].value || got.address != a[2].u32() ||
                    got.value != a[3].u32()) {
                    std::snprintf(text, sizeof text, " access %zu native %s%d $%06X=%X expected %s%d $%06X=%X;",
                                  k, got.is_write ? "W" : "R", got.size * 8, got.address, got.value,
                                  write ? "W" : "R", int(a[1].value) * 8, a[2].u32(), a[3].u32());
                    fault += text;
                    break;
                }
            }
        }
        const int64_t kit_cycles = v["cycles"].value;
        // An exact match passes first, then the routine's own rule. Rule 2 with kit cycles 12 also
        // accepts 14; rule 3 with base_cost 38 also accepts 72.
        bool cycles_ok = cycle_count == kit_cycles;
        if (!cycles_ok && c.cost_rule == 1) cycles_ok = cycle_count == c.base_cost;
        if (!cycles_ok && c.cost_rule == 2) cycles_ok = cycle_count == kit_cycles + 2;
        if (!cycles_ok && c.cost_rule == 3) cycles_ok = cycle_count == c.base_cost + 34;
        if (!cycles_ok) differ("cycles", uint32_t(cycle_count), uint32_t(kit_cycles));
    }
    // Put memory back for the next vector.
    for (const json_value& pair : final["ram"].items) memory[pair[0].u32()] = 0;
    // Zeroing both the final and the initial addresses returns every listed byte to zero.
    for (const json_value& pair : initial["ram"].items) memory[pair[0].u32()] = 0;
    return fault;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "../shared/testdata";
    size_t passed = 0, failed = 0;
    std::string current;
    size_t file_passed = 0, file_failed = 0, shown = 0;
    auto finish_file = [&]() {
        if (!current.empty())
            std::printf("%s: %zu passed, %zu failed\n", current.c_str(), file_passed, file_failed);
    };
    for (size_t i = 0; i < vector_case_count; ++i) {
        const vector_case& c = vector_cases[i];
        // Per-file totals rely on the table listing each file's cases together. A new file name
        // prints the previous file's line and resets its counters.
        if (current != c.file) {
            finish_file();
            current = c.file;
            file_passed = file_failed = shown = 0;
        }
        const std::vector<std::string>& lines = file_lines(root + "/" + c.file);
        json_value v;
        std::string fault;
        // An index past the end or a line that does not parse counts as a failure without running
        // the routine.
        if (c.line >= lines.size() || !json_parser(lines[c.line]).parse(v))
            fault = " vector not readable";
        else
            fault = run_case(c, v, current.rfind("kit68k/", 0) == 0);
        if (fault.empty()) {
            ++passed;
            ++file_passed;
        } else {
            ++failed;
            ++file_failed;
            // At most three failures are printed per file; the remaining ones are only counted.
            if (shown++ < 3) std::printf("  %s line %zu (%s):%s\n", c.file, c.line + 1, v["name"].string.c_str(), fault.c_str());
        }
    }
    finish_file();
    std::printf("%zu passed, %zu failed\n", passed, failed);
    // The program succeeds only with no failures and at least one pass, so an empty table also
    // fails.
    return failed == 0 && passed > 0 ? 0 : 1;
}
