// The 68000's address map: the page map of the fast path, the operations that change
// it at run time (bank window, vector page, backup-RAM lock), the slow paths by
// address range, and the access log of verified blocks.
//
// pages (bits 16-23)  read                                write
// 0x00-0x0F           program ROM; page 0 the vector page  ignored
//                     while the system vectors are shown
// 0x10-0x1F           work RAM (16 mirrors)                work RAM
// 0x20-0x2F           bank window                          bank register at 0x2FFFF0-0x2FFFFF
// 0x30-0x3F           video registers from 0x3C0000, I/O ports elsewhere (slow path)
// 0x40-0x7F           palette RAM (slow path)
// 0x80-0xBF           open bus: 0xFF / 0xFFFF              ignored
// 0xC0-0xCF           system ROM, 128 KB repeated          ignored
// 0xD0-0xDF           backup RAM (16 mirrors)              backup RAM while unlocked
// 0xE0-0xFF           open bus                             ignored
#include "runtime/bus.h"

#include <cstdlib>
#include <cstring>

#include "runtime/io.h"
#include "video/palette.h"
#include "video/video.h"

uint8_t* page_map[512];
uint8_t* saved_page_map[512];
uint32_t rom_bank_offset;

namespace {

constexpr uint32_t page_size = 0x10000;
constexpr uint32_t fixed_rom_span = 0x100000;  // the program ROM's first megabyte
constexpr int window_page = 0x20;
constexpr int backup_page = 0xD0;
constexpr uint64_t first_log_capacity = 4096;

bus_config config;
uint8_t vector_page[page_size];
uint8_t work_ram[page_size];
uint8_t backup_ram[page_size];

bus_access* log_records;
uint64_t log_capacity;
uint64_t log_length;
uint32_t logging;

// The slots that the map operations change: while a block is logged the live map is
// empty and the real one waits in saved_page_map.
uint8_t** map_slots() { return logging ? saved_page_map : page_map; }

uint8_t* program_page(uint32_t offset) { return const_cast<uint8_t*>(config.program_rom) + offset; }

void set_vector_slot(int system_vectors) {
    map_slots()[page_map_read] = system_vectors ? vector_page : program_page(0);
}

void set_backup_write_slots(int locked) {
    uint8_t** slots = map_slots();
    for (int page = backup_page; page < backup_page + 16; ++page)
        slots[page] = (config.backup_ram_present && !locked) ? backup_ram : nullptr;
}

void append_access(uint8_t is_write, uint8_t size, uint32_t address, uint32_t value) {
    if (log_length == log_capacity) {
        uint64_t capacity = log_capacity == 0 ? first_log_capacity : log_length * 2;
        void* grown = std::realloc(log_records, capacity * sizeof(bus_access));
        if (!grown) std::abort();  // verification cannot go on without its log
        log_records = static_cast<bus_access*>(grown);
        log_capacity = capacity;
    }
    log_records[log_length++] = bus_access{is_write, size, address, value};
}

bool in_video(uint32_t address) { return (address & 0xFE0000) == 0x3C0000; }
bool in_palette(uint32_t address) { return address >= 0x400000 && address <= 0x7FFFFF; }
bool in_io(uint32_t address) { return address >= 0x300000 && address <= 0x3FFFFF; }
bool in_bank_window(uint32_t address) { return address >= 0x200000 && address <= 0x2FFFFF; }

void decode_write16(uint32_t address, uint32_t value) {
    value &= 0xFFFF;
    if (in_video(address)) {
        video_reg_write(address, value);
    } else if (in_palette(address)) {
        palette_write(address, value);
    } else if (in_io(address)) {
        io_write8(address, value >> 8);
        io_write8(address | 1, value & 0xFF);
    } else if (in_bank_window(address)) {
        bus_bank_write(address, value);
    }
}

uint32_t page_word(const uint8_t* page, uint32_t address) {
    uint32_t offset = address & 0xFFFE;
    return uint32_t(page[offset]) << 8 | page[offset + 1];
}

}  // namespace

void bus_init(const bus_config& new_config) {
    config = new_config;
    uint8_t** slots = map_slots();
    for (int i = 0; i < 512; ++i) slots[i] = nullptr;

    uint64_t fixed_span = config.program_rom_size < fixed_rom_span ? config.program_rom_size
                                                                    : fixed_rom_span;
    if (fixed_span) {
        for (uint32_t i = 0; i < 16; ++i)
            slots[page_map_read + i] = program_page(uint32_t((i * page_size) % fixed_span));
    }
    for (int page = 0x10; page < 0x20; ++page) {
        slots[page] = work_ram;
        slots[page_map_read + page] = work_ram;
    }
    for (int page = 0xC0; page < 0xD0; ++page)
        slots[page_map_read + page] = const_cast<uint8_t*>(config.system_rom) + (page & 1) * page_size;
    if (config.backup_ram_present) {
        for (int page = backup_page; page < backup_page + 16; ++page)
            slots[page_map_read + page] = backup_ram;
    }

    std::memcpy(vector_page, config.program_rom, page_size);
    std::memcpy(vector_page, config.system_rom, 0x80);

    rom_bank_offset = 0;
    bus_map_bank_window();
    set_vector_slot(1);
    set_backup_write_slots(1);
}

