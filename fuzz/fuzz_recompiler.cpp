// The recompiler on random ROM images. The input gives a few seed addresses and then
// the program ROM image (mapped at 0x000000 and, repeated, in the window at 0x200000);
// its exception vectors are seeds too. The grouping must keep the entry table's
// invariants: no address twice, every entry even, in a code region, the address of an
// instruction its routine translates, one region per routine, at least one entry per
// routine, and every call's return address and every constant target that leaves a
// routine an entry point whenever an instruction was decoded there. Every routine must
// render. With TESSMARK_RECOMPILER_OUT set the sources are also written to that folder,
// so that a script can compile them (tools/fuzz.sh does, for a few inputs).
//
// A small image is repeated over the whole megabyte of the banked window, so a few KB
// can give a program of some 100,000 instructions: about a second per input here, ten
// under the sanitizers, which is why tools/fuzz.sh gives this target a longer timeout.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "recompiled/entry_table.h"
#include "recompiler/output.h"
#include "recompiler/program.h"
#include "recompiler/rom_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader reader{data, size};
    uint8_t control = reader.byte();
    std::set<uint32_t> seeds;
    for (int i = 0, n = control % 8; i < n; ++i) {
        uint32_t seed = reader.u32();
        seeds.insert(seed & 0x80000000u ? seed & 0x2FFFFF : seed);
    }
    const uint8_t* bytes;
    size_t image_size = reader.take(reader.size, &bytes);
    if (image_size < 2) return 0;
    std::vector<uint8_t> image(bytes, bytes + image_size);
    rom_code memory;
    memory.assign(image, {});
    for (uint32_t v = 1; v < 64; ++v) {
        uint16_t high = 0, low = 0;
        if (memory.read16(4 * v, high) && memory.read16(4 * v + 2, low)) seeds.insert(uint32_t(high) << 16 | low);
    }

    grouping_limits limits;
    if (control & 0x80) limits.max_instructions = 1 + (control & 0x0F);
    program p = build_program(memory, seeds, limits);

    std::map<uint32_t, const routine*> owner;  // entry address -> routine
    for (const routine& r : p.routines) {
        FUZZ_CHECK(!r.entries.empty() && !r.code.empty());
        int region = code_region(r.entries.front());
        for (size_t i = 0; i < r.code.size(); ++i)
            FUZZ_CHECK(i == 0 || r.code[i]->address > r.code[i - 1]->address);
        for (size_t i = 0; i < r.entries.size(); ++i) {
            uint32_t entry = r.entries[i];
            FUZZ_CHECK(i == 0 || entry > r.entries[i - 1]);
            FUZZ_CHECK((entry & 1) == 0 && entry <= 0xFFFFFF && code_region(entry) == region && region >= 0);
            FUZZ_CHECK(std::any_of(r.code.begin(), r.code.end(),
                                   [entry](const instruction* in) { return in->address == entry; }));
            FUZZ_CHECK(owner.emplace(entry, &r).second);  // no address in two routines
        }
    }
    for (const routine& r : p.routines) {
        std::set<uint32_t> own;
        for (const instruction* in : r.code) own.insert(in->address);
        // An address handed to the dispatcher as a constant must be an entry point
        // whenever a rendered instruction was decoded there.
        auto must_be_entry = [&](uint32_t address) {
            auto decoded = p.code.find(address);
            if ((address & 1) || code_region(address) < 0 || decoded == p.code.end() ||
                !is_rendered(decoded->second.kind))
                return;
            FUZZ_CHECK(owner.count(address));
        };
        for (const instruction* in : r.code) {
            bool call = in->kind == op::bsr || in->kind == op::jsr;
            if (call) must_be_entry(next_address(*in));
            if (has_constant_target(*in) && (call || !own.count(in->target))) must_be_entry(in->target);
        }
        FUZZ_CHECK(!render_routine(r).empty());
    }

    if (const char* out = std::getenv("TESSMARK_RECOMPILER_OUT"))
        FUZZ_CHECK(write_sources(out, p, {1, memory.program_crc()}, {0, 0}));
    return 0;
}
