// The ROM-set loader on random layouts and random file sets. Every file of a small
// name pool is missing, a folder, or a regular file of a chosen size; the layout's
// sizes, offsets and names come from the input, kept small so that each run is quick.
// load_rom_set must return 0 or 1, and after 0 every image must be there, the last
// load record's bytes must be in the program image (swapped when flagged), and the
// system ROM's first 128 KB must be swapped.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "runtime/romload.h"

namespace {

const char* const pool[] = {"p0", "p1", "p2", "p3", "p4", "p5", "kr-a2.sp1", "qfix.qfix",
                            "qm1.qm1", "900-lz.lz", ""};
constexpr int pool_size = sizeof pool / sizeof pool[0];

// Sizes around the limits the loader judges, and small ones.
const uint32_t sizes[] = {0, 1, 2, 3, 0x100, 0xFFF, 0x1000, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                          0x10001, 0x1FFFF, 0x20000, 0x20001, 0x30000};
constexpr int size_count = sizeof sizes / sizeof sizes[0];

uint8_t file_byte(int file, uint32_t offset) { return uint8_t(offset * 7 + offset / 251 + file * 13); }

const char* pick_name(fuzz_reader& reader) {
    uint8_t choice = reader.byte();
    return choice >= 0xF0 ? nullptr : pool[choice % pool_size];
}

int pool_index(const char* name) {
    for (int i = 0; i < pool_size; ++i)
        if (std::strcmp(pool[i], name) == 0) return i;
    return -1;
}

// Makes the pool in folder: each name missing, a folder, or a file of a chosen size.
// Returns the size of each file, or -1.
std::vector<long> make_files(const std::string& folder, fuzz_reader& reader) {
    mkdir(folder.c_str(), 0755);
    std::vector<long> file_sizes(pool_size, -1);
    for (int i = 0; i + 1 < pool_size; ++i) {  // the empty name is the folder itself
        std::string path = folder + "/" + pool[i];
        uint8_t kind = reader.byte();
        if (kind % 8 == 0) continue;
        if (kind % 8 == 1) {
            mkdir(path.c_str(), 0755);
            continue;
        }
        uint32_t size = sizes[reader.byte() % size_count];
        if (kind % 8 == 2) size = reader.word() % 0x2000;
        std::vector<uint8_t> bytes(size);
        for (uint32_t j = 0; j < size; ++j) bytes[j] = file_byte(i, j);
        write_file(path, bytes.data(), size);
        file_sizes[i] = long(size);
    }
    return file_sizes;
}

void free_set(rom_set& set) {
    for (uint8_t* buffer : {set.program_rom, set.system_rom, set.system_fix, set.system_sound,
                            set.zoom_table, set.sprite_rom, set.fix_rom, set.sound_rom})
        std::free(buffer);
    for (int i = 0; i < set.sample_count; ++i) std::free(const_cast<uint8_t*>(set.sample_roms[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader reader{data, size};
    rom_layout layout{};
    layout.short_name = "fuzz";
    layout.title = "fuzz";
    uint8_t pages = reader.byte();
    layout.program_rom_size = (pages % 5) * 0x10000 + (pages & 0x80 ? reader.byte() : 0);
    int records = reader.byte() % 4;
    for (int i = 0; i < records; ++i) {
        rom_load_record& record = layout.load_records[i];
        record.file_name = pick_name(reader);
        bool wide = reader.byte() & 1;
        record.file_offset = wide ? reader.u32() : reader.word();
        record.destination_offset = wide ? reader.u32() : reader.word() * 4u;
        record.length = wide ? reader.u32() : reader.word() * 2u + (reader.byte() & 1);
        record.swap = reader.byte() & 1;
    }
    layout.sprite_rom_size = reader.word() * 4u;
    int pairs = reader.byte() % 4;
    for (int i = 0; i < 2 * pairs; ++i) layout.sprite_files[i] = pick_name(reader);
    layout.fix_file = pick_name(reader);
    layout.sound_file = pick_name(reader);
    int samples = reader.byte() % 5;
    for (int i = 0; i < samples; ++i) layout.sample_files[i] = pick_name(reader);
    const char* bios = pick_name(reader);
    if (!bios) bios = "kr-a2.sp1";

    std::string rom_path = scratch_dir() + "/roms";
    std::string bios_path = scratch_dir() + "/bios";
    remove_tree(rom_path);
    remove_tree(bios_path);
    std::vector<long> rom_sizes = make_files(rom_path, reader);
    uint8_t where = reader.byte();
    std::vector<long> bios_sizes = rom_sizes;
    if (where % 4 == 1) bios_sizes = make_files(bios_path, reader);
    else bios_path = rom_path;
    if (where % 4 == 2) rom_path = scratch_dir() + "/absent";
    if (where % 4 == 3) rom_path = std::string(1100, 'x');  // longer than a path may be

    rom_set set;
    int result = load_rom_set(layout, rom_path.c_str(), bios_path.c_str(), bios, &set);
    FUZZ_CHECK(result == 0 || result == 1);
    if (result == 0) {
        FUZZ_CHECK(set.program_rom && set.system_rom && set.system_fix && set.system_sound &&
                   set.zoom_table && set.sprite_rom && set.fix_rom && set.sound_rom);
        int expected_samples = 0;
        while (expected_samples < 8 && layout.sample_files[expected_samples]) ++expected_samples;
        FUZZ_CHECK(set.sample_count == expected_samples);
        // The last record's bytes are in place.
        const rom_load_record* last = nullptr;
        for (const rom_load_record& record : layout.load_records)
            if (record.file_name) last = &record;
            else break;
        if (last) {
            int file = pool_index(last->file_name);
            for (uint32_t i = 0; i < last->length; ++i) {
                uint32_t from = last->swap && last->length >= 2 && (i ^ 1) < last->length ? i ^ 1 : i;
                FUZZ_CHECK(set.program_rom[last->destination_offset + i] ==
                           file_byte(file, last->file_offset + from));
            }
        }
        int bios_file = pool_index(bios);
        for (uint32_t i = 0; i < 0x20000; ++i)
            FUZZ_CHECK(set.system_rom[i] == file_byte(bios_file, i ^ 1));
    }
    free_set(set);
    return 0;
}
