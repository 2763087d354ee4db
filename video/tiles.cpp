// Set-up of the tiles the renderer draws from: the packed bit-plane sprite and fix ROMs
// become one byte per pixel, once, so that drawing never decodes anything.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "video/palette.h"
#include "video/video.h"

uint8_t* sprite_tiles;
uint32_t sprite_mask;
uint8_t* fix_tiles[2];
uint64_t game_fix_count;
int fix_select = 1;
uint32_t fix_bank_kind;
int fix_banking;
uint8_t zoom_table[65536];

namespace {

constexpr uint64_t sprite_tile_bytes = 128;  // packed
constexpr uint64_t sprite_slot_bytes = 256;  // decoded, 16x16
constexpr uint64_t fix_tile_bytes = 32;      // packed
constexpr uint64_t fix_slot_bytes = 64;      // decoded, 8x8
constexpr uint64_t system_fix_rom_bytes = system_fix_count * fix_tile_bytes;
static_assert(system_fix_rom_bytes == 0x20000, "the system fix ROM's used part is 128 KB");
constexpr uint32_t black = 0xFF040404;       // the conversion of colour word 0

// Byte value -> eight pixel bytes holding its bits 0-7, pixel 0 first in memory (the
// host is little-endian), so that one bit plane of a half row spreads in one look-up.
struct bit_spread {
    uint64_t of[256];
    bit_spread() : of{} {
        for (int value = 0; value < 256; ++value)
            for (int x = 0; x < 8; ++x) of[value] |= uint64_t((value >> x) & 1) << (8 * x);
    }
};

const bit_spread spread;

// Sprite tile, 128 bytes: row r's left half (pixels 0-7) in bytes 64 + 4r .. 67 + 4r,
// its right half (pixels 8-15) in bytes 4r .. 4r + 3. Pixel x of a half takes bit x of
// each of its bytes q0-q3: colour bit 0 from q0, bit 1 from q2, bit 2 from q1, bit 3 from q3.
void decode_sprite_tile(const uint8_t* packed, uint8_t* slot) {
    for (int r = 0; r < 16; ++r) {
        for (int half = 0; half < 2; ++half) {
            const uint8_t* q = packed + (half == 0 ? 64 : 0) + 4 * r;
            uint64_t pixels = spread.of[q[0]] | spread.of[q[2]] << 1 | spread.of[q[1]] << 2 |
                              spread.of[q[3]] << 3;
            std::memcpy(slot + r * 16 + half * 8, &pixels, 8);
        }
    }
}

// Fix tile, 32 bytes: row r's pixels 0-1 are the low and high nibble of byte 16 + r,
// pixels 2-3 of byte 24 + r, pixels 4-5 of byte r and pixels 6-7 of byte 8 + r.
void decode_fix_tile(const uint8_t* packed, uint8_t* slot) {
    static const int column_byte[4] = {16, 24, 0, 8};
    for (int r = 0; r < 8; ++r) {
        for (int pair = 0; pair < 4; ++pair) {
            uint8_t byte = packed[column_byte[pair] + r];
            slot[r * 8 + 2 * pair] = byte & 0xF;
            slot[r * 8 + 2 * pair + 1] = byte >> 4;
        }
    }
}

// The renderer reads sprite tiles in no useful order across tens of megabytes; huge pages
// spare it a TLB miss on most sprites. Only a hint: where the kernel declines, nothing changes.
void advise_huge_pages(void* block, uint64_t bytes) {
    constexpr uintptr_t huge_page = uintptr_t(2) << 20;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + huge_page - 1) & ~(huge_page - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(huge_page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

uint8_t* allocate_zeroed(uint64_t bytes, const char* what) {
    void* block = std::calloc(bytes, 1);
    if (!block)
        std::fprintf(stderr, "error: cannot allocate %llu bytes for the %s\n",
                     (unsigned long long)bytes, what);
    return static_cast<uint8_t*>(block);
}

}  // namespace

int video_init(const uint8_t* sprite_image, uint64_t sprite_size,
               const uint8_t* game_fix_image, uint64_t game_fix_size,
               const uint8_t* system_fix_image, const uint8_t* zoom_image,
               uint32_t bank_kind) {
    video_free();

    // Slots are a power of two (at least two once there are two tiles) so that a tile
    // number comes into range with one AND; slots past the ROM stay transparent.
    uint64_t tiles = sprite_size / sprite_tile_bytes;
    uint64_t slots = 1;
    if (sprite_size >= 2 * sprite_tile_bytes) {
        slots = 2;
        while (slots < tiles) slots *= 2;
    }
    uint64_t game_tiles = game_fix_size / fix_tile_bytes;

    // A size whose slots cannot even be counted in 64 bits fails like any allocation.
    uint64_t sprite_bytes = slots <= UINT64_MAX / sprite_slot_bytes ? slots * sprite_slot_bytes : UINT64_MAX;
    sprite_tiles = allocate_zeroed(sprite_bytes, "sprite tiles");
    // At least one slot each, so that an empty game fix ROM still allocates.
    fix_tiles[0] = allocate_zeroed((game_tiles ? game_tiles : 1) * fix_slot_bytes,
                                   "game fix tiles");
    fix_tiles[1] = allocate_zeroed(system_fix_count * fix_slot_bytes, "system fix tiles");
    if (!sprite_tiles || !fix_tiles[0] || !fix_tiles[1]) {
        video_free();
        return -1;
    }
    advise_huge_pages(sprite_tiles, sprite_bytes);

    for (uint64_t t = 0; t < tiles; ++t)
        decode_sprite_tile(sprite_image + t * sprite_tile_bytes, sprite_tiles + t * sprite_slot_bytes);
    sprite_mask = uint32_t(slots - 1);

    game_fix_count = game_tiles;
    for (uint64_t t = 0; t < game_tiles; ++t)
        decode_fix_tile(game_fix_image + t * fix_tile_bytes, fix_tiles[0] + t * fix_slot_bytes);
    for (uint64_t t = 0; t < system_fix_count; ++t)
        decode_fix_tile(system_fix_image + t * fix_tile_bytes, fix_tiles[1] + t * fix_slot_bytes);

    fix_bank_kind = bank_kind;
    fix_banking = (bank_kind != 0 && game_fix_size > 0x20000) ? 1 : 0;

    std::memcpy(zoom_table, zoom_image, sizeof zoom_table);

    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 4096; ++i) palette_argb[bank][i] = black;
    return 0;
}

void video_select_fix(int n) { fix_select = n; }

void video_free() {
    std::free(sprite_tiles);
    std::free(fix_tiles[0]);
    std::free(fix_tiles[1]);
    sprite_tiles = nullptr;
    fix_tiles[0] = nullptr;
    fix_tiles[1] = nullptr;
}
