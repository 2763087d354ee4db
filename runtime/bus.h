// The 68000's 24-bit address space: the page map of the fast path, the slow paths
// by address range, and the access log of verified blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// 512 host pointers, one per 64 KB page: slots 0-255 serve writes, 256-511 reads,
// indexed by address bits 16-23. A non-null slot points at 64 KB in 68000 (big-endian)
// byte order; a null slot sends the access to the slow paths below.
extern uint8_t* page_map[512];
extern uint8_t* saved_page_map[512];
constexpr int page_map_read = 256;  // offset of the read half

extern uint32_t rom_bank_offset;  // byte offset of the bank seen at 0x200000-0x2FFFFF

struct bus_config {
    const uint8_t* program_rom;  // whole program ROM, 68000 byte order
    uint64_t program_rom_size;   // bytes
    const uint8_t* system_rom;   // at least 128 KB, 68000 byte order
    uint32_t backup_ram_present;
};

struct bus_access {
    uint8_t is_write;  // 0 read, 1 write
    uint8_t size;      // 1 byte, 2 word
    uint32_t address;
    uint32_t value;
};

void bus_init(const bus_config& config);
void bus_reset();
void bus_map_bank_window();
void bus_bank_write(uint32_t address, uint32_t value);
void bus_select_vectors(int flag);
void bus_lock_backup_ram(int lock);

uint32_t bus_read8(uint32_t address);
uint32_t bus_read16(uint32_t address);
void bus_write8(uint32_t address, uint32_t value);
void bus_write16(uint32_t address, uint32_t value);

uint32_t bus_decode_read8(uint32_t address);
uint32_t bus_decode_read16(uint32_t address);
void bus_decode_write8(uint32_t address, uint32_t value);

uint32_t bus_peek16(uint32_t address);
void bus_log_begin();
size_t bus_log_end(const bus_access** records);
