// m68k-vectors: runs single-instruction 68000 vectors through the interpreter over a flat
// test memory and compares the outcome.
//
// Usage: m68k-vectors [FILE-OR-FOLDER ...]   (default: the m68000 and kit68k folders)
//
// Hardware vectors (with "sr_mask") are compared on registers, PC, memory and the SR bits
// of the mask. Vectors of the reference interpreter (with "cycles") are compared on
// registers, both stack pointers, the whole SR, memory, the data accesses in order (kind,
// size, address, value), the number of fetched words, the cycles and, where given, the
// stopped state, except where the interrupt entry differs on purpose (see
// interrupt_entry_of).
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/m68k/m68k.h"

#ifndef TESSMARK_TESTDATA
// Folder that holds the m68000 and kit68k vector folders; a build can define TESSMARK_TESTDATA to
// point elsewhere.
#define TESSMARK_TESTDATA "../shared/testdata"
#endif

// ---------------------------------------------------------------------------------------
// A small JSON reader, enough for the vector files.

struct json {
    // kind says which of the following fields holds the value; true and false are stored as
    // number_v with 1 and 0, and null keeps null_v.
    enum kind_t { null_v, number_v, string_v, array_v, object_v } kind = null_v;
    // Integers only, read in base 10 by strtoll.
    int64_t number = 0;
    std::string text;
    std::vector<json> items;
    // Members stay in file order, duplicates included; get returns the first one with the key.
    std::vector<std::pair<std::string, json>> members;

