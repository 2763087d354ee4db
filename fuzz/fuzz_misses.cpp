// The miss-list merge of dump_misses on random miss-list files. The input starts with
// a count byte and that many 32-bit PCs offered to record_miss; the rest is the file.
// The merged file must be lines of at least six upper-case hex digits, strictly
// ascending, and must hold every address this run has listed.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "fuzz/fuzz_common.h"
#include "runtime/exec.h"

namespace {

// The slot an even address is noted under, or -1 outside the three code regions; the
// repeats of the system ROM share their slot, and the first address offered is listed.
long slot_of(uint32_t address) {
    if (address <= 0x0FFFFF) return long(address);
    if (address >= 0x200000 && address <= 0x2FFFFE) return long(address);
    if (address >= 0xC00000 && address <= 0xCFFFFE) return long(0xC00000 + address % 0x20000);
    return -1;
}

std::map<long, uint32_t> first_offered;  // slot -> the address listed for it

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = false;
    if (!installed) {
        install_entry_points(nullptr, 0, 1);  // allocates the miss bitmap
        installed = true;
    }
    fuzz_reader reader{data, size};
    unsigned pcs = reader.byte() % 16;
    std::set<uint32_t> this_run;
    for (unsigned i = 0; i < pcs; ++i) {
        uint32_t pc = reader.u32();
        // Keep most PCs inside the code regions, where they are listed.
        if (pc & 0x80000000u) pc = (pc & 0x0FFFFF) | (pc & 0x40000000u ? 0xC00000 : 0);
        record_miss(pc);
        long slot = slot_of(pc & 0xFFFFFE);
        // The list holds 65,536 addresses; past that nothing new is listed.
        if (slot < 0 || first_offered.size() >= 60000) continue;
        first_offered.emplace(slot, pc & 0xFFFFFE);
        this_run.insert(first_offered[slot]);
    }

    std::string path = scratch_dir() + "/misses.txt";
    const uint8_t* file;
    size_t file_size = reader.take(reader.size, &file);
    write_file(path, file, file_size);
    FUZZ_CHECK(dump_misses(path.c_str()) == 0);

    std::FILE* in = std::fopen(path.c_str(), "r");
    FUZZ_CHECK(in);
    std::set<uint32_t> listed;
    char line[64];
    bool first = true;
    uint32_t previous = 0;
    while (std::fgets(line, sizeof line, in)) {
        size_t length = std::strlen(line);
        FUZZ_CHECK(length >= 7 && length <= 9 && line[length - 1] == '\n');
        for (size_t i = 0; i + 1 < length; ++i)
            FUZZ_CHECK(std::isdigit(uint8_t(line[i])) || (line[i] >= 'A' && line[i] <= 'F'));
        FUZZ_CHECK(length == 7 || line[0] != '0');
        uint32_t value = uint32_t(std::strtoul(line, nullptr, 16));
        FUZZ_CHECK(first || value > previous);
        first = false;
        previous = value;
        listed.insert(value);
    }
    std::fclose(in);
    for (uint32_t address : this_run) FUZZ_CHECK(listed.count(address));
    return 0;
}
