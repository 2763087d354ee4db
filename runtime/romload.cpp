// The game's layout record, the ROM loaders, and the loading and judging of the set.
#include "runtime/romload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The two records fill the 0x300000-byte image exactly, and both are byte-swapped: 0x100000 bytes
// of the first file go to 0, and 0x200000 bytes of the second go to 0x100000. The eight sprite
// names make four even/odd pairs, and the eight entries left null end the pairs.
const rom_layout game_layout = {
    "kzdr1",
    "Iron Lantern Brawl",
    0x300000,
    {
        {"417-p1.p1", 0, 0, 0x100000, 1},
        {"417-p2.sp2", 0, 0x100000, 0x200000, 1},
    },
    28 * 1024 * 1024,
    {"233-c1.c1", "233-c2.c2", "233-c3.c3", "233-c4.c4", "417-c5.c5", "417-c6.c6", "417-c7.c7",
     "417-c8.c8"},
    "417-s1.s1",
    "417-m1.m1",
    {"233-v1.v1", "233-v2.v2", "417-v3.v3"},
    0,
};

namespace {

// A longer joined path is cut short by snprintf and then fails to open.
constexpr size_t max_path = 1024;  // 1,023 characters and the terminator
constexpr uint64_t page_size = 0x10000;

const char* const missing_set_message =
    "error: missing ROM files; see docs/running.md for the expected set\n";

// A system ROM file that its reader takes a fixed amount of: refused when shorter.
bool long_enough(const char* name, uint64_t size, uint64_t needed, const char* what) {
    if (size >= needed) return true;
    // The required size is shown in KB, so 0x8000 prints as 32.
    std::fprintf(stderr, "error: %s is not a %llu KB %s\n", name,
                 static_cast<unsigned long long>(needed / 1024), what);
    return false;
}

}  // namespace

uint8_t* load_rom_file(const char* directory, const char* name, uint64_t* size) {
    char path[max_path];
    std::snprintf(path, sizeof path, "%s/%s", directory, name);
    // Opened without blocking: a named pipe without a writer would otherwise wait for
    // ever in the open. Reads of a regular file do not block either way.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // When fdopen fails, the descriptor still belongs to this function, so it is closed by hand
    // below.
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
    if (!file) {
        if (descriptor >= 0) close(descriptor);
        std::fprintf(stderr, "error: cannot open %s\n", path);
        return nullptr;
    }
    // A folder, a pipe or a device opens too but has no size to read: it fails like a
    // short read.
    struct stat info;
    long length = -1;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
        std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    // A failed seek or ftell also returns null, with no message of its own.
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    // At least one byte is allocated, so an empty file gives a non-null buffer with a size of 0.
    auto* buffer = static_cast<uint8_t*>(std::malloc(length ? size_t(length) : 1));
    if (!buffer || std::fread(buffer, 1, size_t(length), file) != size_t(length)) {
        std::fclose(file);
        std::free(buffer);
        return nullptr;
    }
    // The size is written only on success. On every failure, *size keeps whatever the caller had
    // put there.
    std::fclose(file);
    *size = uint64_t(length);
    return buffer;
}

void swap_byte_pairs(uint8_t* buffer, uint64_t count) {
    // Bytes are exchanged pair by pair, and an odd trailing byte stays where it is. For example,
    // 12 34 56 becomes 34 12 56.
    for (uint64_t i = 0; i + 1 < count; i += 2) {
        uint8_t first = buffer[i];
        buffer[i] = buffer[i + 1];
        buffer[i + 1] = first;
    }
}

uint8_t* load_program_rom(const char* directory, const rom_layout& layout) {
    // calloc zeroes the image, so any range that no record covers reads as zero. The 1-byte
    // minimum keeps a zero size from returning a null buffer.
    auto* image = static_cast<uint8_t*>(std::calloc(layout.program_rom_size ? layout.program_rom_size : 1, 1));
    if (!image) return nullptr;
    for (const rom_load_record& record : layout.load_records) {
        // The records end at the first null name, or after all eight have been read.
        if (!record.file_name) break;
        uint64_t file_size = 0;
        uint8_t* file = load_rom_file(directory, record.file_name, &file_size);
        if (!file) {
            std::free(image);
            return nullptr;
        }
        // Both sums are done in 64 bits so a large offset cannot wrap past the check. For this
        // layout's second record, 0x200000 + 0x100000 = 0x300000, exactly the image size.
        if (uint64_t(record.file_offset) + record.length > file_size ||
            uint64_t(record.length) + record.destination_offset > layout.program_rom_size) {
            std::fprintf(stderr, "error: %s is smaller than the layout expects\n", record.file_name);
            std::free(file);
            std::free(image);
            return nullptr;
        }
        std::memcpy(image + record.destination_offset, file + record.file_offset, record.length);
        // The swap runs on the copy in the image, so the file buffer is freed unswapped.
        if (record.swap && record.length >= 2)
            swap_byte_pairs(image + record.destination_offset, record.length);
        std::free(file);
    }
    return image;
}

