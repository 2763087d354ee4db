/* Text and blocks on the fix layer, sprite and palette set-up. */
#include "hw.h"
#include "palettes.h"

/* Visible text row r is fix map row r + 2; a column is 32 words apart, so text
 * runs across the screen with a VRAM modulo of 32. */
static uint16_t fix_address(int column, int row)
{
    return VRAM_FIX + column * 32 + row + 2;
}

void fix_print(int column, int row, int palette, const char *text)
{
    VID_MOD = 32;
    VID_ADDR = fix_address(column, row);
    while (*text)
        VID_DATA = (uint16_t)(palette << 12 | (uint8_t)*text++);
}

void fix_print_number(int column, int row, int palette, uint32_t value, int digits)
{
    char text[12];
    text[digits] = 0;
    for (int i = digits - 1; i >= 0; i--) {
        text[i] = (char)('0' + value % 10);
        value /= 10;
    }
    fix_print(column, row, palette, text);
}

void fix_fill(int column, int row, int columns, int rows, uint16_t word)
{
    VID_MOD = 1;
    for (int c = column; c < column + columns; c++) {
        VID_ADDR = fix_address(c, row);
        for (int r = 0; r < rows; r++)
            VID_DATA = word;
    }
}

void fix_clear(void)
{
    VID_MOD = 1;
    VID_ADDR = VRAM_FIX;
    for (int i = 0; i < 40 * 32; i++)
        VID_DATA = 0x20;
}

/* Size 0 switches a sprite off; the tile maps are cleared to the blank tile 0. */
void sprites_clear(void)
{
    VID_MOD = 1;
    VID_ADDR = 0;
    for (int i = 0; i < 381 * 64; i++)
        VID_DATA = 0;
    VID_ADDR = VRAM_SHRINK;
    for (int i = 0; i < 381; i++)
        VID_DATA = 0x0FFF;
    VID_ADDR = VRAM_YPOS;
    for (int i = 0; i < 381; i++)
        VID_DATA = 0;
    VID_ADDR = VRAM_XPOS;
    for (int i = 0; i < 381; i++)
        VID_DATA = 0;
}

void palette_load(void)
{
    for (unsigned p = 0; p < sizeof palettes / sizeof palettes[0]; p++)
        for (int c = 0; c < 16; c++)
            PALETTE[palettes[p].index * 16 + c] = palettes[p].colour[c];
}
