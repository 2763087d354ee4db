// The miss list (addresses the interpreter had to run, for the recompiler's next
// build), the interpreter profile, and the statistics printed at exit.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/m68k/m68k.h"
#include "runtime/exec.h"
#include "runtime/exec_internal.h"

namespace {

// Each address is listed once, in the order first seen, and the list holds at most 65,536. Once it
// is full, record_miss still marks the bitmap but lists nothing more, so miss_count never exceeds
// the capacity.
constexpr size_t miss_list_capacity = 65536;
uint32_t miss_list[miss_list_capacity];
size_t miss_count;

struct profile_entry {
    uint32_t start;
    uint64_t count;  // 0 marks a free entry
};
// The table is open-addressed with linear probing. Its size has to stay 4096, because profile_add
// masks both the hash and every probe step with 0xFFF.
constexpr uint32_t profile_size = 4096;
profile_entry profile_table[profile_size];

// The bitmap index of an even address, or -1 outside the three code regions.
long miss_bit(uint32_t address) {
    // The three regions map to separate bit ranges: 0-0x7FFFF for the program region,
    // 0x80000-0xFFFFF for the window, and 0x100000-0x10FFFF for the system region.
    if (address <= 0x0FFFFF) return long(address / 2);
    if (address >= 0x200000 && address <= 0x2FFFFE) return long(0x80000 + (address - 0x200000) / 2);
    // The system region folds every 128 KB. For example, 0xC20004 / 2 = 0x610002, and 0x610002 %
    // 0x10000 = 2, which is the same bit 0x100002 that 0xC00004 gets.
    if (address >= 0xC00000 && address <= 0xCFFFFE) return long(0x100000 + (address / 2) % 0x10000);
    return -1;
}

}  // namespace

void record_miss(uint32_t pc) {
    // The PC is cut to 24 bits and made even, so a PC with an odd bit or high-byte bits set is
    // recorded as its plain even address.
    uint32_t address = pc & 0xFFFFFE;
    long bit = miss_bit(address);
    // Nothing is recorded before the bitmap has been allocated, or for an address outside the
    // three regions.
    if (bit < 0 || !miss_bitmap) return;
    uint8_t mask = uint8_t(1u << (bit % 8));
    // The bitmap lists each address (or its system-region mirror) once per run, however often the
    // interpreter comes back to it.
    if (miss_bitmap[bit / 8] & mask) return;
    miss_bitmap[bit / 8] |= mask;
    if (miss_count < miss_list_capacity) miss_list[miss_count++] = address;
}

void profile_add(uint32_t start, uint64_t count) {
    // A zero count is refused because zero is what marks an entry as free. Storing it would leave
    // the entry open for any other start to take.
    if (count == 0) return;
    // A multiplicative hash of the start address gives the first slot to probe, kept to its low 12
    // bits.
    uint32_t h = (start * 0x9E3779B1u) & 0xFFF;
    for (uint32_t probe = 0; probe < profile_size; probe++) {
        profile_entry& entry = profile_table[h];
        if (entry.count == 0) {
            entry = {start, count};
            return;
        }
        if (entry.start == start) {
            entry.count += count;
            return;
        }
        // The probe steps to the next slot, wrapping from 4095 to 0. If the table is full and this
        // start is not in it, the count is dropped after 4096 probes.
        h = (h + 1) & 0xFFF;
    }
}

