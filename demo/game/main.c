/* Iron Lantern Brawl: the demo game's main loop, modes and objects.
 *
 * Modes: the title (zooming title letters, plasma, high score, date), the
 * attract demo (the game playing itself), play, game over, and the watchdog
 * test, which stops kicking the watchdog so that the board resets itself. */
#include "game.h"

/* The main loop dispatches on this each frame; nothing in this code leaves MODE_WATCHDOG_TEST. */
enum mode { MODE_TITLE, MODE_DEMO, MODE_PLAY, MODE_OVER, MODE_WATCHDOG_TEST };

/* Counted in mode_timer frames; the title hands over to the demo after this many, and only with no
   credits. */
#define TITLE_FRAMES 300  /* title before the attract demo */
#define DEMO_FRAMES 300
#define OVER_FRAMES 180
/* player_update sets fire_delay to this and counts it down before testing it, so a held button
   fires every 8th frame. */
#define FIRE_DELAY 8
#define START_LIVES 3
/* Byte offset in backup RAM of the high score, kept as four bytes, most significant first. */
#define HISCORE_OFFSET 0x10

/* The raster timer fires every 8 lines; the level-2 handler recolours the
 * background from this table, which gives the sky its bands. */
#define RASTER_PERIOD_CYCLES (8 * 768)
/* One colour per 8-line band; game_raster indexes it by band plus sky_scroll modulo 32, so the 28
   visible bands slide through all 32 entries. */
static const uint16_t sky[32] = {
    0x8001, 0x8002, 0x8003, 0x8004, 0x8105, 0x8106, 0x8207, 0x8208,
    0x8309, 0x830A, 0x840B, 0x850B, 0x860B, 0x870A, 0x880A, 0x8909,
    0x8A08, 0x8B07, 0x8C06, 0x8C05, 0x8B04, 0x8A03, 0x8903, 0x8802,
    0x8702, 0x8602, 0x8502, 0x8401, 0x8301, 0x8201, 0x8101, 0x8001,
};

/* One moth orb; an inactive orb is respawned by enemies_update on its next pass, and vx, vy share
   the 1/16-pixel unit, so vx of 16 moves one pixel per frame. */
struct enemy {
    int16_t active;
    int16_t x, y;     /* centre, in 1/16 pixel */
    int16_t vx, vy;
    /* Also sizes the hit box, sets the points, and above 160 lets the orb hit the player. */
    int16_t scale;    /* 0-255: grows as the orb approaches */
    int16_t phase;
    /* Only ATTR_HFLIP and ATTR_VFLIP bits, ORed into the tile attributes and used to choose the
       tile order. */
    int16_t flags;    /* flips */
};

struct shot {
    int16_t active, x, y;
};

/* timer counts down from 32 and 0 marks a free slot; h and v are shrink values fixed when the
   blast is made. */
struct blast {
    int16_t timer, x, y, h, v;
};

/* Bumped by game_vblank; volatile so that wait_frame's spin sees each change. */
volatile uint32_t frame_count;
volatile int16_t watchdog_stopped;
/* Written by the main loop each frame, read by game_raster. */
volatile int16_t sky_scroll;

static enum mode mode;
static int mode_timer;
static int credits;
static uint32_t score, hiscore;
static int lives;
static int fire_delay;
static int16_t player_x, player_y;
static uint8_t input;
/* Last frame's levels, so that only a press, not a hold, counts. */
static uint8_t coin_previous, start_previous;
static struct enemy enemies[ENEMY_COUNT];
static struct shot shots[SHOT_COUNT];
static struct blast blasts[BLAST_COUNT];
/* State of random16; game_main mixes the clock into it. */
static uint16_t seed = 0x1D4B;
static struct date_time today;

/* ------------------------------------------------------------ interrupts */

void game_vblank(void)
{
    /* The vblank request is acknowledged first; the kick is skipped once watchdog_stopped is set,
       so the watchdog runs out. */
    VID_IRQ_ACK = ACK_VBLANK;
    if (!watchdog_stopped)
        kick_watchdog();
    frame_count++;
}

void game_raster(void)
{
    VID_IRQ_ACK = ACK_TIMER;
    int line = (VID_MODE >> 7) - 0x110; /* line counter 0x110 is visible line 0 */
    if (line >= 0 && line < 224)
        PALETTE[BACKGROUND_COLOUR] = sky[((line >> 3) + sky_scroll) & 31];
    else
        PALETTE[BACKGROUND_COLOUR] = sky[sky_scroll & 31];
}

