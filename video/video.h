// The video chip: tile decoding at set-up, registers, interrupts and the line renderer.
#pragma once

#include <cstdint>

int video_init(const uint8_t* sprite_image, uint64_t sprite_size, const uint8_t* game_fix,
               uint64_t game_fix_size, const uint8_t* system_fix, const uint8_t* zoom,
               uint32_t fix_bank_kind);
void video_reset();
uint32_t video_reg_read(uint32_t address);
void video_reg_write(uint32_t address, uint32_t value);
int64_t raster_timer_next_event();
void raster_timer_fire();
void video_vblank();
void video_select_fix(int n);
// Draws visible line k (0-223) into row, 320 pixels 0xFFRRGGBB.
void video_render_line(int k, uint32_t* row);
void video_free();
