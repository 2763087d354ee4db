// The video chip: video RAM and its register port, the raster timer and the two
// interrupts it raises, the decoded sprite and fix tiles, and the line renderer.
#pragma once

#include <cstdint>

// ---- Registers, raster timer and interrupts ----

// 64K words. The port reaches 0x0000-0x7FFF and the 2K words from 0x8000. The renderer
// reads the sprite tile maps (64 words per sprite), the fix map at 0x7000, the fix bank
// words at 0x7500 and the sprite control words at 0x8000 (shrink), 0x8200 (Y, chain,
// size) and 0x8400 (X).
extern uint16_t vram[65536];

struct video_register_file {
    uint16_t vram_address;  // address of the VRAM port
    uint16_t vram_modulo;   // added to vram_address after each data write
    uint8_t anim_speed;     // the animation counter steps every anim_speed + 1 vblanks
    uint8_t anim_countdown; // vblanks left before the next step
    uint8_t anim_disable;   // 1 stops the animation counter
    uint8_t timer_control;  // bits 4-7 of the last mode word
    uint32_t timer_reload;  // raster-timer period in units of 2 cycles, less one
    uint8_t anim_counter;   // auto-animation counter
    int64_t timer_event;    // cycle of the next raster-timer event, or no_timer_event
};

extern video_register_file video_regs;

constexpr int64_t no_timer_event = INT64_MAX;
constexpr int64_t cycles_per_line = 768;

void video_reset();
// address: the 68000 address of a word in the register block (bits 1-3 select it).
uint16_t video_reg_read(uint32_t address);
void video_reg_write(uint32_t address, uint16_t value);
int64_t raster_timer_next_event();
void raster_timer_fire();
void video_vblank();

// ---- Decoded tiles and set-up ----

extern uint8_t* sprite_tiles;     // 256-byte slots of 16x16 one-byte pixels
extern uint32_t sprite_mask;      // slot count less one (a power of two less one)
extern uint8_t* fix_tiles[2];     // 64-byte 8x8 tiles: [0] the game's, [1] the system's
extern uint64_t game_fix_count;   // tiles in fix_tiles[0]
constexpr uint64_t system_fix_count = 4096;
extern int fix_select;            // non-zero: the system fix tiles, 0: the game's
extern uint32_t fix_bank_kind;
extern int fix_banking;
extern uint8_t zoom_table[65536]; // block v (256 bytes) per vertical shrink: tile<<4 | row

// Decodes the ROM images into tiles, copies the zoom table and fills the converted
// palette. Reads sprite_size bytes of sprites, game_fix_size bytes of game fix tiles,
// 128 KB of system fix tiles and 64 KB of zoom table; keeps no pointer to them.
// Returns 0, or -1 after printing an "error: ..." line when the tiles cannot be
// allocated (start-up must then end).
int video_init(const uint8_t* sprite_image, uint64_t sprite_size,
               const uint8_t* game_fix_image, uint64_t game_fix_size,
               const uint8_t* system_fix_image, const uint8_t* zoom_image,
               uint32_t bank_kind);
void video_select_fix(int n);
void video_free();

// ---- Line renderer ----

constexpr int screen_width = 320;
constexpr int screen_height = 224;

// 224 rows of 320 pixels 0xFFRRGGBB, no gap between rows; the runtime driver defines it.
extern uint32_t frame_pixels[screen_width * screen_height];

// Which of a tile's 16 columns are drawn at horizontal shrink h (row h has h + 1 set).
extern const uint8_t hshrink_table[16][16];

// Draws visible line k (0-223) into row, the 320 pixels at frame_pixels + 320k.
void video_render_line(int k, uint32_t* row);
