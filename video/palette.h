// Palette RAM: two banks of 4096 words and their pixel values.
#pragma once

#include <cstdint>

uint32_t palette_read(uint32_t address);
void palette_write(uint32_t address, uint32_t value);
void palette_select_bank(int n);
