// z80-vectors: runs the single-instruction Z80 vectors of a folder (or of given files).
//
// Each line of a .jsonl file is one vector: the state before, the state after, the
// T-states of the step, the port accesses in order, the F bits to compare and whether WZ
// is compared. Prints "FILE: N passed, M failed" per file, the first failures with the
// field that differs, and a last line "N passed, M failed"; exits 0 only when all passed.
#include "sound/z80.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A minimal JSON value: enough for the vector files (objects, arrays, integers, strings,
// booleans).
struct json {
    // kind says which field holds the value; booleans reuse number (1 for true, 0 for false), and
    // null leaves number at 0.
    enum kind_t { null_kind, number_kind, string_kind, bool_kind, array_kind, object_kind } kind = null_kind;
    long long number = 0;
    std::string text;
    std::vector<json> items;
    std::map<std::string, json> fields;

    // Returns null when the key is absent, and also for any non-object value, because only objects
    // fill fields.
    const json* find(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? nullptr : &it->second;
    }
    // Reads number whatever the kind, so a string or array under the key gives 0 rather than the
    // fallback; only a missing key gives the fallback, e.g. get("f_mask", 0xFF) is 255 when a line
    // has no f_mask.
    long long get(const std::string& key, long long fallback = 0) const {
        const json* v = find(key);
        return v ? v->number : fallback;
    }
};

// Recursive descent over [p, end): p advances past each value consumed, and failed latches on the
// first error, so callers check failed after parse instead of trusting the returned value.
struct json_parser {
    const char* p;
    const char* end;
    bool failed = false;

    void skip() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    }
    // On a mismatch p is left where it was and failed is set.
    bool expect(char c) {
        skip();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        failed = true;
        return false;
    }
    // Parses one value at p and leaves p just past it; nested arrays and objects recurse into
    // parse.
    json parse() {
        json v;
        skip();
        if (p >= end) {
            failed = true;
            return v;
        }
        if (*p == '{') {
            ++p;
            v.kind = json::object_kind;
            skip();
            if (p < end && *p == '}') {
                ++p;
                return v;
            }
            // Each pass reads a key, ':' and a value, then either a ',' to go on or a required
            // '}'; a repeated key keeps its last value because map assignment overwrites.
            while (!failed) {
                json key = parse();
                // Keys must parse as strings; a number or object in key position fails the whole
                // line.
                if (key.kind != json::string_kind || !expect(':')) {
                    failed = true;
                    break;
                }
                v.fields[key.text] = parse();
                skip();
                if (p < end && *p == ',') {
                    ++p;
                    continue;
                }
                expect('}');
                break;
            }
        } else if (*p == '[') {
            ++p;
            v.kind = json::array_kind;
            skip();
            if (p < end && *p == ']') {
                ++p;
                return v;
            }
            // Same comma loop as objects; after a trailing comma the next parse meets ']' in the
            // number branch, consumes nothing and sets failed.
            while (!failed) {
                v.items.push_back(parse());
                skip();
                if (p < end && *p == ',') {
                    ++p;
                    continue;
                }
                expect(']');
                break;
            }
        } else if (*p == '"') {
            ++p;
            v.kind = json::string_kind;
            // A backslash is dropped and the next character taken as is, so \" keeps a quote in
            // text without ending the string and \n gives the letter n.
            while (p < end && *p != '"') {
                if (*p == '\\' && p + 1 < end) ++p;
                v.text += *p++;
            }
            // Running out of input before the closing quote sets failed.
            if (p < end) ++p;
            else failed = true;
        } else if (*p == 't' || *p == 'f' || *p == 'n') {
            // Only the first letter picks the kind; the rest of the lower-case run is skipped
            // without being checked.
            v.kind = *p == 'n' ? json::null_kind : json::bool_kind;
            v.number = *p == 't';
            while (p < end && *p >= 'a' && *p <= 'z') ++p;
        } else {
            // Anything else is read as a base-10 integer; if strtoll consumes nothing, stop equals
            // p and the line fails.
            char* stop = nullptr;
            v.kind = json::number_kind;
            v.number = std::strtoll(p, &stop, 10);
            if (stop == p) failed = true;
            p = stop;
        }
        return v;
    }
};

// The machine of one vector: 64 KB of memory and the expected port accesses.
struct port_access {
    // address is the full 16-bit value from the vector, but the callbacks compare only its low
    // byte; dir is the first letter of the direction string, or '?' when it is empty.
    uint16_t address;
    uint8_t value;
    char dir;
};