void print_exec_stats() {
    if (verify_enabled)
        std::fprintf(stderr, "[verify] %llu blocks checked, %llu mismatches\n",
                     (unsigned long long)verified_blocks, (unsigned long long)mismatch_count);
    if (std::getenv("OV_PROFILE")) {
        for (int printed = 0; printed < 20; printed++) {
            uint32_t best = 0;
            // Each round, up to 20 of them, scans the whole table for the largest count. Ties go
            // to the lowest index, because best starts at 0 and only a strictly larger count
            // replaces it.
            for (uint32_t i = 1; i < profile_size; i++)
                if (profile_table[i].count > profile_table[best].count) best = i;
            if (profile_table[best].count == 0) break;
            char text[256];
            m68k_interp_disassemble(text, profile_table[best].start, 1);
            std::fprintf(stderr, "[profile] %10llu interpreted from $%06X  %s\n",
                         (unsigned long long)profile_table[best].count, profile_table[best].start, text);
            // Zeroing the printed entry lets the next round find the next largest count, but it
            // empties the profile as it prints.
            profile_table[best].count = 0;
        }
    }
    uint64_t total = native_instructions + interpreted_instructions;
    // The zero check keeps a run with no instructions from dividing by zero. For example, 300
    // native and 100 interpreted instructions give 75.00%.
    double share = total ? double(native_instructions) * 100.0 / double(total) : 0.0;
    std::fprintf(stderr,
                 "[exec] native blocks %llu, native instructions %llu, interpreted instructions %llu "
                 "(%.2f%% native), %zu uncovered entry points\n",
                 (unsigned long long)native_blocks, (unsigned long long)native_instructions,
                 (unsigned long long)interpreted_instructions, share, miss_count);
}

int miss_compare(const void* a, const void* b) {
    uint32_t x = *static_cast<const uint32_t*>(a);
    uint32_t y = *static_cast<const uint32_t*>(b);
    // The result comes from comparisons rather than x - y, because the unsigned difference would
    // wrap and misorder addresses that are far apart.
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

// A growable array of addresses for the merge.
struct address_array {
    uint32_t* values;
    size_t count, capacity;

    bool push(uint32_t value) {
        if (count == capacity) {
            // Capacity starts at miss_count + 4096 and is never zero, so doubling always grows the
            // array.
            size_t bigger = capacity * 2;
            auto* grown = static_cast<uint32_t*>(std::realloc(values, bigger * sizeof(uint32_t)));
            // When realloc fails it leaves the old block in place, so the values pushed so far
            // stay valid and are still sorted and written.
            if (!grown) return false;
            values = grown;
            capacity = bigger;
        }
        values[count++] = value;
        return true;
    }
};

}  // namespace

int dump_misses(const char* path) {
    address_array all{nullptr, 0, miss_count + 4096};
    all.values = static_cast<uint32_t*>(std::malloc(all.capacity * sizeof(uint32_t)));
    if (!all.values) return -1;

    // A missing or unopenable file just means there is no earlier list, and the new misses alone
    // are written.
    if (FILE* in = std::fopen(path, "r")) {
        char piece[64];
        while (std::fgets(piece, sizeof piece, in)) {
            char* end = piece;
            // Each piece is read as hexadecimal, and a piece with no leading hex digits adds
            // nothing. A line longer than 63 characters arrives in several pieces, and each piece
            // is parsed on its own.
            unsigned long value = std::strtoul(piece, &end, 16);
            if (end != piece && !all.push(uint32_t(value))) break;
        }
        std::fclose(in);
    }
    for (size_t i = 0; i < miss_count; i++)
        if (!all.push(miss_list[i])) break;
    // Sorting brings duplicates next to each other, so the write loop can drop them by comparing
    // neighbours. For example, a file holding 000100 and 000200, plus misses 000200 and 000300,
    // sorts to 100, 200, 200, 300 and writes three lines.
    std::qsort(all.values, all.count, sizeof(uint32_t), miss_compare);

    // The file is opened for writing only after it has been read, because mode "w" truncates it.
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::free(all.values);
        return -1;
    }
    size_t lines = 0;
    for (size_t i = 0; i < all.count; i++) {
        if (i > 0 && all.values[i] == all.values[i - 1]) continue;
        std::fprintf(out, "%06X\n", all.values[i]);
        lines++;
    }
    std::fclose(out);
    std::free(all.values);
    // The first count is every address listed this run, whether or not the file already had it.
    // The second count, lines, is the merged total without duplicates.
    std::fprintf(stderr, "[exec] %zu new entry points; %s now lists %zu\n", miss_count, path, lines);
    return 0;
}
