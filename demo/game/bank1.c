/* Bank 1 of the window: the starfield and the attract-mode messages.
 *
 * Stars live in a box 256 wide and 256 deep and fly towards the viewer; the
 * screen position is x * 128 / z (MULS, then DIVS), and nearer stars use the
 * larger star tiles. */
#include "game.h"

struct star {
    int16_t x, y, z;
};

static struct star stars[STAR_COUNT]; /* work RAM */

IN_BANK1_DATA static const char *const messages[] = {
    "DEMO PLAY",
    "GUIDE THE IRON LANTERN",
    "SHOOT THE MOTH ORBS",
    "INSERT COIN",
};

IN_BANK1 const char *attract_message(int index)
{
    return messages[index & 3];
}

IN_BANK1 static void star_spawn(struct star *s, int16_t z)
{
    s->x = (int16_t)((random16() & 511) - 256);
    s->y = (int16_t)((random16() & 255) - 128);
    s->z = z;
}

IN_BANK1 void stars_reset(void)
{
    for (int i = 0; i < STAR_COUNT; i++)
        star_spawn(&stars[i], (int16_t)(16 + i * 7));
}

IN_BANK1 void stars_update(int speed)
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
