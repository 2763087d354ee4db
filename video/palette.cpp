// Palette RAM: two banks of colour words and their converted pixel values.
#include "video/palette.h"

uint16_t palette_ram[2][4096];
uint32_t palette_argb[2][4096];
int palette_bank;

// Colour word:
//   bit 15     dark: 0 sets each channel's lowest bit, 1 clears it
//   bits 12-14 the second-lowest bit of blue (12), green (13) and red (14)
//   bits 8-11  red, upper four bits
//   bits 4-7   green, upper four bits
//   bits 0-3   blue, upper four bits
// Each six-bit channel scales to eight bits as c * 255 / 63, rounded down.
uint32_t palette_convert(uint16_t colour) {
    uint32_t dark_low = (colour & 0x8000) ? 0 : 1;
    uint32_t red = ((colour >> 8) & 0xF) << 2 | ((colour >> 14) & 1) << 1 | dark_low;
    uint32_t green = ((colour >> 4) & 0xF) << 2 | ((colour >> 13) & 1) << 1 | dark_low;
    uint32_t blue = (colour & 0xF) << 2 | ((colour >> 12) & 1) << 1 | dark_low;
    red = red * 255 / 63;
    green = green * 255 / 63;
    blue = blue * 255 / 63;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The 4096 colours repeat every 8 KB over the whole 4 MB palette range.
uint16_t palette_read(uint32_t address) {
    return palette_ram[palette_bank][(address >> 1) & 0xFFF];
}

void palette_write(uint32_t address, uint16_t value) {
    uint32_t index = (address >> 1) & 0xFFF;
    palette_ram[palette_bank][index] = value;
    palette_argb[palette_bank][index] = palette_convert(value);
}

void palette_select_bank(int n) { palette_bank = n & 1; }