// next_port indexes ports in the order accesses happen; port_error keeps only the first mismatch
// so the report names the earliest one.
struct test_machine {
    uint8_t memory[65536];
    std::vector<port_access> ports;
    size_t next_port = 0;
    std::string port_error;
};

// Port callbacks reach this global directly; memory callbacks reach it through the user pointer
// that load_state sets to it.
test_machine machine;

uint8_t read_mem(void* user, uint16_t address) { return static_cast<test_machine*>(user)->memory[address]; }
void write_mem(void* user, uint16_t address, uint8_t value) {
    static_cast<test_machine*>(user)->memory[address] = value;
}

// Consumes the next expected access and returns its value even on a mismatch, so later accesses
// stay aligned; past the end of the list it returns 0xFF without advancing.
uint8_t read_port(z80_state&, uint8_t port) {
    char buf[96];
    if (machine.next_port >= machine.ports.size()) {
        std::snprintf(buf, sizeof buf, "unexpected port read %02X", port);
        if (machine.port_error.empty()) machine.port_error = buf;
        return 0xFF;
    }
    const port_access& a = machine.ports[machine.next_port++];
    // Only the low 8 bits of the expected address can match, as the callback receives an 8-bit
    // port.
    if (a.dir != 'r' || (a.address & 0xFF) != port) {
        std::snprintf(buf, sizeof buf, "port read %02X, expected %c %04X", port, a.dir, a.address);
        if (machine.port_error.empty()) machine.port_error = buf;
    }
    return a.value;
}

// Like read_port, but the written value must also equal the expected one; past the end of the list
// nothing is consumed.
void write_port(z80_state&, uint8_t port, uint8_t value) {
    char buf[96];
    if (machine.next_port >= machine.ports.size()) {
        std::snprintf(buf, sizeof buf, "unexpected port write %02X=%02X", port, value);
        if (machine.port_error.empty()) machine.port_error = buf;
        return;
    }
    const port_access& a = machine.ports[machine.next_port++];
    if (a.dir != 'w' || (a.address & 0xFF) != port || a.value != value) {
        std::snprintf(buf, sizeof buf, "port write %02X=%02X, expected %c %04X=%02X", port, value, a.dir,
                      a.address, a.value);
        if (machine.port_error.empty()) machine.port_error = buf;
    }
}

// Resets the CPU, installs the callbacks, then loads each register from the initial object; any
// key absent from it reads as 0.
void load_state(z80_state& s, const json& j) {
    z80_reset(s);
    s.read_mem = read_mem;
    s.write_mem = write_mem;
    s.read_port = read_port;
    s.write_port = write_port;
    s.user = &machine;
    s.a = static_cast<uint8_t>(j.get("a"));
    s.b = static_cast<uint8_t>(j.get("b"));
    s.c = static_cast<uint8_t>(j.get("c"));
    s.d = static_cast<uint8_t>(j.get("d"));
    s.e = static_cast<uint8_t>(j.get("e"));
    s.h = static_cast<uint8_t>(j.get("h"));
    s.l = static_cast<uint8_t>(j.get("l"));
    // F goes in through z80_set_f, and compare reads it back through z80_get_f.
    z80_set_f(s, static_cast<uint8_t>(j.get("f")));
    s.i = static_cast<uint8_t>(j.get("i"));
    s.r = static_cast<uint8_t>(j.get("r"));
    s.ix = static_cast<uint16_t>(j.get("ix"));
    s.iy = static_cast<uint16_t>(j.get("iy"));
    s.sp = static_cast<uint16_t>(j.get("sp"));
    s.pc = static_cast<uint16_t>(j.get("pc"));
    s.wz = static_cast<uint16_t>(j.get("wz"));
    // Shadow pairs come as 16-bit numbers split high byte first: af_ 0x1234 gives alt.a 0x12 and
    // alt.f 0x34.
    uint16_t af = static_cast<uint16_t>(j.get("af_"));
    uint16_t bc = static_cast<uint16_t>(j.get("bc_"));
    uint16_t de = static_cast<uint16_t>(j.get("de_"));
    uint16_t hl = static_cast<uint16_t>(j.get("hl_"));
    s.alt.a = static_cast<uint8_t>(af >> 8);
    s.alt.f = static_cast<uint8_t>(af);
    s.alt.b = static_cast<uint8_t>(bc >> 8);
    s.alt.c = static_cast<uint8_t>(bc);
    s.alt.d = static_cast<uint8_t>(de >> 8);
    s.alt.e = static_cast<uint8_t>(de);
    s.alt.h = static_cast<uint8_t>(hl >> 8);
    s.alt.l = static_cast<uint8_t>(hl);
    s.im = static_cast<uint8_t>(j.get("im"));
    // Only bit 0 of each flip-flop value is kept.
    s.int_state.iff1 = j.get("iff1") & 1;
    s.int_state.iff2 = j.get("iff2") & 1;
    // Memory is cleared for every vector so no byte from an earlier one survives; each ram cell is
    // [address, value], with the address masked to 16 bits, and at() throws if a cell has fewer
    // than two items.
    std::memset(machine.memory, 0, sizeof machine.memory);
    if (const json* ram = j.find("ram"))
        for (const json& cell : ram->items)
            machine.memory[cell.items.at(0).number & 0xFFFF] = static_cast<uint8_t>(cell.items.at(1).number);
}

