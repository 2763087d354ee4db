/* The system ROM's boot: watchdog, backup RAM check, calendar, a short boot
 * screen with a chime, then the switch to the game's tiles, sound program and
 * vectors and the jump to the game's reset vector. */
#include "hw.h"
#include "palettes.h"

#define BOOT_FRAMES 90

volatile uint32_t bios_frames;

void bios_enter_game(void) __attribute__((noreturn));

static const char signature[8] = {'T', 'E', 'S', 'S', 'M', 'A', 'R', 'K'};

/* Backup RAM: the signature at 0, the boot count (big-endian word) at 8, the
 * game's high score at 0x10. Returns 1 when the contents were already valid. */
static int backup_ram_check(void)
{
    LATCH_BACKUP_UNLOCK = 0;
    int valid = 1;
    for (int i = 0; i < 8; i++)
        if (BACKUP_RAM[i] != (uint8_t)signature[i])
            valid = 0;
    if (!valid) {
        for (int i = 0; i < 0x40; i++)
            BACKUP_RAM[i] = 0;
        for (int i = 0; i < 8; i++)
            BACKUP_RAM[i] = (uint8_t)signature[i];
    }
    uint16_t boots = (uint16_t)(BACKUP_RAM[8] << 8 | BACKUP_RAM[9]);
    boots++;
    BACKUP_RAM[8] = (uint8_t)(boots >> 8);
    BACKUP_RAM[9] = (uint8_t)boots;
    return valid;
}

static void wait_frames(uint32_t n)
{
    uint32_t end = bios_frames + n;
    while (bios_frames < end) {
    }
}

void bios_main(void)
{
    kick_watchdog();
    LATCH_PALETTE_0 = 0;
    palette_load();
    PALETTE[BACKGROUND_COLOUR] = 0x8003; /* deep blue */
    VID_MODE = 0;
    sprites_clear();
    fix_clear();

    fix_print(10, 4, 1, "TESSMARK SYSTEM ROM");
    fix_print(10, 6, 0, "DEMO BOARD  V1.0");
    int valid = backup_ram_check();
    fix_print(6, 10, 0, valid ? "BACKUP RAM      OK" : "BACKUP RAM      CLEARED");
    fix_print(6, 12, 0, "BOOT COUNT");
    fix_print_number(22, 12, 0, (uint32_t)(BACKUP_RAM[8] << 8 | BACKUP_RAM[9]), 5);

    struct date_time now;
    char text[20];
    calendar_read(&now);
    format_date(&now, text);
    fix_print(6, 14, 0, "CALENDAR");
    fix_print(22, 14, 0, text);

    fix_print(6, 16, 0, "SOUND");
    fix_print(22, 16, 0, sound_send(SND_BOOT_CHIME) ? "OK" : "NO REPLY");

    /* colour bars of the system shade tiles, palette 3 */
    for (int i = 1; i < 16; i++)
        fix_fill(5 + 2 * i, 20, 2, 2, (uint16_t)(3 << 12 | (SYS_FIX_SHADE + i)));

    __asm__ volatile("move.w #0x2000,%%sr" ::: "memory");
    for (int step = 0; step < 30; step++) {
        fix_fill(5, 24, step + 1, 1, (uint16_t)(2 << 12 | '='));
        wait_frames(BOOT_FRAMES / 30);
    }
    __asm__ volatile("move.w #0x2700,%%sr" ::: "memory");

    /* The sound program moves to RAM and waits while the ROM under it changes. */
    sound_send(SND_PREPARE_SWITCH);
    LATCH_GAME_FIX = 0;
    sound_send(SND_START_GAME);

    fix_clear();
    LATCH_GAME_VECTORS = 0;
    bios_enter_game();
}
