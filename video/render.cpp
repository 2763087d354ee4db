// The line renderer: background, up to 96 sprites in sprite order, then the fix layer.
#include <cstddef>

#include "video/palette.h"
#include "video/video.h"


// Row h lists which of a tile's 16 columns are drawn at horizontal shrink h.
const uint8_t hshrink_table[16][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0},
    {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0},
    {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1},
    {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1},
    {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

namespace {

constexpr int sprite_count = 381;
constexpr int sprites_per_line = 96;
constexpr uint32_t shrink_words = 0x8000;  // bits 8-11 horizontal, 0-7 vertical shrink
constexpr uint32_t y_words = 0x8200;       // bits 7-15 Y, bit 6 chain, bits 0-5 size
constexpr uint32_t x_words = 0x8400;       // bits 7-15 X
constexpr uint16_t chain_bit = 0x40;
constexpr uint32_t fix_map = 0x7000;       // column * 32 + row: bits 12-15 palette, 0-11 tile
constexpr uint32_t fix_bank_words = 0x7500;

// Sprite tile attribute word.
constexpr uint16_t attr_anim8 = 0x08;  // tile number bits 0-2 := anim_counter
constexpr uint16_t attr_anim4 = 0x04;  // tile number bits 0-1 := anim_counter (without bit 3)
constexpr uint16_t attr_vflip = 0x02;
constexpr uint16_t attr_hflip = 0x01;

// The shrink table as lists of drawn columns, plain and mirrored, so the pixel loop
// visits only the columns it draws.
struct column_list {
    int count;
    uint8_t plain[16];
    uint8_t mirrored[16];
};

struct column_lists {
    column_list row[16];
    column_lists() : row{} {
        for (int h = 0; h < 16; ++h) {
            column_list& list = row[h];
            for (int c = 0; c < 16; ++c) {
                if (!hshrink_table[h][c]) continue;
                list.plain[list.count] = uint8_t(c);
                list.mirrored[list.count] = uint8_t(15 - c);
                ++list.count;
            }
        }
    }
};

const column_lists shrink_columns;

// Tile (0-31) and row (0-15) of the sprite map shown on line r (0-511) of a sprite.
// The upper 256 lines read zoom block v forwards through tiles 0-15; the lower 256
// mirror it into tiles 16-31. Sprites taller than 32 tiles repeat the shrunk pattern
// every 2v + 2 lines, alternating forward and mirrored readings.
inline void zoom_tile_row(int r, int size, int v, int& tile, int& tile_row) {
    const uint8_t* block = zoom_table + v * 256;
    int d = r & 0xFF;
    bool upper = r < 256;
    uint8_t z;
    bool inverted;
    if (size <= 32) {
        z = upper ? block[d] : block[255 - d];
        inverted = !upper;
    } else {
        int period = 2 * v + 2;
        int q = (upper ? d : 255 - d) % period;
        bool first_half = q <= v;
        z = first_half ? block[q] : block[2 * v + 1 - q];
        inverted = upper ? !first_half : first_half;
    }
    if (inverted) {
        tile = 31 - (z >> 4);
        tile_row = 15 - (z & 15);
    } else {
        tile = z >> 4;
        tile_row = z & 15;
    }
}

// Draws one tile row of a sprite from pixel position x (0-511), wrapping at 512 and
// writing only positions 0-319.
inline void draw_sprite_row(uint32_t* row, int x, const uint8_t* source, const column_list& list,
                            bool hflip, const uint32_t* colours) {
    const uint8_t* columns = hflip ? list.mirrored : list.plain;
    if (x + list.count <= screen_width) {
        uint32_t* out = row + x;
        for (int i = 0; i < list.count; ++i) {
            uint8_t colour = source[columns[i]];
            if (colour) out[i] = colours[colour];
        }
        return;
    }
    int px = x;
    for (int i = 0; i < list.count; ++i) {
        uint8_t colour = source[columns[i]];
        if (colour && px < screen_width) row[px] = colours[colour];
        px = (px + 1) & 0x1FF;
    }
}

void draw_sprites(int m, uint32_t* row, const uint32_t* palette) {
    // Carried from sprite to sprite so that a chained sprite continues its predecessor.
    int top = 0, size = 0, v = 0, x = 0, previous_h = 0;
    int visible = 0;
    const uint8_t anim = video_regs.anim_counter;
    for (int s = 0; s < sprite_count; ++s) {
        uint16_t shrink = vram[shrink_words + s];
        uint16_t y_word = vram[y_words + s];
        int h = (shrink >> 8) & 0xF;
        if (y_word & chain_bit) {
            x = (x + previous_h + 1) & 0x1FF;
        } else {
            top = 512 - (y_word >> 7);  // 1-512; 512 acts as line 0
            size = y_word & 0x3F;
            v = shrink & 0xFF;
            x = vram[x_words + s] >> 7;
        }
        previous_h = h;
        if (size == 0) continue;

        int bottom = (top + (size < 32 ? size : 32) * 16 - 1) & 0x1FF;
        bool on_line = top <= bottom ? (m >= top && m <= bottom) : (m >= top || m <= bottom);
        if (!on_line) continue;
        // The chip fetches 96 sprites a line; off-screen ones take their place too.
        if (++visible > sprites_per_line) break;
        if (x >= screen_width && x <= 496) continue;

        int tile, tile_row;
        zoom_tile_row((m - top) & 0x1FF, size, v, tile, tile_row);
        const uint16_t* map = vram + s * 64 + tile * 2;
        uint16_t attributes = map[1];
        uint32_t n = map[0] | uint32_t(attributes & 0xF0) << 12;
        if (attributes & attr_anim8)
            n = (n & ~7u) | (anim & 7);
        else if (attributes & attr_anim4)
            n = (n & ~3u) | (anim & 3);
        if (attributes & attr_vflip) tile_row = 15 - tile_row;
        n &= sprite_mask;
        const uint8_t* source = sprite_tiles + size_t(n) * 256 + tile_row * 16;
        draw_sprite_row(row, x, source, shrink_columns.row[h], attributes & attr_hflip,
                        palette + (attributes >> 8) * 16);
    }
}

// The 40 fix columns over everything; map rows 2-29 cover the visible lines.
void draw_fix(int k, uint32_t* row, const uint32_t* palette) {
    bool system = fix_select != 0;
    const uint8_t* tiles = fix_tiles[system ? 1 : 0];
    uint64_t count = system ? system_fix_count : game_fix_count;
    bool banked = !system && fix_banking == 1 && fix_bank_kind == 1;
    int map_row = (k >> 3) + 2;
    int pixel_row = k & 7;
    for (int c = 0; c < 40; ++c) {
        uint16_t w = vram[fix_map + c * 32 + map_row];
        uint32_t n = w & 0xFFF;
        if (banked) {
            // Each bank word serves six columns, two bits each, the first column highest;
            // the bits are stored inverted.
            uint16_t bank_word = vram[fix_bank_words + (c / 6) * 32 + ((map_row - 1) & 0x1F)];
            uint32_t bank = (bank_word >> ((5 - c % 6) * 2)) & 3;
            n |= (bank ^ 3) << 12;
        }
        if (n >= count) continue;
        const uint8_t* source = tiles + size_t(n) * 64 + pixel_row * 8;
        const uint32_t* colours = palette + (w >> 12) * 16;
        uint32_t* out = row + c * 8;
        for (int i = 0; i < 8; ++i)
            if (source[i]) out[i] = colours[source[i]];
    }
}

}  // namespace

void video_render_line(int k, uint32_t* row) {
    const uint32_t* palette = palette_argb[palette_bank];
    uint32_t background = palette[4095];
    for (int i = 0; i < screen_width; ++i) row[i] = background;
    draw_sprites(k + 16, row, palette);
    draw_fix(k, row, palette);
}
