// Build-time step of the recompiler's vector test: turns a sample of every file of
// single-instruction 68000 vectors into recompiled routines, one routine per vector
// that translates its one instruction, with a table that names each vector.
//
//   recompiler-vectors-gen OUT_DIR TESTDATA_DIR FOLDER...
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "recompiler/output.h"
#include "recompiler/routine.h"
#include "tests/json_line.h"

namespace {

constexpr size_t samples_per_file = 24;
constexpr int vector_units = 8;

class vector_memory : public code_memory {
public:
    explicit vector_memory(const json_value& ram) {
        for (const json_value& pair : ram.items) bytes_[pair[0].u32()] = uint8_t(pair[1].value);
    }
    bool read16(uint32_t address, uint16_t& word) const override {
        auto high = bytes_.find(address & 0xFFFFFF), low = bytes_.find((address + 1) & 0xFFFFFF);
        if (high == bytes_.end() || low == bytes_.end()) return false;
        word = uint16_t(high->second << 8 | low->second);
        return true;
    }

private:
    std::map<uint32_t, uint8_t> bytes_;
};

std::vector<std::string> jsonl_files(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".jsonl") == 0) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A word access at an odd address: the vector's memory model reads the bytes at A and
// A + 1, while the routines (and the machine's bus) drop bit 0 of a word address.
bool has_odd_word_access(const json_value& v) {
    for (const json_value& access : v["accesses"].items)
        if (access[1].value == 2 && (access[2].value & 1)) return true;
    return false;
}

// Where the routines' costs differ from the interpreter kit's on purpose: 1 for MULU and
// MULS (no part that grows with the source), 2 for DBcc (a true condition costs 14), 3
// for the instructions that can raise an exception (their own cost, then 34).
int cost_rule(op kind) {
    switch (kind) {
    case op::mulu: case op::muls: return 1;
    case op::dbcc: return 2;
    case op::trap: case op::line_a: case op::line_f: case op::chk: case op::divu: case op::divs:
        return 3;
    default: return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: recompiler-vectors-gen OUT_DIR TESTDATA_DIR FOLDER...\n", stderr);
        return 2;
    }
    const std::string out = argv[1], root = argv[2];
    std::vector<instruction> instructions;
    std::vector<std::string> cases;  // "file", line
    std::vector<std::pair<std::string, size_t>> origin;
    size_t skipped_interpreter = 0, skipped_odd = 0;
    for (int f = 3; f < argc; ++f) {
        const std::string folder = argv[f];
        for (const std::string& name : jsonl_files(root + "/" + folder)) {
            std::ifstream in(root + "/" + folder + "/" + name);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) lines.push_back(line);
            // Evenly spread picks first, then the others in order, until enough are taken.
            const size_t step = std::max<size_t>(1, lines.size() / samples_per_file);
            std::vector<size_t> order;
            for (size_t i = 0; i < lines.size(); i += step) order.push_back(i);
            for (size_t i = 0; i < lines.size(); ++i)
                if (i % step != 0) order.push_back(i);
            size_t taken = 0;
            for (size_t i : order) {
                if (taken == samples_per_file) break;
                json_value v;
                if (!json_parser(lines[i]).parse(v)) continue;
                // Interrupts are taken by the dispatcher between routines, never inside one.
                const json_value& initial = v["initial"];
                const int64_t irq = initial["irq"].value;
                if (irq && (irq == 7 || irq > (initial["sr"].value >> 8 & 7))) continue;
                if (initial["stopped"].value) continue;
                if (has_odd_word_access(v)) {
                    ++skipped_odd;
                    continue;
                }
                vector_memory memory(v["initial"]["ram"]);
                instruction decoded;
                if (!decode_instruction(memory, v["initial"]["pc"].u32(), decoded)) continue;
                // The routines raise no privilege violation: a privileged instruction
                // met in user mode is the interpreter's to run.
                const bool privileged = decoded.kind == op::move_to_sr || decoded.kind == op::andi_sr ||
                                        decoded.kind == op::ori_sr || decoded.kind == op::eori_sr ||
                                        decoded.kind == op::rte || decoded.kind == op::move_to_usp;
                const bool user_mode = !(v["initial"]["sr"].value & 0x2000);
                if (!is_rendered(decoded.kind) || (privileged && user_mode)) {
                    ++skipped_interpreter;
                    continue;
                }
                instructions.push_back(decoded);
                origin.emplace_back(folder + "/" + name, i);
                ++taken;
            }
        }
    }

    std::vector<std::string> units(vector_units);
    for (auto& u : units) u = "// Vector routines. Generated; do not edit.\n" + render_unit_prologue();
    std::string table = "// The vector routines and the vectors they translate. Generated; do not edit.\n"
                        "#include <cstddef>\n\n#include \"recompiled/entry_table.h\"\n\n";
    std::string list = "struct vector_case {\n    const char* file;\n    size_t line;\n"
                       "    recompiled_routine routine;\n    int cost_rule;\n    int base_cost;\n};\n\n"
                       "extern const vector_case vector_cases[] = {\n";
    for (size_t k = 0; k < instructions.size(); ++k) {
        routine r;
        r.name = "vector_" + std::to_string(k);
        r.code.push_back(&instructions[k]);
        r.entries.push_back(instructions[k].address);
        units[k % vector_units] += "\n" + render_routine(r);
        table += "void " + r.name + "();\n";
        list += "    {\"" + origin[k].first + "\", " + std::to_string(origin[k].second) + ", " +
                r.name + ", " + std::to_string(cost_rule(instructions[k].kind)) + ", " +
                std::to_string(instructions[k].base_cost) + "},\n";
    }
    table += "\n" + list + "};\nextern const size_t vector_case_count = " +
             std::to_string(instructions.size()) + ";\n";
    bool ok = write_if_changed(out + "/vector_cases.cpp", table);
    for (int u = 0; u < vector_units; ++u)
        ok = write_if_changed(out + "/vector_unit_" + std::to_string(u) + ".cpp", units[u]) && ok;
    std::printf("recompiler-vectors-gen: %zu vectors as routines; %zu left to the interpreter, "
                "%zu with odd word addresses not sampled\n",
                instructions.size(), skipped_interpreter, skipped_odd);
    return ok ? 0 : 1;
}