void bus_reset() {
    rom_bank_offset = 0;
    bus_map_bank_window();
    set_vector_slot(1);
    set_backup_write_slots(1);
}

void bus_map_bank_window() {
    uint8_t** slots = map_slots();
    uint64_t size = config.program_rom_size;
    for (uint32_t i = 0; i < 16; ++i) {
        uint8_t* page = nullptr;
        if (size > fixed_rom_span) {
            // One megabyte of the part beyond the fixed first megabyte; an offset past
            // its end wraps back to its start.
            uint32_t banked = uint32_t(size - fixed_rom_span);
            page = program_page(fixed_rom_span + (rom_bank_offset + i * page_size) % banked);
        } else if (size) {
            page = program_page(uint32_t((i * page_size) % size));
        }
        slots[page_map_read + window_page + i] = page;
    }
}

void bus_bank_write(uint32_t address, uint32_t value) {
    if (address < 0x2FFFF0 || address > 0x2FFFFF) return;
    if (config.program_rom_size <= fixed_rom_span) return;
    rom_bank_offset = (value & 7) << 20;
    bus_map_bank_window();
}

void bus_select_vectors(int flag) { set_vector_slot(flag); }

void bus_lock_backup_ram(int lock) { set_backup_write_slots(lock); }

uint32_t bus_decode_read16(uint32_t address) {
    if (in_video(address)) return video_reg_read(address) & 0xFFFF;
    if (in_palette(address)) return palette_read(address) & 0xFFFF;
    if (in_io(address)) {
        // Two statements, so that the even port is always read before the odd one.
        uint32_t high = io_read8(address) & 0xFF;
        uint32_t low = io_read8(address | 1) & 0xFF;
        return high << 8 | low;
    }
    return 0xFFFF;
}

uint32_t bus_decode_read8(uint32_t address) {
    if (in_video(address) || in_palette(address)) {
        uint32_t word = bus_decode_read16(address & ~1u);
        return (address & 1) ? word & 0xFF : word >> 8;
    }
    if (in_io(address)) return io_read8(address) & 0xFF;
    return 0xFF;
}

void bus_decode_write8(uint32_t address, uint32_t value) {
    value &= 0xFF;
    if (in_video(address)) {
        video_reg_write(address & ~1u, value * 0x101);
    } else if (in_palette(address)) {
        uint32_t even = address & ~1u;
        uint32_t word = palette_read(even) & 0xFFFF;
        word = (address & 1) ? (word & 0xFF00) | value : (word & 0x00FF) | value << 8;
        palette_write(even, word);
    } else if (in_io(address)) {
        io_write8(address, value);
    } else if (in_bank_window(address)) {
        bus_bank_write(address, value);
    }
}

uint32_t bus_read8(uint32_t address) {
    if (!logging) return bus_decode_read8(address);
    const uint8_t* page = saved_page_map[page_map_read + ((address >> 16) & 0xFF)];
    uint32_t value = page ? page[address & 0xFFFF] : bus_decode_read8(address);
    append_access(0, 1, address, value);
    return value;
}

uint32_t bus_read16(uint32_t address) {
    if (!logging) return bus_decode_read16(address);
    const uint8_t* page = saved_page_map[page_map_read + ((address >> 16) & 0xFF)];
    uint32_t value = page ? page_word(page, address) : bus_decode_read16(address);
    append_access(0, 2, address, value);
    return value;
}

void bus_write8(uint32_t address, uint32_t value) {
    if (!logging) {
        bus_decode_write8(address, value);
        return;
    }
    value &= 0xFF;
    append_access(1, 1, address, value);
    uint8_t* page = saved_page_map[(address >> 16) & 0xFF];
    if (page)
        page[address & 0xFFFF] = uint8_t(value);
    else
        bus_decode_write8(address, value);
}

void bus_write16(uint32_t address, uint32_t value) {
    value &= 0xFFFF;
    if (!logging) {
        decode_write16(address, value);
        return;
    }
    append_access(1, 2, address, value);
    uint8_t* page = saved_page_map[(address >> 16) & 0xFF];
    if (page) {
        uint32_t offset = address & 0xFFFE;
        page[offset] = uint8_t(value >> 8);
        page[offset + 1] = uint8_t(value);
    } else {
        decode_write16(address, value);
    }
}

uint32_t bus_peek16(uint32_t address) {
    address &= 0xFFFFFE;
    const uint8_t* const* map = logging ? saved_page_map : page_map;
    const uint8_t* page = map[page_map_read + (address >> 16)];
    return page ? page_word(page, address) : 0xFFFF;
}

void bus_log_begin() {
    log_length = 0;
    logging = 1;
    std::memcpy(saved_page_map, page_map, sizeof page_map);
    for (int i = 0; i < 512; ++i) page_map[i] = nullptr;
}

size_t bus_log_end(const bus_access** records) {
    logging = 0;
    std::memcpy(page_map, saved_page_map, sizeof page_map);
    *records = log_records;
    return size_t(log_length);
}
