// recompiler: translates the 68000 code of a ROM set into C++ routines ahead of time.
//
//   recompiler --out DIR [--rom-dir DIR] [--bios NAME] [--misses FILE] [--seeds FILE]
//   recompiler --out DIR --program-image FILE [--seeds FILE] [--prefix NAME]
//
// Reads the program ROM by the game's layout and the first 128 KB of the system ROM,
// seeds entry points from both exception vector tables, the miss list and the extra
// seeds, and writes 16 units of routines and the entry table into the output folder.
// Without a ROM set it writes an empty table, and the program runs interpreter-only.
// A raw program ROM image (the tests' own 68000 code) can stand in for a ROM set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "recompiler/output.h"
#include "recompiler/program.h"
#include "recompiler/rom_code.h"
#include "runtime/romload.h"

namespace {

const char* const usage =
    "usage: recompiler --out DIR [--rom-dir DIR | --program-image FILE] [--bios NAME]\n"
    "                  [--misses FILE] [--seeds FILE] [--prefix NAME]\n";

// Reads a list of addresses, one hexadecimal number a line ("0x" allowed); "#" starts
// a comment. A missing file is an empty list.
void read_addresses(const std::string& path, std::set<uint32_t>& addresses) {
    if (path.empty()) return;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        const char* text = line.c_str();
        while (*text == ' ' || *text == '\t') ++text;
        if (!*text) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 16);
        if (end != text) addresses.insert(uint32_t(value));
    }
}

// Exception vectors 1-63 of a vector table (the reset PC, the exceptions, the
// interrupts and the traps) as seeds.
void seed_vectors(const code_memory& memory, uint32_t table, std::set<uint32_t>& seeds) {
    for (uint32_t v = 1; v < 64; ++v) {
        uint16_t high = 0, low = 0;
        if (!memory.read16(table + 4 * v, high) || !memory.read16(table + 4 * v + 2, low)) continue;
        const uint32_t target = uint32_t(high) << 16 | low;
        if (target != 0) seeds.insert(target);  // 0 marks a vector the ROM leaves unset
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, rom_dir, image_file, bios = "kr-a2.sp1", misses, seeds_file, prefix;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fputs(usage, stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--out") out = value();
        else if (arg == "--rom-dir") rom_dir = value();
        else if (arg == "--bios") bios = value();
        else if (arg == "--program-image") image_file = value();
        else if (arg == "--prefix") prefix = value();
        else if (arg == "--misses") misses = value();
        else if (arg == "--seeds") seeds_file = value();
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }

    rom_code memory;
    rom_fingerprint program_print{0, 0}, system_print{0, 0};
    if (!image_file.empty()) {
        std::ifstream in(image_file, std::ios::binary);
        std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (image.empty()) {
            std::fprintf(stderr, "recompiler: cannot read %s\n", image_file.c_str());
            return 1;
        }
        memory.assign(std::move(image), {});
        program_print = {1, memory.program_crc()};
    } else if (!rom_dir.empty() && memory.load(rom_dir, bios)) {
        program_print = {1, memory.program_crc()};
        system_print = {1, memory.system_crc()};
    } else if (!rom_dir.empty()) {
        std::fprintf(stderr, "recompiler: no usable ROM set in %s; writing an empty table\n",
                     rom_dir.c_str());
    }

    program p;
    if (memory.loaded()) {
        std::set<uint32_t> seeds;
        seed_vectors(memory, 0xC00000, seeds);  // the system ROM's vectors
        seed_vectors(memory, 0x000000, seeds);  // the game's vectors
        read_addresses(misses, seeds);
        read_addresses(seeds_file, seeds);
        p = build_program(memory, seeds);
    }
    for (routine& r : p.routines) r.name = prefix + r.name;
    if (!write_sources(out, p, program_print, system_print, prefix)) return 1;
    size_t entries = 0, instructions = 0;
    for (const routine& r : p.routines) {
        entries += r.entries.size();
        instructions += r.code.size();
    }
    std::printf("recompiler: %zu routines, %zu entry points, %zu instructions translated\n",
                p.routines.size(), entries, instructions);
    return 0;
}
