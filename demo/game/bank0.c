/* Bank 0 of the window: the title screen's plasma and the sine table.
 *
 * The plasma fills fix rows 16-25 with shade tiles. Each cell sums three waves:
 * two travelling sines and a ring around a wandering centre whose radius comes
 * from 0x40000 / (dx^2 + dy^2 + 64): two MULS and a DIVS per cell. Half of the
 * rows are drawn each frame, which keeps the 68000 about half busy. */
#include "game.h"

#define PLASMA_TOP 16
#define PLASMA_ROWS 10

IN_BANK0_DATA static const int8_t sine_table[256] = {SINE_TABLE_VALUES};

IN_BANK0 int8_t sine(int angle)
{
    return sine_table[angle & 255];
}

IN_BANK0 void plasma_draw(int frame)
{
    int16_t cx = (int16_t)(20 + (sine_table[(frame * 2) & 255] >> 2));
    int16_t cy = (int16_t)(PLASMA_TOP + 5 + (sine_table[(frame * 3 + 64) & 255] >> 4));
    VID_MOD = 32;
    for (int row = PLASMA_TOP + (frame & 1); row < PLASMA_TOP + PLASMA_ROWS; row += 2) {
        int16_t dy = (int16_t)(row - cy);
        int32_t dy2 = muls(dy, dy);
        VID_ADDR = (uint16_t)(VRAM_FIX + row + 2);
        for (int16_t col = 0; col < SCREEN_COLUMNS; col++) {
            int16_t dx = (int16_t)(col - cx);
            int32_t d2 = muls(dx, dx) + dy2 + 64;
            int16_t ring = divs(0x40000, (int16_t)d2);
            int v = sine_table[(col * 9 + frame * 2) & 255] + sine_table[(row * 13 - frame * 3) & 255]
                    + sine_table[(ring + frame * 4) & 255];
            int shade = 1 + (((v + 384) * 15) >> 9);
            VID_DATA = (uint16_t)(3 << 12 | (FIX_SHADE + shade));
        }
    }
}
