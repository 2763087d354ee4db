/* The board as the demo's 68000 programs see it: ports, video registers,
 * system latches and memory areas, with small inline helpers. */
#pragma once
#include <stdint.h>

#define REG16(a) (*(volatile uint16_t *)(a))
#define REG8(a) (*(volatile uint8_t *)(a))

/* Video chip, words at 0x3C0000:
 *   +0 VRAM address        +2 VRAM data (write steps the address by the modulo)
 *   +4 VRAM modulo         +6 mode: bits 8-15 animation speed, bits 4-7 timer control,
 *                             bit 3 stop animation; reads the line counter
 *   +8 timer reload, high  +A timer reload, low
 *   +C interrupt acknowledge: bit 0 level 3, bit 1 level 2, bit 2 level 1 */
#define VID_ADDR REG16(0x3C0000)
#define VID_DATA REG16(0x3C0002)
#define VID_MOD REG16(0x3C0004)
#define VID_MODE REG16(0x3C0006)
#define VID_TIMER_HI REG16(0x3C0008)
#define VID_TIMER_LO REG16(0x3C000A)
#define VID_IRQ_ACK REG16(0x3C000C)

#define TIMER_IRQ 0x10      /* a timer event raises level 2 */
#define TIMER_AT_VBLANK 0x40 /* every vertical blank re-arms the timer */
#define TIMER_REPEAT 0x80   /* each event re-arms it */
#define ACK_RESET 1
#define ACK_TIMER 2
#define ACK_VBLANK 4

/* I/O ports (bits active low). */
#define PORT_P1 REG8(0x300000)       /* up 1, down 2, left 4, right 8, A 0x10, B 0x20 ... */
#define PORT_WATCHDOG REG8(0x300001) /* any write kicks the watchdog */
#define PORT_TEST REG8(0x300081)     /* bit 7: test switch */
#define PORT_SOUND REG8(0x320000)    /* write: sound command, read: sound reply */
#define PORT_COIN REG8(0x320001)     /* bit 0 coin 1, bit 2 service, bit 6 time pulse, bit 7 calendar data */
#define PORT_P2 REG8(0x340000)
#define PORT_START REG8(0x380000)    /* bit 0 start 1, bit 1 select 1, bit 2 start 2 */
#define PORT_CALENDAR REG8(0x380051) /* bit 0 data, bit 1 clock, bit 2 strobe */

#define IN_UP 0x01
#define IN_DOWN 0x02
#define IN_LEFT 0x04
#define IN_RIGHT 0x08
#define IN_A 0x10
#define IN_B 0x20

/* System latches: a byte write to the odd address sets the latch. */
#define LATCH_SYSTEM_VECTORS REG8(0x3A0003)
#define LATCH_GAME_VECTORS REG8(0x3A0013)
#define LATCH_SYSTEM_FIX REG8(0x3A000B) /* system fix tiles and sound program */
#define LATCH_GAME_FIX REG8(0x3A001B)   /* game fix tiles and sound program */
#define LATCH_BACKUP_LOCK REG8(0x3A000D)
#define LATCH_BACKUP_UNLOCK REG8(0x3A001D)
#define LATCH_PALETTE_0 REG8(0x3A001F)

#define BANK_SELECT REG16(0x2FFFF0) /* bits 0-2: bank of the window at 0x200000 */

#define PALETTE ((volatile uint16_t *)0x400000)
#define BACKGROUND_COLOUR 4095
#define BACKUP_RAM ((volatile uint8_t *)0xD00000)

/* VRAM areas: sprite s tile map at s*64, fix map at 0x7000 + column*32 + row,
 * sprite control words at 0x8000 + s (shrink), 0x8200 + s (Y, chain, size),
 * 0x8400 + s (X). */
#define VRAM_FIX 0x7000
#define VRAM_SHRINK 0x8000
#define VRAM_YPOS 0x8200
#define VRAM_XPOS 0x8400
#define SPRITE_CHAIN 0x40

#define SCREEN_COLUMNS 40
#define SCREEN_ROWS 28

/* Sound commands, shared with the Z80 programs. */
#define SND_PREPARE_SWITCH 0x01 /* system program: park in RAM before the switch */
#define SND_START_GAME 0x02     /* parked program: jump to the newly selected program */
#define SND_BOOT_CHIME 0x03     /* system program: the boot tone */
#define SND_MUSIC_TITLE 0x10
#define SND_MUSIC_GAME 0x11
#define SND_MUSIC_STOP 0x12
#define SND_SHOT 0x20
#define SND_BLAST 0x21
#define SND_JINGLE 0x22
#define SND_COIN 0x23

static inline void vram_write(uint16_t address, uint16_t value)
{
    VID_ADDR = address;
    VID_DATA = value;
}

static inline void kick_watchdog(void)
{
    PORT_WATCHDOG = 0;
}

struct date_time {
    uint8_t year, month, day, weekday, hour, minute, second; /* plain numbers */
};

/* common/fix.c */
void fix_print(int column, int row, int palette, const char *text);
void fix_print_number(int column, int row, int palette, uint32_t value, int digits);
void fix_fill(int column, int row, int columns, int rows, uint16_t word);
void fix_clear(void);
void sprites_clear(void);
void palette_load(void);
/* common/calendar.c */
void calendar_read(struct date_time *out);
void format_date(const struct date_time *date, char *out); /* "2026-12-17 19:58" */
/* common/sound.c */
int sound_send(uint8_t command);
/* common/libc.c */
void *memset(void *d, int c, unsigned long n);
void *memcpy(void *d, const void *s, unsigned long n);
