/* Shared declarations of the demo game "Iron Lantern Brawl". */
#pragma once
#include "hw.h"
#include "palettes.h"

/* Code and data placed in the two banks of the window at 0x200000. A caller
 * selects the bank first (bank_select) and never from an interrupt. */
#define IN_BANK0 __attribute__((section(".bank0.text")))
#define IN_BANK1 __attribute__((section(".bank1.text")))
#define IN_BANK0_DATA __attribute__((section(".bank0.rodata")))
#define IN_BANK1_DATA __attribute__((section(".bank1.rodata")))

/* Sprite numbers: later numbers are drawn over earlier ones. */
#define SPR_STAR 1      /* 32 stars */
#define STAR_COUNT 32
#define SPR_ENEMY 40    /* pairs: left half, then the chained right half */
#define ENEMY_COUNT 6
#define SPR_SHOT 56
#define SHOT_COUNT 6
#define SPR_PLAYER 64   /* left half, then the chained right half */
#define SPR_BLAST 70
#define BLAST_COUNT 6
#define SPR_TITLE 80    /* title letters */

#define PAL_PLAYER 16
#define PAL_ENEMY 17
#define PAL_SHOT 18
#define PAL_BLAST 19
#define PAL_LETTER 20
#define PAL_STAR 21

#define ATTR_HFLIP 0x01
#define ATTR_VFLIP 0x02
#define ATTR_ANIM4 0x04
#define ATTR_ANIM8 0x08

static inline int32_t muls(int16_t a, int16_t b)
{
    int32_t r = a;
    __asm__("muls.w %1,%0" : "+d"(r) : "dmi"(b));
    return r;
}

/* 32/16 signed divide; the caller keeps the quotient within 16 bits. */
static inline int16_t divs(int32_t a, int16_t b)
{
    __asm__("divs.w %1,%0" : "+d"(a) : "dmi"(b));
    return (int16_t)a;
}

static inline void bank_select(int bank)
{
    BANK_SELECT = (uint16_t)bank;
}

void sprite_place(int s, int x, int y, int size, int h, int v, int chain);
void sprite_tile(int s, int t, uint32_t tile, int palette, int flags);
void sprite_hide(int s);
uint16_t random16(void);

/* bank 0 */
void plasma_compute(int frame);
void plasma_flush(void);
void plasma_stop(void);
int8_t sine(int angle);
void stars_reset(void);
void stars_update(int speed);
/* bank 1 */
const char *attract_message(int index);