    // Linear search over members; returns nullptr when the key is absent, which is also the result
    // for any value that is not an object, since only objects fill members.
    const json* get(const char* key) const {
        for (const auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
    // Returns the member's number only when it is a number (or true/false), else fallback; e.g.
    // num("stopped") on a vector without that key gives 0.
    int64_t num(const char* key, int64_t fallback = 0) const {
        const json* v = get(key);
        return v && v->kind == number_v ? v->number : fallback;
    }
};

// Recursive-descent parser: p advances over each value consumed, and ok turns false at the first
// syntax error, after which every loop stops and the partly built value is returned.
struct json_parser {
    // Must point into a NUL-terminated string that outlives the parser; no branch matches the NUL,
    // so parsing stops there.
    const char* p;
    bool ok = true;

    void space() {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    }
    // Expects p on the opening quote; returns the unescaped text and leaves p after the closing
    // quote, or sets ok false when the NUL comes first.
    std::string string_value() {
        std::string s;
        ++p;  // opening quote
        while (*p && *p != '"') {
            // The p[1] test keeps a backslash just before the NUL from stepping past the
            // terminator.
            if (*p == '\\' && p[1]) {
                ++p;
                switch (*p) {
                    case 'n': s += '\n'; break;
                    case 't': s += '\t'; break;
                    // The four hex digits are skipped, not decoded, and a '?' takes their place;
                    // with the ++p below, p lands after the last digit.
                    case 'u': p += 4; s += '?'; break;
                    // Any other escaped character is kept as itself, so \" adds a quote instead of
                    // ending the string.
                    default: s += *p; break;
                }
                ++p;
            } else {
                s += *p++;
            }
        }
        if (*p == '"') ++p;
        else ok = false;
        return s;
    }
    // Dispatches on the first non-space character; objects and arrays call value again for each
    // member or item.
    json value() {
        json v;
        space();
        if (*p == '{') {
            v.kind = json::object_v;
            ++p;
            space();
            // An empty object returns at once, so the loop only ever sees "key": value pairs.
            if (*p == '}') { ++p; return v; }
            while (ok) {
                space();
                if (*p != '"') { ok = false; break; }
                std::string key = string_value();
                space();
                if (*p != ':') { ok = false; break; }
                ++p;
                v.members.emplace_back(key, value());
                space();
                // After a comma the loop expects another key, so a trailing comma before '}' fails
                // at the quote test.
                if (*p == ',') { ++p; continue; }
                if (*p == '}') { ++p; break; }
                // Anything but ',' or '}' after a member makes the line unreadable.
                ok = false;
            }
        } else if (*p == '[') {
            v.kind = json::array_v;
            ++p;
            space();
            // Same shape as the object case: an empty array returns at once, and each item must be
            // followed by ',' or ']'.
            if (*p == ']') { ++p; return v; }
            while (ok) {
                v.items.push_back(value());
                space();
                if (*p == ',') { ++p; continue; }
                if (*p == ']') { ++p; break; }
                ok = false;
            }
        } else if (*p == '"') {
            v.kind = json::string_v;
            v.text = string_value();
        } else if (*p == '-' || (*p >= '0' && *p <= '9')) {
            v.kind = json::number_v;
            char* end;
            v.number = std::strtoll(p, &end, 10);
            p = end;
        } else if (!std::strncmp(p, "null", 4)) {
            p += 4;
        } else if (!std::strncmp(p, "true", 4)) {
            v.kind = json::number_v, v.number = 1, p += 4;
        } else if (!std::strncmp(p, "false", 5)) {
            v.kind = json::number_v, v.number = 0, p += 5;
        } else {
            ok = false;
        }
        return v;
    }
};

// ---------------------------------------------------------------------------------------
// Flat test memory: 16 MB, big-endian; a word at A is the bytes at A and A + 1.

struct access_record {
    // Same letters as the kind field of the vectors' access entries, so run_vector can compare the
    // two as text.
    char kind;  // 'r', 'w', 'p'
    // Bytes, 1 or 2; a 32-bit access is recorded as two word entries.
    int size;
    uint32_t address;
    uint32_t value;
};

// 16 MB covers the 24-bit address space; every index is masked with 0xFFFFFF.
static std::vector<uint8_t> memory(1 << 24);
// Each byte address written since the last reset, possibly repeated, so run_vector can zero just
// those instead of clearing 16 MB per vector.
static std::vector<uint32_t> touched;
// Data accesses in the order the interpreter made them, compared entry by entry against the kit
// vectors.
static std::vector<access_record> accesses;
static int fetched_words;

static uint32_t byte_at(uint32_t a) { return memory[a & 0xFFFFFF]; }
// No alignment mask: an odd address reads bytes A and A + 1, and at 0xFFFFFF the second byte wraps
// to address 0 through byte_at's mask.
static uint32_t word_at(uint32_t a) { return byte_at(a) << 8 | byte_at(a + 1); }
static void put_byte(uint32_t a, uint32_t v) {
    memory[a & 0xFFFFFF] = uint8_t(v);
    touched.push_back(a & 0xFFFFFF);
}

// The address is masked before it is logged, so the record carries the same 24-bit address as the
// vector files.
static uint32_t logged_read(char kind, int size, uint32_t a) {
    a &= 0xFFFFFF;
    uint32_t v = size == 1 ? byte_at(a) : word_at(a);
    accesses.push_back({kind, size, a, v});
    return v;
}

static void logged_write(int size, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    // The value is cut to the access size before logging; a byte write of 0x1234 is logged and
    // stored as 0x34.
    v &= size == 1 ? 0xFF : 0xFFFF;
    accesses.push_back({'w', size, a, v});
    if (size == 1) {
        put_byte(a, v);
    } else {
        // High byte first, at the lower address (big-endian).
        put_byte(a, v >> 8);
        put_byte(a + 1, v);
    }
}

// The interp_* definitions are the memory the interpreter sees in this program; each data access
// goes through logged_read or logged_write.
uint32_t interp_read8(uint32_t a) { return logged_read('r', 1, a); }
uint32_t interp_read16(uint32_t a) { return logged_read('r', 2, a); }
uint32_t interp_read32(uint32_t a) {
    // The high word is read into its own variable so the two logged reads always come in address
    // order; the operands of | have no fixed evaluation order.
    uint32_t high = logged_read('r', 2, a);
    return high << 16 | logged_read('r', 2, a + 2);
}
void interp_write8(uint32_t a, uint32_t v) { logged_write(1, a, v); }
void interp_write16(uint32_t a, uint32_t v) { logged_write(2, a, v); }
void interp_write32(uint32_t a, uint32_t v) {
    // High word at A, low word at A + 2, logged as two word writes in that order.
    logged_write(2, a, v >> 16);
    logged_write(2, a + 2, v);
}
// Instruction fetches are only counted, not logged, so they are compared by number alone.
uint32_t interp_fetch16(uint32_t a) {
    ++fetched_words;
    return word_at(a);
}
uint32_t interp_fetch32(uint32_t a) {
    fetched_words += 2;
    return word_at(a) << 16 | word_at(a + 2);
}
// PC-relative data reads are logged with kind 'p' so they match the vectors' own kind letter.
uint32_t interp_read_pc8(uint32_t a) { return logged_read('p', 1, a); }
uint32_t interp_read_pc16(uint32_t a) { return logged_read('p', 2, a); }
uint32_t interp_read_pc32(uint32_t a) {
    uint32_t high = logged_read('p', 2, a);
    return high << 16 | logged_read('p', 2, a + 2);
}
// Disassembler reads are neither logged nor counted, so they cannot change what a vector is
// compared on.
uint32_t interp_read_dasm16(uint32_t a) { return word_at(a); }
uint32_t interp_read_dasm32(uint32_t a) { return word_at(a) << 16 | word_at(a + 2); }

// ---------------------------------------------------------------------------------------
// One vector

static std::string hex(uint64_t v) {
    // 24 bytes hold "0x", up to 16 hex digits and the NUL.
    char b[24];
    std::snprintf(b, sizeof b, "0x%llX", static_cast<unsigned long long>(v));
    return b;
}

// RAM comes as [address, byte] pairs written through put_byte, so each byte is cleared again
// before the next vector.
static void load_state(const json& s) {
    const json* ram = s.get("ram");
    if (ram)
        for (const json& pair : ram->items) put_byte(uint32_t(pair.items[0].number), uint32_t(pair.items[1].number));
    m68k_interp_write_reg(m68k_reg_sr, uint32_t(s.num("sr")));
    const json* d = s.get("d");
    const json* a = s.get("a");
    for (int i = 0; i < 8; ++i) m68k_interp_write_reg(m68k_reg_d0 + i, uint32_t(d->items[i].number));
    // Only A0-A6 come from the list; A7 is given by the usp and ssp written below.
    for (int i = 0; i < 7; ++i) m68k_interp_write_reg(m68k_reg_a0 + i, uint32_t(a->items[i].number));
    m68k_interp_write_reg(m68k_reg_usp, uint32_t(s.num("usp")));
    m68k_interp_write_reg(m68k_reg_isp, uint32_t(s.num("ssp")));
    m68k_interp_write_reg(m68k_reg_pc, uint32_t(s.num("pc")));
}

// Where the interpreter differs from the reference interpreter on purpose: its interrupt
// entry is the dispatcher's, so that an interrupt goes to the same handler with the same
// bus accesses whether it is taken natively or in the interpreter. The reference reads
// the autovector before it writes the frame, and goes through vector 15 when the
// autovector holds 0; the interpreter writes the frame first, then reads the autovector
// and jumps to whatever it holds. So for an interrupt taken, the two autovector reads are
// expected after the three frame writes, and the vectors with a zero autovector are left
// out (the interpreter's unit tests cover that case).
enum class kit_interrupt { none, taken, zero_autovector };

// Classifies a kit vector by its first expected access: the autovector lies at (24 + irq) * 4,
// e.g. irq 5 gives 116 (0x74).
static kit_interrupt interrupt_entry_of(const json& v) {
    const json* want = v.get("accesses");
    // Fewer than five accesses cannot hold two autovector reads and three frame writes.
    if (!v.get("entry") || !want || want->items.size() < 5) return kit_interrupt::none;
    const uint32_t autovector = uint32_t(24 + v.get("initial")->num("irq")) * 4;
    const json& first = want->items[0];
    if (first.items[0].text != "r" || uint32_t(first.items[2].number) != autovector) return kit_interrupt::none;
    // Both word reads of the autovector returned 0, so the long vector is 0.
    bool zero = first.items[3].number == 0 && want->items[1].items[3].number == 0;
    return zero ? kit_interrupt::zero_autovector : kit_interrupt::taken;
}

// Returns an empty string when the vector passes, else the first field that differs.
static std::string run_vector(const json& v, kit_interrupt entry) {
    // Zeroes just the bytes the previous vector wrote, leaving all 16 MB zero again.
    for (uint32_t a : touched) memory[a] = 0;
    touched.clear();
    accesses.clear();
    fetched_words = 0;

    const json& initial = *v.get("initial");
    const json& final_state = *v.get("final");
    // A vector from the reference interpreter is told apart by its "cycles" member.
    const bool kit = v.get("cycles") != nullptr;
    // Hardware vectors compare SR only under their sr_mask, 0x271F when none is given; kit vectors
    // compare all 16 bits.
    const uint32_t sr_mask = kit ? 0xFFFF : uint32_t(v.num("sr_mask", 0x271F));

    // Clears the stopped state and the IRQ level first so a previous vector's STOP or interrupt
    // does not carry over.
    m68k_clear_stopped();
    m68k_interp_set_irq_level(0);
    load_state(initial);
    if (initial.num("stopped")) m68k_set_stopped();
    int irq = int(initial.num("irq"));
    // The IRQ level is raised only after the registers are loaded, so the interrupt is judged
    // against this vector's SR.
    if (irq) m68k_interp_set_irq_level(irq);
    // The memory loaded is not part of what the instruction did.
    accesses.clear();
    fetched_words = 0;

    // Runs exactly one step; its cycle count is compared only for kit vectors.
    int32_t cycles = m68k_interp_run(1);

    auto reg = [](int r) { return m68k_interp_read_reg(nullptr, r); };
    const json* d = final_state.get("d");
    const json* a = final_state.get("a");
    for (int i = 0; i < 8; ++i)
        if (reg(m68k_reg_d0 + i) != uint32_t(d->items[i].number))
            return "d" + std::to_string(i) + " " + hex(reg(m68k_reg_d0 + i)) + " want " + hex(uint32_t(d->items[i].number));
    // Compares as many address registers as the final state lists, at most eight.
    for (size_t i = 0; i < a->items.size() && i < 8; ++i)
        if (reg(m68k_reg_a0 + int(i)) != uint32_t(a->items[i].number))
            return "a" + std::to_string(i) + " " + hex(reg(m68k_reg_a0 + int(i))) + " want " + hex(uint32_t(a->items[i].number));
    if (reg(m68k_reg_usp) != uint32_t(final_state.num("usp")))
        return "usp " + hex(reg(m68k_reg_usp)) + " want " + hex(uint32_t(final_state.num("usp")));
    if (reg(m68k_reg_isp) != uint32_t(final_state.num("ssp")))
        return "ssp " + hex(reg(m68k_reg_isp)) + " want " + hex(uint32_t(final_state.num("ssp")));
    // The XOR leaves a bit set wherever the two SRs differ; the mask keeps just the compared bits.
    if ((reg(m68k_reg_sr) ^ uint32_t(final_state.num("sr"))) & sr_mask)
        return "sr " + hex(reg(m68k_reg_sr)) + " want " + hex(uint32_t(final_state.num("sr")));
    if (reg(m68k_reg_pc) != uint32_t(final_state.num("pc")))
        return "pc " + hex(reg(m68k_reg_pc)) + " want " + hex(uint32_t(final_state.num("pc")));
    // Only the addresses listed in the final RAM are checked; other bytes the instruction wrote
    // are not compared.
    if (const json* ram = final_state.get("ram")) {
        for (const json& pair : ram->items) {
            uint32_t address = uint32_t(pair.items[0].number);
            if (byte_at(address) != uint32_t(pair.items[1].number))
                return "ram " + hex(address) + " " + hex(byte_at(address)) + " want " + hex(uint32_t(pair.items[1].number));
        }
    }
    if (const json* stopped = final_state.get("stopped"))
        if (m68k_is_stopped() != int(stopped->number))
            return "stopped " + std::to_string(m68k_is_stopped()) + " want " + std::to_string(stopped->number);
    // Hardware vectors end here; the checks below need the kit members.
    if (!kit) return "";

    if (cycles != int32_t(v.num("cycles")))
        return "cycles " + std::to_string(cycles) + " want " + std::to_string(v.num("cycles"));
    std::vector<const json*> want;
    for (const json& w : v.get("accesses")->items) want.push_back(&w);
    // Moves the three frame writes ahead of the two autovector reads: R R W W W becomes W W W R R,
    // the interpreter's order.
    if (entry == kit_interrupt::taken) std::rotate(want.begin(), want.begin() + 2, want.begin() + 5);
    // Walks the longer of the two lists; a side that has run out shows "none", so an extra or
    // missing access is reported at its index.
    for (size_t i = 0; i < std::max(want.size(), accesses.size()); ++i) {
        std::string got_text = "none", want_text = "none";
        if (i < accesses.size()) {
            const access_record& r = accesses[i];
            got_text = std::string(1, r.kind) + std::to_string(r.size) + " " + hex(r.address) + "=" + hex(r.value);
        }
        if (i < want.size()) {
            const json& w = *want[i];
            // Built in the same format as got_text, e.g. "r2 0x1000=0x4E71", so a plain string
            // compare checks kind, size, address and value at once.
            want_text = w.items[0].text + std::to_string(w.items[1].number) + " " + hex(uint32_t(w.items[2].number)) +
                        "=" + hex(uint32_t(w.items[3].number));
        }
        if (got_text != want_text)
            return "access " + std::to_string(i) + " " + got_text + " want " + want_text;
    }
    if (fetched_words != int(v.num("fetches")))
        return "fetches " + std::to_string(fetched_words) + " want " + std::to_string(v.num("fetches"));
    return "";
}

// ---------------------------------------------------------------------------------------

static bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A directory adds its .jsonl files in sorted order; anything opendir cannot open is taken as a
// file, and main reports it as "cannot open" if it is not one.
static void collect(const std::string& path, std::vector<std::string>& files) {
    if (DIR* dir = opendir(path.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = readdir(dir))
            if (ends_with(e->d_name, ".jsonl")) names.push_back(path + "/" + e->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        files.insert(files.end(), names.begin(), names.end());
    } else {
        files.push_back(path);
    }
}

// "m68000/ADD.b.jsonl" from a longer path.
static std::string short_name(const std::string& path) {
    // For "a/m68000/ADD.b.jsonl", last is the slash before ADD and before the slash before m68000,
    // giving "m68000/ADD.b.jsonl"; "/x" or a bare name comes back whole.
    size_t last = path.find_last_of('/');
    if (last == std::string::npos || last == 0) return path;
    size_t before = path.find_last_of('/', last - 1);
    return path.substr(before == std::string::npos ? 0 : before + 1);
}

int main(int argc, char** argv) {
    std::vector<std::string> files;
    // The default folders are used only when no argument is given.
    if (argc < 2) {
        collect(std::string(TESSMARK_TESTDATA) + "/m68000", files);
        collect(std::string(TESSMARK_TESTDATA) + "/kit68k", files);
    }
    for (int i = 1; i < argc; ++i) collect(argv[i], files);

    // Initialised once; run_vector resets the per-vector state itself.
    m68k_interp_init();
    m68k_interp_select_cpu(m68k_cpu_68000);
    long passed = 0, failed = 0;
    for (const std::string& path : files) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            std::printf("%s: cannot open\n", path.c_str());
            // A file that cannot be opened counts as one failure in the totals.
            ++failed;
            continue;
        }
        long file_passed = 0, file_failed = 0, file_left_out = 0;
        std::vector<std::string> reports;
        std::string line;
        // A line longer than the buffer arrives in pieces, joined in line until its newline; the
        // last line of a file may end at end of file instead.
        char buffer[65536];
        while (std::fgets(buffer, sizeof buffer, f)) {
            line += buffer;
            if (line.empty() || line.back() != '\n') {
                if (!std::feof(f)) continue;
            }
            // Lines without '{', such as blank ones, are skipped without being counted.
            if (line.find('{') == std::string::npos) {
                line.clear();
                continue;
            }
            json_parser parser{line.c_str()};
            json v = parser.value();
            std::string name = v.get("name") ? v.get("name")->text : "?";
            // Only a parsed line is classified, since interrupt_entry_of dereferences members
            // without checking them.
            const kit_interrupt entry = parser.ok ? interrupt_entry_of(v) : kit_interrupt::none;
            // Vectors with a zero autovector are counted apart, as neither passed nor failed.
            if (entry == kit_interrupt::zero_autovector) {
                ++file_left_out;
                line.clear();
                continue;
            }
            std::string problem = parser.ok ? run_vector(v, entry) : "unreadable line";
            line.clear();
            if (problem.empty()) {
                ++file_passed;
            } else {
                ++file_failed;
                // Every failure is counted, but at most three are printed per file.
                if (reports.size() < 3) reports.push_back("  " + name + ": " + problem);
            }
        }
        std::fclose(f);
        std::printf("%s: %ld passed, %ld failed", short_name(path).c_str(), file_passed, file_failed);
        if (file_left_out) std::printf(" (%ld with a zero autovector left out)", file_left_out);
        std::printf("\n");
        for (const std::string& r : reports) std::printf("%s\n", r.c_str());
        passed += file_passed;
        failed += file_failed;
    }
    std::printf("%ld passed, %ld failed\n", passed, failed);
    // Exit status 1 when any vector failed or any file could not be opened.
    return failed == 0 ? 0 : 1;
}
