// The game's ROM set: its layout record and the loaders that turn the files into
// memory images in 68000 byte order.
#pragma once

#include <cstdint>

struct rom_load_record {
    const char* file_name;  // null ends the list
    uint32_t file_offset;
    uint32_t destination_offset;
    uint32_t length;
    uint32_t swap;  // non-zero: the bytes of every 16-bit word copied are exchanged
};

struct rom_layout {
    const char* short_name;
    const char* title;
    uint32_t program_rom_size;
    rom_load_record load_records[8];
    uint32_t sprite_rom_size;
    const char* sprite_files[16];  // 8 pairs: even bytes, odd bytes
    const char* fix_file;
    const char* sound_file;
    const char* sample_files[8];
    uint32_t fix_bank_kind;
};

extern const rom_layout game_layout;

// The system ROM files, read from the system ROM directory.
constexpr const char* system_fix_file = "qfix.qfix";
constexpr const char* system_sound_file = "qm1.qm1";
constexpr const char* zoom_table_file = "900-lz.lz";

// What their readers take of them.
constexpr uint64_t system_rom_used = 0x20000;
constexpr uint64_t system_fix_used = 0x20000;
constexpr uint64_t system_sound_used = 0x8000;
constexpr uint64_t zoom_table_used = 0x10000;

// Every loader returns a new buffer that the caller owns, or null.
uint8_t* load_rom_file(const char* directory, const char* name, uint64_t* size);
void swap_byte_pairs(uint8_t* buffer, uint64_t count);
uint8_t* load_program_rom(const char* directory, const rom_layout& layout);
uint8_t* load_sprite_rom(const char* directory, const rom_layout& layout);

// The whole set as the runtime driver holds it for the run.
struct rom_set {
    uint8_t* program_rom;
    uint8_t* system_rom;  // first 128 KB in 68000 byte order
    uint8_t* system_fix;
    uint8_t* system_sound;
    uint8_t* zoom_table;
    uint8_t* sprite_rom;
    uint8_t* fix_rom;
    uint64_t fix_size;
    uint8_t* sound_rom;
    uint64_t sound_size;
    const uint8_t* sample_roms[8];
    uint64_t sample_sizes[8];
    int sample_count;
};

// Loads and judges the whole set; 0, or 1 after the messages of the failure.
int load_rom_set(const rom_layout& layout, const char* rom_path, const char* bios_path,
                 const char* bios_name, rom_set* set);
