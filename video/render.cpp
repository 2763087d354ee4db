// The line renderer: background, up to 96 sprites in sprite order, then the fix layer.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The shrink table as lists of drawn columns, so the pixel loop visits only the columns
// it draws. A horizontal flip reads column c ^ 15 (that is, 15 - c).
struct column_list {
    int count;
    uint8_t column[16];
};

struct column_lists {
    column_list row[16];
    column_lists() : row{} {
        for (int h = 0; h < 16; ++h) {
            column_list& list = row[h];
            for (int c = 0; c < 16; ++c)
                if (hshrink_table[h][c]) list.column[list.count++] = uint8_t(c);
        }
    }
};

const column_lists shrink_columns;

// Low tile-number bits that auto-animation replaces, by attribute bits 2-3: bit 3 takes
// three bits of the counter, bit 2 alone two.
constexpr uint32_t anim_bits[4] = {0, 3, 7, 7};

// Tile (0-31) and row (0-15) of the sprite map shown on line r (0-511) of a sprite.
// The upper 256 lines read zoom block v forwards through tiles 0-15; the lower 256
// mirror it into tiles 16-31. Sprites taller than 32 tiles repeat the shrunk pattern
// every 2v + 2 lines, alternating forward and mirrored readings.
inline void zoom_tile_row(int r, int size, int v, int& tile, int& tile_row) {
    const uint8_t* block = zoom_table + v * 256;
    int d = r & 0xFF;
    // An inverted reading of entry z is tile 31 - (z >> 4), row 15 - (z & 15): with
    // tile nibbles of 0-15 that is z ^ 0xFF plus 16 on the tile.
    int invert;  // 0 or 0xFF
    int entry;
    if (size <= 32) {
        // Lower half: entry 255 - d (= d ^ 0xFF), inverted. Without branches, as the
        // half a sprite shows on varies from sprite to sprite.
        invert = -(r >> 8) & 0xFF;
        entry = d ^ invert;
    } else {
        bool upper = r < 256;
        int period = 2 * v + 2;
        int q = (upper ? d : 255 - d) % period;
        bool first_half = q <= v;
        entry = first_half ? q : 2 * v + 1 - q;
        invert = (upper != first_half) ? 0xFF : 0;
    }
    int z = block[entry] ^ invert;
    tile = (z >> 4) | (invert & 16);
    tile_row = z & 15;
}

// The line is built as palette indices (palette * 16 + colour) and converted to pixels
// once at the end: merging a tile row is then a few vector operations on 16-bit lanes,
// and each of the 320 pixels costs a single palette load however many layers overlap.
// X positions run 0-511; 320-511 are off-screen scratch.
constexpr int line_span = 512;

// Merges eight colour numbers (16-bit lanes, 0 = transparent) of palette base into
// out[0..7], leaving what lies beneath where the colour is 0.
inline void merge_eight(uint16_t* out, __m128i colours, __m128i base) {
    __m128i clear = _mm_cmpeq_epi16(colours, _mm_setzero_si128());
    __m128i* target = reinterpret_cast<__m128i*>(out);
    __m128i old = _mm_loadu_si128(target);
    __m128i index = _mm_or_si128(colours, base);
    _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, index)));
}

// The same for sixteen colour bytes; a wholly transparent block (blank tile rows are
// common) is skipped.
inline void merge_sixteen(uint16_t* out, __m128i bytes, __m128i base) {
    __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)) == 0xFFFF) return;
    merge_eight(out, _mm_unpacklo_epi8(bytes, zero), base);
    merge_eight(out + 8, _mm_unpackhi_epi8(bytes, zero), base);
}