// Compares the state after the step with the expected one; returns the first difference.
std::string compare(const z80_state& s, const json& want, unsigned f_mask, bool compare_wz, long long cycles,
                    long long want_cycles) {
    // check writes the message into buf and returns false, so the || chain stops at the first
    // differing field and buf holds just that one.
    char buf[128];
    auto check = [&](const char* name, long long got, long long expected) -> bool {
        if (got == expected) return true;
        std::snprintf(buf, sizeof buf, "%s: got %lld, expected %lld", name, got, expected);
        return false;
    };
    // The order of checks decides which difference is reported: registers, shadow pairs, im,
    // flip-flops and T-states first, then WZ, F, RAM and ports.
    if (!check("a", s.a, want.get("a")) || !check("b", s.b, want.get("b")) || !check("c", s.c, want.get("c")) ||
        !check("d", s.d, want.get("d")) || !check("e", s.e, want.get("e")) || !check("h", s.h, want.get("h")) ||
        !check("l", s.l, want.get("l")) || !check("i", s.i, want.get("i")) || !check("r", s.r, want.get("r")) ||
        !check("ix", s.ix, want.get("ix")) || !check("iy", s.iy, want.get("iy")) ||
        !check("sp", s.sp, want.get("sp")) || !check("pc", s.pc, want.get("pc")) ||
        !check("af_", s.alt.a << 8 | s.alt.f, want.get("af_")) ||
        !check("bc_", s.alt.b << 8 | s.alt.c, want.get("bc_")) ||
        !check("de_", s.alt.d << 8 | s.alt.e, want.get("de_")) ||
        !check("hl_", s.alt.h << 8 | s.alt.l, want.get("hl_")) || !check("im", s.im, want.get("im")) ||
        !check("iff1", s.int_state.iff1, want.get("iff1")) || !check("iff2", s.int_state.iff2, want.get("iff2")) ||
        !check("cycles", cycles, want_cycles))
        return buf;
    // WZ takes part only when the vector sets compare_wz.
    if (compare_wz && !check("wz", s.wz, want.get("wz"))) return buf;
    unsigned f = z80_get_f(s);
    unsigned want_f = static_cast<unsigned>(want.get("f"));
    // Only F bits set in f_mask count: got 0xA8, expected 0x88 and mask 0xD7 give 0x20 & 0xD7 = 0,
    // a pass.
    if ((f ^ want_f) & f_mask) {
        std::snprintf(buf, sizeof buf, "f: got %02X, expected %02X (mask %02X)", f, want_f, f_mask);
        return buf;
    }
    // Only the cells listed under the final ram are checked.
    if (const json* ram = want.find("ram"))
        for (const json& cell : ram->items) {
            unsigned address = static_cast<unsigned>(cell.items.at(0).number) & 0xFFFF;
            unsigned expected = static_cast<unsigned>(cell.items.at(1).number);
            if (machine.memory[address] != expected) {
                std::snprintf(buf, sizeof buf, "ram[%04X]: got %02X, expected %02X", address,
                              machine.memory[address], expected);
                return buf;
            }
        }
    // A port mismatch recorded during the step is reported before the access count is checked.
    if (!machine.port_error.empty()) return machine.port_error;
    // Too few accesses also fails: with two listed and one made this reports "ports: 1 of 2
    // accesses made".
    if (machine.next_port != machine.ports.size()) {
        std::snprintf(buf, sizeof buf, "ports: %zu of %zu accesses made", machine.next_port, machine.ports.size());
        return buf;
    }
    // An empty string means the vector passed.
    return {};
}