uint8_t* load_sprite_rom(const char* directory, const rom_layout& layout) {
    auto* image = static_cast<uint8_t*>(std::calloc(layout.sprite_rom_size ? layout.sprite_rom_size : 1, 1));
    if (!image) return nullptr;
    uint64_t fill = 0;
    for (int pair = 0; pair < 8; ++pair) {
        const char* even_name = layout.sprite_files[2 * pair];
        const char* odd_name = layout.sprite_files[2 * pair + 1];
        // A null even name ends the pairs, so with four pairs the loop stops at pair 4.
        if (!even_name) break;
        uint64_t even_size = 0, odd_size = 0;
        uint8_t* even = load_rom_file(directory, even_name, &even_size);
        uint8_t* odd = odd_name ? load_rom_file(directory, odd_name, &odd_size) : nullptr;
        // A pair fails when either file is missing, when the two differ in size, or when their
        // interleaving would run past the image. An even name without an odd one also fails.
        if (!even || !odd || even_size != odd_size || fill + 2 * even_size > layout.sprite_rom_size) {
            std::free(even);
            std::free(odd);
            std::free(image);
            return nullptr;
        }
        for (uint64_t i = 0; i < even_size; ++i) {
            // The pair is interleaved byte by byte: even[i] goes to 2i and odd[i] goes to 2i + 1,
            // so two 1 MB files fill 2 MB.
            image[fill + 2 * i] = even[i];
            image[fill + 2 * i + 1] = odd[i];
        }
        fill += 2 * even_size;
        std::free(even);
        std::free(odd);
    }
    return image;
}

int load_rom_set(const rom_layout& layout, const char* rom_path, const char* bios_path,
                 const char* bios_name, rom_set* set) {
    *set = rom_set{};
    // The bus maps the program ROM in whole 64 KB pages.
    if (layout.program_rom_size == 0 || layout.program_rom_size % page_size != 0) {
        std::fprintf(stderr,
                     "error: %s: program ROM size 0x%X is not a whole number of 64 KB pages\n",
                     layout.short_name, layout.program_rom_size);
        return 1;
    }

    // All eight are attempted before any is judged, so that every missing file is named.
    uint64_t system_rom_size = 0, system_fix_size = 0, system_sound_size = 0, zoom_size = 0;
    set->program_rom = load_program_rom(rom_path, layout);
    set->system_rom = load_rom_file(bios_path, bios_name, &system_rom_size);
    set->system_fix = load_rom_file(bios_path, system_fix_file, &system_fix_size);
    set->system_sound = load_rom_file(bios_path, system_sound_file, &system_sound_size);
    set->zoom_table = load_rom_file(bios_path, zoom_table_file, &zoom_size);
    set->sprite_rom = load_sprite_rom(rom_path, layout);
    // A layout without a fix or sound file leaves that pointer null, and the check below treats it
    // as missing.
    set->fix_rom = layout.fix_file ? load_rom_file(rom_path, layout.fix_file, &set->fix_size) : nullptr;
    set->sound_rom = layout.sound_file ? load_rom_file(rom_path, layout.sound_file, &set->sound_size) : nullptr;
    // On any failure, the buffers that did load stay in *set. The shared message is added after
    // whatever load_rom_file printed for each file.
    if (!set->program_rom || !set->system_rom || !set->system_fix || !set->system_sound ||
        !set->zoom_table || !set->sprite_rom || !set->fix_rom || !set->sound_rom) {
        std::fputs(missing_set_message, stderr);
        return 1;
    }

    // Sizes are judged only once every file has loaded, so an undersized file is reported only
    // when the whole set is present.
    if (system_rom_size < system_rom_used) {
        std::fprintf(stderr, "error: %s is not a 128 KB system ROM\n", bios_name);
        return 1;
    }
    if (!long_enough(system_fix_file, system_fix_size, system_fix_used, "system fix-layer ROM") ||
        !long_enough(system_sound_file, system_sound_size, system_sound_used, "system sound program") ||
        !long_enough(zoom_table_file, zoom_size, zoom_table_used, "zoom table ROM"))
        return 1;
    // Only the first 128 KB is swapped, which is the part the size check guarantees is present.
    swap_byte_pairs(set->system_rom, system_rom_used);

    for (const char* name : layout.sample_files) {
        if (!name) break;
        int index = set->sample_count;
        // Each sample's size goes straight into its slot. sample_count rises only after a load
        // succeeds, so on an early return it counts just the samples that loaded, at most eight.
        uint8_t* sample = load_rom_file(rom_path, name, &set->sample_sizes[index]);
        if (!sample) return 1;
        set->sample_roms[index] = sample;
        set->sample_count = index + 1;
    }
    return 0;
}