// The 16 bytes in reverse order: dwords, then words within each half, then bytes in words.
inline __m128i reverse_bytes(__m128i v) {
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Draws one tile row of a sprite from X position x (0-511), wrapping at 512. flip is 15
// for a horizontal flip, else 0; base is the palette's first index.
inline void draw_sprite_row(uint16_t* line, int x, const uint8_t* source, const column_list& list,
                            int flip, uint16_t base) {
    const int count = list.count;
    if (count == 16 && x <= line_span - 16) {  // no shrink and no wrap, the common case
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        if (flip) bytes = reverse_bytes(bytes);
        merge_sixteen(line + x, bytes, _mm_set1_epi16(int16_t(base)));
        return;
    }
    if (x + count <= line_span) {  // shrunk: the drawn columns side by side
        uint16_t* out = line + x;
        for (int i = 0; i < count; ++i) {
            uint8_t colour = source[list.column[i] ^ flip];
            out[i] = colour ? uint16_t(base | colour) : out[i];
        }
        return;
    }
    int px = x;
    for (int i = 0; i < count; ++i) {
        uint8_t colour = source[list.column[i] ^ flip];
        if (colour) line[px] = uint16_t(base | colour);
        px = (px + 1) & 0x1FF;
    }
}

// Whether a sprite from chip line top, size tiles tall (1-63), shows on chip line m.
// Sprites of 32 tiles or more show on every line; others may wrap past line 511.
inline bool sprite_on_line(int top, int size, int m) {
    int bottom = (top + (size < 32 ? size : 32) * 16 - 1) & 0x1FF;
    return top <= bottom ? (m >= top && m <= bottom) : (m >= top || m <= bottom);
}

// A sprite's part of the line, found in the first pass and drawn in the second.
struct sprite_row {
    const uint8_t* source;  // 16 colour bytes of the tile row
    uint16_t base;          // palette * 16
    int x;                  // 0-511
    int h;                  // horizontal shrink
    int flip;               // 15 for a horizontal flip, else 0
};

// The sprites as chains: a sprite with its chain bit clear and a size starts one, and
// the chained sprites after it continue it. Sprites chained to nothing (to an off
// sprite, or at the start) never show and are left out.
struct sprite_chain {
    int first, end;  // sprites first to end - 1
    int top, size;   // chip line 1-512 (512 acts as line 0), 1-63 tiles
};

// The chains depend only on the Y words, which games usually rewrite once a frame: they
// are rebuilt when the Y words differ from the copy they were built from, and a line
// then visits the chains instead of all 381 Y words.
struct sprite_chains {
    uint16_t y_copy[sprite_count];
    sprite_chain chain[sprite_count];
    int count = -1;  // -1 until first built

    void refresh() {
        const uint16_t* y = vram + y_words;
        if (count >= 0 && std::memcmp(y_copy, y, sizeof y_copy) == 0) return;
        std::memcpy(y_copy, y, sizeof y_copy);
        count = 0;
        bool open = false;
        for (int s = 0; s < sprite_count; ++s) {
            if (y[s] & chain_bit) {
                if (open) chain[count - 1].end = s + 1;
                continue;
            }
            const int size = y[s] & 0x3F;  // 0: the sprite is off
            open = size != 0;
            if (open) chain[count++] = {s, s + 1, 512 - (y[s] >> 7), size};
        }
    }
};

sprite_chains chains;

// Collects the rows that sprites draw on chip line m, in sprite order, and returns their
// count. Each tile row is prefetched as it is found: the tiles are large and read in no
// useful order, so the loads overlap here instead of stalling the drawing one by one.
//
// Sprite s's tile map: word s*64 + 2t holds tile t's number bits 0-15, word s*64 + 2t + 1
// its attributes:
//   bits 8-15  palette
//   bits 4-7   tile number bits 16-19
//   bit 3      8-frame auto-animation: tile number bits 0-2 := anim_counter bits 0-2
//   bit 2      4-frame auto-animation (bit 3 clear): tile number bits 0-1 := anim_counter
//   bit 1      vertical flip
//   bit 0      horizontal flip
int find_sprite_rows(int m, sprite_row* rows) {
    // A chain shares its first sprite's top, size and zoom, so it is either on the line
    // as a whole or not at all; the X and shrink words of a chain that is not on the line
    // are never needed and never read. A chained sprite starts where its predecessor
    // ends.
    chains.refresh();
    int visible = 0, count = 0;
    const uint32_t anim = video_regs.anim_counter;
    for (int c = 0; c < chains.count; ++c) {
        const sprite_chain& chain = chains.chain[c];
        const int top = chain.top, size = chain.size;
        if (!sprite_on_line(top, size, m)) continue;
        const int v = vram[shrink_words + chain.first] & 0xFF;
        int x = 0, previous_h = 0;
        for (int s = chain.first; s < chain.end; ++s) {
            const uint16_t shrink = vram[shrink_words + s];
            x = s == chain.first ? vram[x_words + s] >> 7 : (x + previous_h + 1) & 0x1FF;
            int h = (shrink >> 8) & 0xF;
            previous_h = h;

            // The chip fetches 96 sprites a line; off-screen ones take their place too.
            if (++visible > sprites_per_line) return count;
            if (x >= screen_width && x <= 496) continue;

            int tile, tile_row;
            zoom_tile_row((m - top) & 0x1FF, size, v, tile, tile_row);
            const uint16_t* map = vram + s * 64 + tile * 2;
            uint32_t attributes = map[1];
            uint32_t n = map[0] | (attributes & 0xF0) << 12;
            uint32_t animated = anim_bits[(attributes >> 2) & 3];
            n = ((n & ~animated) | (anim & animated)) & sprite_mask;
            tile_row ^= -int((attributes >> 1) & 1) & 15;  // vertical flip: row 15 - R
            sprite_row& row = rows[count++];
            row.source = sprite_tiles + size_t(n) * 256 + tile_row * 16;
            _mm_prefetch(reinterpret_cast<const char*>(row.source), _MM_HINT_T0);
            row.base = uint16_t((attributes >> 8) * 16);
            row.x = x;
            row.h = h;
            row.flip = -int(attributes & 1) & 15;
        }
    }
    return count;
}

void draw_sprites(int m, uint16_t* line) {
    sprite_row rows[sprites_per_line];
    int count = find_sprite_rows(m, rows);
    for (int i = 0; i < count; ++i) {
        const sprite_row& r = rows[i];
        draw_sprite_row(line, r.x, r.source, shrink_columns.row[r.h], r.flip, r.base);
    }
}

// The 40 fix columns over everything; map rows 2-29 cover the visible lines.
void draw_fix(int k, uint16_t* line) {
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
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) & 0xFF) == 0xFF)
            continue;  // a blank row, as most of the fix layer is
        merge_eight(line + c * 8, _mm_unpacklo_epi8(bytes, _mm_setzero_si128()),
                    _mm_set1_epi16(int16_t((w >> 12) * 16)));
    }
}

}  // namespace

void video_render_line(int k, uint32_t* row) {
    const uint32_t* palette = palette_argb[palette_bank];
    // Background: the last colour of the bank, index 4095.
    alignas(16) uint16_t line[line_span];
    for (uint16_t& index : line) index = 4095;
    draw_sprites(k + 16, line);  // sprite Y positions count from line -16
    draw_fix(k, line);
    for (int i = 0; i < screen_width; ++i) row[i] = palette[line[i]];
}
