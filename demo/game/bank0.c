/* Bank 0 of the window: the title screen's plasma, the starfield and the sine
 * table.
 *
 * The plasma fills fix rows 16-25 with shade tiles. Each cell sums three waves:
 * two travelling sines and a ring around a wandering centre whose radius comes
 * from 0x40000 / (dx^2 + dy^2 + 64): two MULS and a DIVS per cell. Half of the
 * rows are computed each frame, which keeps the 68000 about half busy. */
#include "game.h"

#define PLASMA_TOP 16
#define PLASMA_ROWS 10

IN_BANK0_DATA static const int8_t sine_table[256] = {SINE_TABLE_VALUES};

IN_BANK0 int8_t sine(int angle)
{
    return sine_table[angle & 255];
}

/* Half of the rows, computed during the frame into work RAM and written to
 * the fix layer at the next vertical blank, so the picture never shows a
 * half-drawn plasma whatever the timing of the computation. */
static uint16_t cells[PLASMA_ROWS / 2][SCREEN_COLUMNS];
static int16_t cells_row0 = -1;

IN_BANK0 void plasma_compute(int frame)
{
    int16_t cx = (int16_t)(20 + (sine_table[(frame * 2) & 255] >> 2));
    int16_t cy = (int16_t)(PLASMA_TOP + 5 + (sine_table[(frame * 3 + 64) & 255] >> 4));
    cells_row0 = (int16_t)(PLASMA_TOP + (frame & 1));
    for (int r = 0; r < PLASMA_ROWS / 2; r++) {
        int row = cells_row0 + 2 * r;
        int16_t dy = (int16_t)(row - cy);
        int32_t dy2 = muls(dy, dy);
        for (int16_t col = 0; col < SCREEN_COLUMNS; col++) {
            int16_t dx = (int16_t)(col - cx);
            int32_t d2 = muls(dx, dx) + dy2 + 64;
            int16_t ring = divs(0x40000, (int16_t)d2);
            int v = sine_table[(col * 9 + frame * 2) & 255] + sine_table[(row * 13 - frame * 3) & 255]
                    + sine_table[(ring + frame * 4) & 255];
            int shade = 1 + (((v + 384) * 15) >> 9);
            cells[r][col] = (uint16_t)(3 << 12 | (FIX_SHADE + shade));
        }
    }
}

IN_BANK0 void plasma_flush(void)
{
    if (cells_row0 < 0)
        return;
    VID_MOD = 32;
    for (int r = 0; r < PLASMA_ROWS / 2; r++) {
        VID_ADDR = (uint16_t)(VRAM_FIX + cells_row0 + 2 * r + 2);
        for (int col = 0; col < SCREEN_COLUMNS; col++)
            VID_DATA = cells[r][col];
    }
}

IN_BANK0 void plasma_stop(void)
{
    cells_row0 = -1;
}

/* The starfield: stars live in a box 512 wide, 256 high and 256 deep and fly
 * towards the viewer; the screen position is x * 128 / z (MULS, then DIVS),
 * and nearer stars use the larger star tiles. */
struct star {
    int16_t x, y, z;
};

static struct star stars[STAR_COUNT]; /* work RAM */

IN_BANK0 static void star_spawn(struct star *s, int16_t z)
{
    s->x = (int16_t)((random16() & 511) - 256);
    s->y = (int16_t)((random16() & 255) - 128);
    s->z = z;
}

IN_BANK0 void stars_reset(void)
{
    for (int i = 0; i < STAR_COUNT; i++)
        star_spawn(&stars[i], (int16_t)(16 + i * 7));
}

IN_BANK0 void stars_update(int speed)
{
    for (int i = 0; i < STAR_COUNT; i++) {
        struct star *s = &stars[i];
        s->z = (int16_t)(s->z - speed);
        if (s->z < 12)
            star_spawn(s, 255);
        int16_t sx = (int16_t)(160 + divs(muls(s->x, 128), s->z));
        int16_t sy = (int16_t)(112 + divs(muls(s->y, 128), s->z));
        int spr = SPR_STAR + i;
        if (sx < -8 || sx > 328 || sy < -8 || sy > 232) {
            star_spawn(s, 255);
            sprite_hide(spr);
            continue;
        }
        int size = s->z < 48 ? 3 : s->z < 96 ? 2 : s->z < 160 ? 1 : 0;
        sprite_tile(spr, 0, TILE_STAR + size, PAL_STAR, 0);
        sprite_place(spr, sx - 8, sy - 8, 1, 15, 255, 0);
    }
}