/* ------------------------------------------------------------ helpers */

uint16_t random16(void)
{
    seed = (uint16_t)(seed * 25173u + 13849u);
    return seed;
}

/* Writes shrink (h high byte, v low), then Y with chain bit and size, then X. Y is stored as 496 -
   y in 9 bits shifted left 7: y = 176 gives 320, so 0xA000 | size. */
void sprite_place(int s, int x, int y, int size, int h, int v, int chain)
{
    vram_write((uint16_t)(VRAM_SHRINK + s), (uint16_t)(h << 8 | v));
    vram_write((uint16_t)(VRAM_YPOS + s), (uint16_t)(((496 - y) & 0x1FF) << 7 | (chain ? SPRITE_CHAIN : 0) | size));
    vram_write((uint16_t)(VRAM_XPOS + s), (uint16_t)((x & 0x1FF) << 7));
}

/* With a modulo of 1 each VID_DATA write steps one word from word 2t of the sprite's 64-word
   block; tile 0x12345, palette 17, flags 4 write 0x2345 then 0x1114. */
void sprite_tile(int s, int t, uint32_t tile, int palette, int flags)
{
    VID_MOD = 1;
    VID_ADDR = (uint16_t)(s * 64 + 2 * t);
    VID_DATA = (uint16_t)tile;
    VID_DATA = (uint16_t)(palette << 8 | (tile >> 16 & 15) << 4 | flags);
}

void sprite_hide(int s)
{
    vram_write((uint16_t)(VRAM_YPOS + s), 0);
}

static void hide_range(int first, int count)
{
    for (int s = first; s < first + count; s++)
        sprite_hide(s);
}

/* Returns just after a vertical blank begins; it never returns while interrupts are masked, so
   game_main lowers the mask before its loop. */
static void wait_frame(void)
{
    uint32_t now = frame_count;
    while (frame_count == now) {
    }
}

static void read_inputs(void)
{
    /* The port is active-low; inverting makes pressed bits 1. */
    input = (uint8_t)~PORT_P1;
}

static void show_scores(void)
{
    fix_print(1, 0, 0, "SCORE");
    fix_print_number(7, 0, 1, score, 6);
    fix_print(16, 0, 0, "HI");
    fix_print_number(19, 0, 1, hiscore, 6);
}

static void show_credits(void)
{
    fix_print(29, 27, 0, "CREDIT");
    fix_print_number(36, 27, 1, (uint32_t)credits, 2);
}