// Runs every vector of a file; returns passed and failed counts.
void run_file(const std::string& path, long long& passed, long long& failed, int& reported) {
    // An unreadable file counts as one failure in the totals.
    std::ifstream in(path);
    if (!in) {
        std::printf("%s: cannot read\n", path.c_str());
        ++failed;
        return;
    }
    long long file_passed = 0;
    long long file_failed = 0;
    std::vector<std::string> messages;
    std::string line;
    // One CPU state is reused for the whole file; load_state resets it for each vector.
    auto state = std::make_unique<z80_state>();
    while (std::getline(in, line)) {
        // Empty lines are skipped and counted neither way.
        if (line.empty()) continue;
        json_parser parser{line.data(), line.data() + line.size()};
        json v = parser.parse();
        // A vector with no name is reported as "?".
        std::string name = v.find("name") ? v.find("name")->text : "?";
        const json* initial = v.find("initial");
        const json* final_state = v.find("final");
        // A parse error or a missing initial or final object counts as a failure, and the next
        // line is still run.
        if (parser.failed || !initial || !final_state) {
            ++file_failed;
            messages.push_back(name + ": malformed line");
            continue;
        }
        // Expected accesses are reset per vector; each entry is [address, value, direction
        // string].
        machine.ports.clear();
        machine.next_port = 0;
        machine.port_error.clear();
        if (const json* ports = v.find("ports"))
            for (const json& a : ports->items)
                machine.ports.push_back({static_cast<uint16_t>(a.items.at(0).number),
                                         static_cast<uint8_t>(a.items.at(1).number),
                                         a.items.at(2).text.empty() ? '?' : a.items.at(2).text[0]});
        load_state(*state, *initial);
        // T-states are the change of state->cycles across one z80_step, so the counter's starting
        // value does not matter.
        uint64_t before = state->cycles;
        z80_step(*state);
        // A missing f_mask compares all F bits; a missing compare_wz leaves WZ out.
        std::string diff = compare(*state, *final_state, static_cast<unsigned>(v.get("f_mask", 0xFF)),
                                   v.get("compare_wz") != 0, static_cast<long long>(state->cycles - before),
                                   v.get("cycles"));
        if (diff.empty()) {
            ++file_passed;
        } else {
            ++file_failed;
            messages.push_back(name + ": " + diff);
        }
    }
    // Prints only the name after the last '/'; with no '/', npos + 1 wraps to 0 and the whole path
    // is kept.
    std::string file = path.substr(path.find_last_of('/') + 1);
    std::printf("%s: %lld passed, %lld failed\n", file.c_str(), file_passed, file_failed);
    for (const std::string& m : messages) {
        // reported is shared across files, so at most 50 messages are printed over the whole run,
        // while the counts still include every failure.
        if (reported >= 50) break;
        std::printf("  %s\n", m.c_str());
        ++reported;
    }
    passed += file_passed;
    failed += file_failed;
}

}  // namespace

// Exits 2 on bad usage, 1 if anything failed, 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: z80-vectors FOLDER|FILE.jsonl...\n");
        return 2;
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        struct stat st{};
        // A folder is expanded to its .jsonl entries; any other argument is taken as a file as is,
        // and run_file reports it if it cannot be read.
        if (stat(argv[i], &st) == 0 && S_ISDIR(st.st_mode)) {
            if (DIR* dir = opendir(argv[i])) {
                while (dirent* e = readdir(dir)) {
                    std::string name = e->d_name;
                    // The size test needs more than six characters, so an entry named just
                    // ".jsonl" is left out.
                    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".jsonl") == 0)
                        files.push_back(std::string(argv[i]) + "/" + name);
                }
                closedir(dir);
            }
        } else {
            files.push_back(argv[i]);
        }
    }
    // Sorting makes the output order independent of readdir order.
    std::sort(files.begin(), files.end());
    long long passed = 0;
    long long failed = 0;
    int reported = 0;
    for (const std::string& f : files) run_file(f, passed, failed, reported);
    // With no files at all the run counts one failure, so an empty folder does not exit 0.
    if (files.empty()) ++failed;
    std::printf("%lld passed, %lld failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
