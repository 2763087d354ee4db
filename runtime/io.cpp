// The I/O unit behind the byte ports at 0x300000-0x3FFFFF (the video registers from
// 0x3C0000 are decoded by the bus before this). The region is address & 0xFE0000;
// within it only the bits named below count, so every port repeats over its region.
// All inputs are active low: pressed reads 0.
//
// Reads   region    even address                     odd address
//         0x300000  player 1 bits                    bit 7 set: 0xBF, 0x3F with test pressed;
//                                                    bit 7 clear: 0xFF
//         0x320000  sound reply latch                bit 0 coin 1, 1 coin 2, 2 service,
//                                                    3-5 = 1, 6 time pulse, 7 calendar data
//         0x340000  player 2 bits                    0xFF
//         0x380000  bit 0 start 1, 1 select 1,       0xFF
//                   2 start 2, 3 select 2, 4-6 = 1,
//                   7 = 1 when the system type is non-zero
//         others    0xFF                             0xFF
//
// Writes  0x300000 odd             watchdog kick
//         0x320000 even            sound command latch
//         0x380000 & 0x7F = 0x51   calendar pins: bit 0 data, 1 clock, 2 strobe
//         0x3A0000 odd             system latch (address >> 1) & 7 := 0 when address
//                                  bit 4 is set, 1 when clear; the byte does not matter
//
// System latches: 1 vectors (1 system, 0 game), 5 fix tiles and sound program
// (1 system, 0 game), 6 backup-RAM lock (1 locked), 7 palette bank; 0, 2, 3, 4 nothing.
#include "runtime/io.h"

#include <cstring>

#include "runtime/bus.h"
#include "runtime/calendar.h"
#include "runtime/exec.h"
#include "sound/sound.h"
#include "video/palette.h"
#include "video/video.h"

namespace {

uint8_t input_latch[input_state_size];
uint32_t system_type;

enum : uint32_t {
    player1_region = 0x300000,
    status_region = 0x320000,
    player2_region = 0x340000,
    system_region = 0x380000,
    latch_region = 0x3A0000,
};

enum {
    player1_bits, player2_bits, start1, start2, select1, select2, coin1, coin2, service, test
};

// 1 when released, 0 when pressed, at the given bit.
uint32_t released(int index, int bit) { return input_latch[index] ? 0 : 1u << bit; }

void write_system_latch(uint32_t address) {
    int value = (address & 0x10) ? 0 : 1;
    switch ((address >> 1) & 7) {
    case 1: bus_select_vectors(value); break;
    case 5:
        video_select_fix(value);
        sound_select_rom(value);
        break;
    case 6: bus_lock_backup_ram(value); break;
    case 7: palette_select_bank(value); break;
    default: break;
    }
}

}  // namespace

void io_init(uint32_t type) {
    std::memset(input_latch, 0, sizeof input_latch);
    system_type = type;
    rtc_reset();
}

void io_set_input(const uint8_t* input) { std::memcpy(input_latch, input, sizeof input_latch); }

uint32_t io_read8(uint32_t address) {
    bool odd = address & 1;
    switch (address & 0xFE0000) {
    case player1_region:
        if (!odd) return ~input_latch[player1_bits] & 0xFFu;
        if (address & 0x80) return input_latch[test] ? 0x3F : 0xBF;
        return 0xFF;
    case status_region:
        if (!odd) return sound_read_reply() & 0xFF;
        return released(coin1, 0) | released(coin2, 1) | released(service, 2) | 0x38 |
               (rtc_output_bits() & 0xC0);
    case player2_region:
        return odd ? 0xFF : ~input_latch[player2_bits] & 0xFFu;
    case system_region:
        if (odd) return 0xFF;
        return released(start1, 0) | released(select1, 1) | released(start2, 2) |
               released(select2, 3) | 0x70 | (system_type ? 0x80 : 0);
    default:
        return 0xFF;
    }
}

void io_write8(uint32_t address, uint32_t value) {
    bool odd = address & 1;
    switch (address & 0xFE0000) {
    case player1_region:
        if (odd) watchdog_kick();
        break;
    case status_region:
        if (!odd) sound_write_command(value & 0xFF);
        break;
    case system_region:
        if ((address & 0x7F) == 0x51) rtc_write_pins(value & 0xFF);
        break;
    case latch_region:
        if (odd) write_system_latch(address);
        break;
    default:
        break;
    }
}