static uint32_t load_hiscore(void)
{
    /* Blank backup RAM reads as 0, which game_main replaces with a default. */
    const volatile uint8_t *p = BACKUP_RAM + HISCORE_OFFSET;
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static void save_hiscore(uint32_t value)
{
    volatile uint8_t *p = BACKUP_RAM + HISCORE_OFFSET;
    p[0] = (uint8_t)(value >> 24);
    p[1] = (uint8_t)(value >> 16);
    p[2] = (uint8_t)(value >> 8);
    p[3] = (uint8_t)value;
}

/* Coins count in every mode; a coin during the attract demo returns to the title. */
static void check_coin(void)
{
    /* Coin is bit 0 of an active-low port; only a change from released to pressed counts. */
    uint8_t coin = (uint8_t)(~PORT_COIN & 1);
    if (coin && !coin_previous) {
        if (credits < 99)
            credits++;
        sound_send(SND_COIN);
        show_credits();
    }
    coin_previous = coin;
}

static int start_pressed(void)
{
    /* start_previous changes only when this is called, which game_main does only on the title with
       credits, so a button already held then counts as a press. */
    uint8_t start = (uint8_t)(~PORT_START & 1);
    int edge = start && !start_previous;
    start_previous = start;
    return edge;
}

/* ------------------------------------------------------------ title */

static void start_game(int demo);

/* One sprite per letter from SPR_TITLE on, 17 in all; letters after the first of a line are
   chained to the one before. */
static void title_letters(int frame)
{
    static const char *const lines[2] = {"IRON LANTERN", "BRAWL"};
    int s = SPR_TITLE;
    for (int l = 0; l < 2; l++) {
        /* sine lives in bank 0; its -128..127 shifted by 6 gives -2..1. */
        bank_select(0);
        int h = 12 + (sine(frame * 3 + l * 64) >> 6); /* 10-13 */
        /* v + 1 = 16(h + 1) scales height like width: h = 12 gives 13 pixels and v = 207, 13
           lines. */
        int v = (h + 1) * 16 - 1;
        const char *text = lines[l];
        int n = 0;
        while (text[n])
            n++;
        /* For the first line at h = 12, 12 letters of 13 pixels make 156, so x = 82, and height 13
           gives y = 25, centred in its 16-line row. */
        int width = n * (h + 1);
        int height = (v + 1) >> 4;
        int y = 24 + l * 24 + (16 - height) / 2;
        for (int i = 0; i < n; i++, s++) {
            sprite_tile(s, 0, TILE_LETTER + (uint8_t)text[i], PAL_LETTER, 0);
            sprite_place(s, 160 - width / 2, y, 1, h, v, i > 0);
        }
    }
}

/* Entered at start-up, at the end of the demo, on a coin or the last life in the demo, and after
   game over. */
static void enter_title(void)
{
    mode = MODE_TITLE;
    mode_timer = 0;
    bank_select(0);
    plasma_stop();
    fix_clear();
    hide_range(1, 380);
    char date[20];
    format_date(&today, date);
    show_scores();
    fix_print(10, 10, 2, "A TESSMARK DEMO GAME");
    fix_print(12, 12, 0, date);
    show_credits();
    sound_send(SND_MUSIC_TITLE);
}

/* Every VRAM write first, while the vertical blank lasts; then the plasma
 * of the next frame, which only fills work RAM. */
static void title_frame(void)
{
    bank_select(0);
    plasma_flush();
    title_letters(mode_timer);
    /* Bit 5 of mode_timer switches every 32 frames between the prompt and 11 spaces of the same
       width. */
    if (credits > 0)
        fix_print(14, 14, 1, (mode_timer & 32) ? "PRESS START" : "           ");
    else
        fix_print(14, 14, 0, (mode_timer & 32) ? "INSERT COIN" : "           ");
    /* With credits the title waits for start; otherwise the demo begins and this frame's
       plasma_compute is skipped, as the mode has changed. */
    if (++mode_timer >= TITLE_FRAMES && credits == 0) {
        start_game(1);
        return;
    }
    bank_select(0);
    plasma_compute(mode_timer);
}

/* ------------------------------------------------------------ play */

static void enemy_spawn(struct enemy *e)
{
    /* New orb just above the screen: x 40 to 279 pixels, y -8, vx -16 to 15 and vy 10 to 25
       sixteenths per frame, scale 48 to 79. */
    e->active = 1;
    e->x = (int16_t)((40 + (random16() % 240)) << 4);
    e->y = -8 * 16;
    e->vx = (int16_t)((int)(random16() & 31) - 16);
    e->vy = (int16_t)(10 + (random16() & 15));
    e->scale = (int16_t)(48 + (random16() & 31));
    e->phase = (int16_t)(random16() & 255);
    e->flags = (int16_t)(random16() & 1 ? ATTR_HFLIP : 0);
    if ((random16() & 7) == 0)
        e->flags |= ATTR_VFLIP;
}

static void start_game(int demo)
{
    mode = demo ? MODE_DEMO : MODE_PLAY;
    mode_timer = 0;
    score = 0;
    lives = START_LIVES;
    player_x = 144;
    player_y = 176;
    fire_delay = 0;
    fix_clear();
    hide_range(1, 380);
    for (int i = 0; i < ENEMY_COUNT; i++) {
        enemy_spawn(&enemies[i]);
        /* Orb i starts i × 40 pixels higher, so they arrive one after another; orb 5 begins at
           -208 pixels. */
        enemies[i].y = (int16_t)(enemies[i].y - i * (40 << 4));
    }
    for (int i = 0; i < SHOT_COUNT; i++)
        shots[i].active = 0;
    for (int i = 0; i < BLAST_COUNT; i++)
        blasts[i].timer = 0;
    bank_select(0);
    stars_reset();
    show_scores();
    if (demo) {
        /* attract_message is in bank 1, which must be selected before the call. */
        bank_select(1);
        fix_print(15, 13, 2, attract_message(0));
    } else {
        sound_send(SND_JINGLE);
        sound_send(SND_MUSIC_GAME);
    }
    fix_print(30, 0, 0, "LIVES");
    fix_print_number(36, 0, 1, (uint32_t)lives, 1);
}

/* The attract demo's pilot: weave under the orbs and fire in bursts. */
static uint8_t demo_input(void)
{
    bank_select(0);
    /* The target swings from 80 to 207 pixels; the pilot holds still within 2 pixels of it. */
    int target = 144 + (sine(mode_timer * 2) >> 1);
    uint8_t in = 0;
    if (player_x < target - 2)
        in |= IN_RIGHT;
    else if (player_x > target + 2)
        in |= IN_LEFT;
    /* With the 8-frame delay this fires once at the start of each 16 frames, since frame 8 is no
       longer held. */
    if ((mode_timer & 15) < 6)
        in |= IN_A;
    return in;
}

/* With all six slots busy the blast is dropped. Scale 255 gives h 15 and v 255, 16 by 16; scale 48
   gives h 9. */
static void blast_at(int x, int y, int scale)
{
    for (int i = 0; i < BLAST_COUNT; i++) {
        struct blast *b = &blasts[i];
        if (b->timer == 0) {
            b->timer = 32;
            b->x = (int16_t)x;
            b->y = (int16_t)y;
            b->h = (int16_t)(8 + (scale >> 5));
            b->v = (int16_t)((b->h + 1) * 16 - 1);
            return;
        }
    }
}

static void player_update(void)
{
    if ((input & IN_LEFT) && player_x > 8)
        player_x -= 3;
    if ((input & IN_RIGHT) && player_x < 280)
        player_x += 3;
    if ((input & IN_UP) && player_y > 96)
        player_y -= 2;
    if ((input & IN_DOWN) && player_y < 190)
        player_y += 2;
    if (fire_delay > 0)
        fire_delay--;
    if ((input & IN_A) && fire_delay == 0) {
        /* With no free shot the delay is not restarted, so firing is retried next frame. */
        for (int i = 0; i < SHOT_COUNT; i++) {
            if (!shots[i].active) {
                shots[i].active = 1;
                shots[i].x = (int16_t)(player_x + 16);
                shots[i].y = (int16_t)(player_y);
                fire_delay = FIRE_DELAY;
                if (mode == MODE_PLAY)
                    sound_send(SND_SHOT);
                break;
            }
        }
    }
    /* the lantern: two chained two-tile sprites, its glow animated by hand */
    int glow = (mode_timer >> 3) & 1;
    /* Tiles 0 and 1 form the left half, 2 and 3 the chained right half; h 15 and v 255 draw them
       full size. */
    sprite_tile(SPR_PLAYER, 0, TILE_PLAYER + 0, PAL_PLAYER, 0);
    sprite_tile(SPR_PLAYER, 1, TILE_PLAYER + 1, PAL_PLAYER, 0);
    sprite_tile(SPR_PLAYER + 1, 0, TILE_PLAYER + 2, PAL_PLAYER, 0);
    sprite_tile(SPR_PLAYER + 1, 1, TILE_PLAYER + 3, PAL_PLAYER, 0);
    sprite_place(SPR_PLAYER, player_x, player_y - glow, 2, 15, 255, 0);
    sprite_place(SPR_PLAYER + 1, 0, 0, 2, 15, 255, 1);
}

static void shots_update(void)
{
    for (int i = 0; i < SHOT_COUNT; i++) {
        struct shot *s = &shots[i];
        if (!s->active) {
            sprite_hide(SPR_SHOT + i);
            continue;
        }
        /* A shot climbs 6 pixels a frame, is freed above -16, and is drawn 8 pixels up and left of
           its centre. */
        s->y -= 6;
        if (s->y < -16) {
            s->active = 0;
            sprite_hide(SPR_SHOT + i);
            continue;
        }
        sprite_tile(SPR_SHOT + i, 0, TILE_SHOT, PAL_SHOT, 0);
        sprite_place(SPR_SHOT + i, s->x - 8, s->y - 8, 1, 15, 255, 0);
    }
}

static void lose_life(void)
{
    blast_at(player_x + 16, player_y + 16, 255);
    sound_send(SND_BLAST);
    /* On the last life the demo returns to the title; play turns to game over, and a beaten high
       score is stored at once. */
    if (--lives <= 0) {
        mode = mode == MODE_DEMO ? MODE_TITLE : MODE_OVER;
        mode_timer = 0;
        if (mode == MODE_TITLE) {
            enter_title();
            return;
        }
        sound_send(SND_MUSIC_STOP);
        fix_print(15, 12, 1, "GAME OVER");
        if (score > hiscore) {
            hiscore = score;
            save_hiscore(score);
            fix_print(12, 14, 2, "NEW HIGH SCORE!");
        }
    }
    fix_print_number(36, 0, 1, (uint32_t)(lives > 0 ? lives : 0), 1);
}

/* Each orb is two chained sprites of two tiles; the scale sets the shrink
 * (h for the width, v for the height), the auto-animation turns its spikes. */
static void enemies_update(void)
{
    for (int i = 0; i < ENEMY_COUNT; i++) {
        struct enemy *e = &enemies[i];
        int spr = SPR_ENEMY + 2 * i;
        /* A freed orb respawns here and is first drawn next pass; its sprite was hidden when it
           was freed. */
        if (!e->active) {
            enemy_spawn(e);
            continue;
        }
        bank_select(0);
        e->phase = (int16_t)(e->phase + 3);
        e->x = (int16_t)(e->x + e->vx + (sine(e->phase) >> 3));
        e->y = (int16_t)(e->y + e->vy);
        if (e->scale < 255)
            e->scale++;
        if (e->x < (16 << 4) || e->x > (304 << 4))
            e->vx = (int16_t)-e->vx;
        int cx = e->x >> 4, cy = e->y >> 4;
        /* Scale 255 gives h 14, width 30 and height 32 lines; 128 gives h 7, width 16, height 16. */
        int h = e->scale * 15 >> 8;
        int v = e->scale;
        int width = 2 * (h + 1), height = (v + 1) >> 3;
        if (cy - height / 2 > 224) {
            enemy_spawn(e);
            sprite_hide(spr);
            continue;
        }
        /* shots */
        for (int k = 0; k < SHOT_COUNT; k++) {
            struct shot *s = &shots[k];
            /* Strict box test; the first shot inside is used up and scores 10 plus a quarter of
               the scale, 60 at scale 200. */
            if (s->active && s->x > cx - width / 2 && s->x < cx + width / 2 && s->y > cy - height / 2
                && s->y < cy + height / 2) {
                s->active = 0;
                score += 10 + (uint32_t)(e->scale >> 2);
                show_scores();
                blast_at(cx, cy, e->scale);
                if (mode == MODE_PLAY)
                    sound_send(SND_BLAST);
                e->active = 0;
                break;
            }
        }
        if (!e->active) {
            sprite_hide(spr);
            continue;
        }
        /* the player */
        if (cx > player_x + 4 && cx < player_x + 28 && cy > player_y + 4 && cy < player_y + 28
            && e->scale > 160) {
            e->active = 0;
            sprite_hide(spr);
            lose_life();
            /* lose_life may have ended the demo or the game; the remaining orbs are then skipped. */
            if (mode != MODE_PLAY && mode != MODE_DEMO)
                return;
            continue;
        }
        /* Flipped sideways, the halves swap and each mirrors; flipped upside
         * down, the tiles of each half swap and each mirrors vertically. */
        int flags = ATTR_ANIM4 | e->flags;
        /* Quarters are four tiles apart for ATTR_ANIM4. Unflipped the order is 0, 1, 2, 3; HFLIP
           gives 2, 3, 0, 1, VFLIP 1, 0, 3, 2, both 3, 2, 1, 0. */
        int left = (e->flags & ATTR_HFLIP) ? 2 : 0;
        int top = (e->flags & ATTR_VFLIP) ? 1 : 0;
        sprite_tile(spr, 0, TILE_ENEMY + (left + top) * 4, PAL_ENEMY, flags);
        sprite_tile(spr, 1, TILE_ENEMY + (left + 1 - top) * 4, PAL_ENEMY, flags);
        sprite_tile(spr + 1, 0, TILE_ENEMY + (2 - left + top) * 4, PAL_ENEMY, flags);
        sprite_tile(spr + 1, 1, TILE_ENEMY + (3 - left - top) * 4, PAL_ENEMY, flags);
        sprite_place(spr, cx - width / 2, cy - height / 2, 2, h, v, 0);
        sprite_place(spr + 1, 0, 0, 2, h, v, 1);
    }
}

static void blasts_update(void)
{
    for (int i = 0; i < BLAST_COUNT; i++) {
        struct blast *b = &blasts[i];
        if (b->timer == 0) {
            sprite_hide(SPR_BLAST + i);
            continue;
        }
        b->timer--;
        sprite_tile(SPR_BLAST + i, 0, TILE_BLAST, PAL_BLAST, ATTR_ANIM8 | ((b->timer & 4) ? ATTR_VFLIP : 0));
        /* Centred on (x, y): at h 15, v 255 both offsets are 8. */
        sprite_place(SPR_BLAST + i, b->x - (b->h + 1) / 2, b->y - (b->v + 1) / 32, 1, b->h, b->v, 0);
    }
}

static void play_frame(void)
{
    if (mode == MODE_DEMO) {
        input = demo_input();
        /* mode_timer >> 6 runs 0 to 4 over the 300 frames and attract_message takes it modulo 4,
           so the fifth repeats the first; 22 spaces blank columns 9 to 30. */
        if ((mode_timer & 63) == 0) {
            bank_select(1);
            fix_print(9, 13, 2, "                      ");
            const char *text = attract_message(mode_timer >> 6);
            int n = 0;
            while (text[n])
                n++;
            fix_print(20 - n / 2, 13, 2, text);
        }
    }
    player_update();
    shots_update();
    enemies_update();
    /* lose_life may have left play; blasts, stars and the timer then wait. */
    if (mode != MODE_PLAY && mode != MODE_DEMO)
        return;
    blasts_update();
    bank_select(0);
    stars_update(mode == MODE_DEMO ? 3 : 4);
    mode_timer++;
    if (mode == MODE_DEMO && mode_timer >= DEMO_FRAMES)
        enter_title();
}

static void over_frame(void)
{
    blasts_update();
    /* Only blasts move; the other sprites stay as the last play frame left them. */
    if (++mode_timer >= OVER_FRAMES)
        enter_title();
}

/* ------------------------------------------------------------ test mode */

/* Held test switch: stop kicking the watchdog. Eight frames later the board
 * resets and boots again through the system ROM; backup RAM survives. */
static void enter_watchdog_test(void)
{
    mode = MODE_WATCHDOG_TEST;
    sound_send(SND_MUSIC_STOP);
    fix_clear();
    hide_range(1, 380);
    fix_print(11, 12, 1, "WATCHDOG TEST");
    fix_print(8, 14, 0, "THE BOARD WILL RESET");
    /* Set last, after the message is drawn; the next vblank stops kicking. */
    watchdog_stopped = 1;
}

/* ------------------------------------------------------------ main */

static void hardware_init(void)
{
    LATCH_PALETTE_0 = 0;
    palette_load();
    sprites_clear();
    fix_clear();
    /* Auto-animation steps every 6 frames; the raster timer re-arms at every
     * vertical blank and repeats every 8 lines, raising level 2 each time. */
    VID_TIMER_HI = (uint16_t)((RASTER_PERIOD_CYCLES / 2 - 1) >> 16);
    /* The timer takes half the period less one: 6144 gives 3071, 0 high and 0x0BFF low. */
    VID_TIMER_LO = (uint16_t)(RASTER_PERIOD_CYCLES / 2 - 1);
    VID_MODE = 5 << 8 | TIMER_IRQ | TIMER_AT_VBLANK | TIMER_REPEAT;
    /* Pending requests are cleared before game_main enables interrupts. */
    VID_IRQ_ACK = ACK_RESET | ACK_TIMER | ACK_VBLANK;
}

void game_main(void)
{
    hardware_init();
    calendar_read(&today);
    hiscore = load_hiscore();
    /* Blank backup RAM reads 0; a default of 5000 is stored. */
    if (hiscore == 0) {
        hiscore = 5000;
        save_hiscore(hiscore);
    }
    /* The clock's second and minute vary the seed between power-ons. */
    seed = (uint16_t)(seed ^ (today.second << 8 | today.minute));
    /* Lowers the interrupt mask to 0; only then do the handlers run and wait_frame return. */
    __asm__ volatile("move.w #0x2000,%%sr" ::: "memory");
    enter_title();
    for (;;) {
        wait_frame();
        read_inputs();
        check_coin();
        /* The sky moves one band every 4 frames. */
        sky_scroll = (int16_t)(frame_count >> 2);
        /* Bit 7 of the test port is active-low; once in the test it is ignored. */
        if (mode != MODE_WATCHDOG_TEST && !(PORT_TEST & 0x80)) {
            enter_watchdog_test();
            continue;
        }
        switch (mode) {
        case MODE_TITLE:
            title_frame();
            /* The title starts the demo only with no credits, so start is never tested then. */
            if (credits > 0 && start_pressed()) {
                credits--;
                start_game(0);
            }
            break;
        case MODE_DEMO:
            if (credits > 0) {
                enter_title();
                break;
            }
            play_frame();
            break;
        case MODE_PLAY:
            play_frame();
            break;
        case MODE_OVER:
            over_frame();
            break;
        case MODE_WATCHDOG_TEST:
            break;
        }
    }
}
