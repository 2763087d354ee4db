// The I/O unit: input ports, coins, test and service, watchdog, sound latches,
// the calendar's pins and the eight system latches, at 0x300000-0x3FFFFF.
#pragma once

#include <cstdint>

// One frame's input, ten bytes; a set bit or a non-zero byte means pressed.
//   [0] player 1: up 0x01, down 0x02, left 0x04, right 0x08, A 0x10, B 0x20, C 0x40, D 0x80
//   [1] player 2, same bits   [2] start 1   [3] start 2   [4] select 1   [5] select 2
//   [6] coin 1   [7] coin 2   [8] service   [9] test
constexpr int input_state_size = 10;

void io_init(uint32_t system_type);
void io_set_input(const uint8_t* input);
uint32_t io_read8(uint32_t address);
void io_write8(uint32_t address, uint32_t value);
