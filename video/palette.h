// Palette RAM: two banks of 4096 colour words, each kept beside its 0xFFRRGGBB
// conversion so that drawing a pixel is one table load.
#pragma once

#include <cstdint>

extern uint16_t palette_ram[2][4096];
extern uint32_t palette_argb[2][4096];
extern int palette_bank;

// The 0xFFRRGGBB pixel of a colour word.
uint32_t palette_convert(uint16_t colour);

// address: a 68000 address in 0x400000-0x7FFFFF; the colour index is (address >> 1) & 0xFFF.
uint16_t palette_read(uint32_t address);
void palette_write(uint32_t address, uint16_t value);
void palette_select_bank(int n);
