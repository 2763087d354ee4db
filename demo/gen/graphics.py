#!/usr/bin/env python3
"""Generates the demo's graphics ROMs: the system and game fix tiles, the eight
sprite files and the zoom table, plus a C header with the palettes and tile
numbers that the 68000 programs use.

usage: graphics.py OUT_DIR HEADER
"""
import math
import os
import sys

from font import glyph_rows

# Sprite files: (even-byte file, odd-byte file, size of each). The pairs follow
# one another in the sprite image, so pair i starts at tile 0x10000 * i.
SPRITE_PAIRS = [
    ("233-c1.c1", "233-c2.c2", 0x400000),
    ("233-c3.c3", "233-c4.c4", 0x400000),
    ("417-c5.c5", "417-c6.c6", 0x400000),
    ("417-c7.c7", "417-c8.c8", 0x200000),
]
FIX_SIZE = 0x20000  # both fix ROMs: 4096 tiles of 32 bytes
ZOOM_SIZE = 0x10000

# Tile numbers shared with the 68000 code (written into the header).
TILE_PLAYER = 0x00010      # 0x10 top-left, 0x11 bottom-left, 0x12 top-right, 0x13 bottom-right
TILE_LETTER = 0x00100      # 0x100 + character code: 16x16 title letters
TILE_SHOT = 0x10000        # second pair
TILE_STAR = 0x10004        # four star sizes
TILE_ENEMY = 0x20000       # third pair: 4 quarters x 4 animation frames
TILE_BLAST = 0x30000       # fourth pair: 8 explosion frames
FIX_SHADE = 0x100          # game fix tiles 0x100-0x10F: solid colours 0-15


def rgb(r, g, b):
    """Packs 8-bit red, green, blue into the board's 16-bit colour word."""
    r6, g6, b6 = (c * 63 // 255 for c in (r, g, b))
    word = (r6 >> 2) << 8 | (g6 >> 2) << 4 | (b6 >> 2)
    word |= (r6 >> 1 & 1) << 14 | (g6 >> 1 & 1) << 13 | (b6 >> 1 & 1) << 12
    if (r6 & 1) + (g6 & 1) + (b6 & 1) < 2:
        word |= 0x8000  # dark bit: the shared lowest bit is 0
    return word


def ramp(c0, c1, n):
    return [tuple(c0[k] + (c1[k] - c0[k]) * i // max(n - 1, 1) for k in range(3))
            for i in range(n)]


BLACK = (0, 0, 0)
PALETTES = {
    # fix palettes 0-3
    0: [BLACK, (250, 250, 250), (40, 40, 60)] + [BLACK] * 13,
    1: [BLACK, (255, 220, 60), (80, 40, 0)] + [BLACK] * 13,
    2: [BLACK, (90, 230, 255), (0, 40, 80)] + [BLACK] * 13,
    3: [BLACK] + ramp((20, 0, 60), (255, 80, 160), 8) + ramp((255, 120, 140), (255, 255, 140), 7),
    # sprite palettes
    16: [BLACK, (16, 16, 24)] + ramp((70, 70, 90), (200, 200, 220), 4)
        + ramp((255, 110, 0), (255, 250, 170), 6) + [(255, 255, 255)] + [BLACK] * 3,
    17: [BLACK, (20, 0, 30)] + ramp((80, 0, 120), (240, 90, 255), 6)
        + ramp((0, 160, 90), (180, 255, 200), 4) + [(255, 255, 255)] + [BLACK] * 3,
    18: [BLACK] + ramp((0, 80, 160), (240, 255, 255), 8) + [BLACK] * 7,
    19: [BLACK] + ramp((120, 0, 0), (255, 120, 0), 5) + ramp((255, 160, 0), (255, 255, 220), 5) + [BLACK] * 5,
    20: [BLACK, (40, 20, 0)] + ramp((255, 250, 160), (200, 90, 0), 7) + [BLACK] * 7,
    21: [BLACK] + ramp((60, 60, 90), (255, 255, 255), 4) + [BLACK] * 11,
}


# ---------------------------------------------------------------- drawing

def blank(w, h):
    return [[0] * w for _ in range(h)]


def disc(img, cx, cy, r, colour_of):
    for y in range(len(img)):
        for x in range(len(img[0])):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                c = colour_of(x, y, d)
                if c:
                    img[y][x] = c


def draw_player():
    """The iron lantern: a hooded frame around a glowing core, 32x32."""
    img = blank(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 17
            # iron cage: a rounded box with a handle on top
            if 6 <= y <= 28 and abs(dx) <= 11 - max(0, y - 24):
                edge = abs(dx) > 9 - max(0, y - 24) or y in (6, 7, 27, 28)
                img[y][x] = 1 if edge and (y in (6, 28) or abs(dx) > 10) else (3 if edge else 2)
            if 1 <= y <= 5 and 4.5 <= math.hypot(dx, y + 0.5 - 6) <= 6.5:
                img[y][x] = 4
    disc(img, 16, 17, 7.5, lambda x, y, d: 6 + min(5, int((7.5 - d) / 1.3)))
    for y in range(8, 27):  # cage bars over the glow
        for x in (10, 21):
            img[y][x] = 5
    return img


def draw_enemy(frame):
    """A spiked moth-orb whose spikes turn a step each frame, 32x32."""
    img = blank(32, 32)
    angle0 = frame * math.pi / 8
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            d = math.hypot(dx, dy)
            a = math.atan2(dy, dx) - angle0
            spike = 11 + 4 * max(0.0, math.cos(a * 6)) ** 3
            if d <= spike:
                img[y][x] = 1 if d > spike - 1.2 else 2 + min(5, int((spike - d) / 1.8))
    disc(img, 16 - 4, 14, 3, lambda x, y, d: 12 if d < 1.6 else 9)
    disc(img, 16 + 4, 14, 3, lambda x, y, d: 12 if d < 1.6 else 9)
    return img


def draw_shot():
    img = blank(16, 16)
    for y in range(16):
        for x in range(16):
            d = math.hypot((x + 0.5 - 8) * 2.0, (y + 0.5 - 8) / 1.5)
            if d < 8:
                img[y][x] = 8 - int(d)
    return img


def draw_star(size):
    img = blank(16, 16)
    r = 1.0 + size
    for y in range(16):
        for x in range(16):
            dx, dy = abs(x + 0.5 - 8), abs(y + 0.5 - 8)
            if (dx < 0.6 and dy < r + 1) or (dy < 0.6 and dx < r + 1) or math.hypot(dx, dy) < r * 0.6:
                img[y][x] = 4 if dx < 0.6 and dy < 0.6 else 2 + (size > 1)
    return img


def draw_blast(frame):
    img = blank(16, 16)
    r = 1.5 + frame * 0.9
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            if abs(d - r) < 1.6 + frame * 0.15:
                img[y][x] = max(1, 10 - frame - int(abs(d - r) * 2))
            elif d < r - 1.6 and frame < 4:
                img[y][x] = 10 - frame
    return img


def draw_letter(code):
    """A title letter: the font glyph doubled to 16x16 with a gold gradient."""
    rows = glyph_rows(code)
    img = blank(16, 16)
    for y in range(8):
        for x in range(8):
            if rows[y][x]:
                for sy in range(2):
                    for sx in range(2):
                        img[2 * y + sy][2 * x + sx] = 2 + min(6, (2 * y + sy) // 2)
    for y in range(15, -1, -1):  # a dark drop shadow down and right
        for x in range(15, -1, -1):
            if img[y][x] == 0 and y > 0 and x > 0 and img[y - 1][x - 1] > 1:
                img[y][x] = 1
    return img


def split_tiles(img):
    """Cuts an image whose sides are multiples of 16 into 16x16 tiles, by column then row."""
    tiles = []
    for tx in range(len(img[0]) // 16):
        for ty in range(len(img) // 16):
            tiles.append([row[tx * 16:tx * 16 + 16] for row in img[ty * 16:ty * 16 + 16]])
    return tiles


# ---------------------------------------------------------------- encoders

def encode_sprite_tile(pix):
    """16x16 colour numbers -> the 128 bytes of a tile in the interleaved sprite image.

    Row r: bytes 64+4r..67+4r hold pixels 0-7, bytes 4r..4r+3 pixels 8-15. In each
    group of four bytes q0..q3, pixel x of the half is bit x of each byte, with colour
    bit 0 in q0, bit 1 in q2, bit 2 in q1 and bit 3 in q3.
    """
    out = bytearray(128)
    for r in range(16):
        for half, base in ((0, 64 + 4 * r), (1, 4 * r)):
            q = [0, 0, 0, 0]
            for x in range(8):
                c = pix[r][half * 8 + x]
                q[0] |= (c & 1) << x
                q[2] |= (c >> 1 & 1) << x
                q[1] |= (c >> 2 & 1) << x
                q[3] |= (c >> 3 & 1) << x
            out[base:base + 4] = bytes(q)
    return out


def encode_fix_tile(pix):
    """8x8 colour numbers -> 32 bytes: pixels 0-1 in byte 16+r, 2-3 in 24+r, 4-5 in r, 6-7 in 8+r."""
    out = bytearray(32)
    for r in range(8):
        for pair, base in ((0, 16), (1, 24), (2, 0), (3, 8)):
            out[base + r] = pix[r][2 * pair] | pix[r][2 * pair + 1] << 4
    return out


def font_tile(code, ink, shade):
    rows = glyph_rows(code)
    pix = [[0] * 8 for _ in range(8)]
    for y in range(8):
        for x in range(8):
            if rows[y][x]:
                pix[y][x] = ink
            elif y > 0 and x > 0 and rows[y - 1][x - 1]:
                pix[y][x] = shade
    return pix


def fix_rom(shade_base):
    rom = bytearray(FIX_SIZE)
    for code in range(0x20, 0x80):
        rom[code * 32:code * 32 + 32] = encode_fix_tile(font_tile(code, 1, 2))
    for i in range(16):  # solid blocks, used for the plasma and the boot bars
        rom[(shade_base + i) * 32:(shade_base + i + 1) * 32] = encode_fix_tile([[i] * 8 for _ in range(8)])
    return rom


def zoom_rom():
    """256 blocks of 256 entries. Block v shrinks the 256 upper lines of a sprite
    to v + 1 lines: entry d (d <= v) names source line (256 d + 128) / (v + 1),
    i.e. the centre of the d-th of v + 1 equal slices, as tile << 4 | row, which
    is the line number itself. Entries past v name line 255 (tile 15, row 15),
    which sprites keep blank."""
    rom = bytearray(ZOOM_SIZE)
    for v in range(256):
        for d in range(256):
            rom[v * 256 + d] = (256 * d + 128) // (v + 1) if d <= v else 0xFF
    return rom


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    out_dir, header = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)

    files = {}
    for even, odd, size in SPRITE_PAIRS:
        files[even] = bytearray(size)
        files[odd] = bytearray(size)

    def put(tile, pix):
        pair, index = divmod(tile, 0x10000)
        even, odd, _ = SPRITE_PAIRS[pair]
        data = encode_sprite_tile(pix)
        files[even][index * 64:index * 64 + 64] = data[0::2]
        files[odd][index * 64:index * 64 + 64] = data[1::2]

    tl, bl, tr, br = split_tiles(draw_player())
    for i, t in enumerate((tl, bl, tr, br)):
        put(TILE_PLAYER + i, t)
    for frame in range(4):
        for quarter, t in enumerate(split_tiles(draw_enemy(frame))):
            put(TILE_ENEMY + quarter * 4 + frame, t)
    put(TILE_SHOT, draw_shot())
    for size in range(4):
        put(TILE_STAR + size, draw_star(size))
    for frame in range(8):
        put(TILE_BLAST + frame, draw_blast(frame))
    for code in range(0x20, 0x60):
        put(TILE_LETTER + code, draw_letter(code))

    for name, data in files.items():
        write(os.path.join(out_dir, name), data)
    write(os.path.join(out_dir, "qfix.qfix"), fix_rom(0x80))
    write(os.path.join(out_dir, "417-s1.s1"), fix_rom(FIX_SHADE))
    write(os.path.join(out_dir, "900-lz.lz"), zoom_rom())

    with open(header, "w") as h:
        h.write("/* Generated by demo/gen/graphics.py: palettes and tile numbers. */\n")
        h.write("#pragma once\n#include <stdint.h>\n\n")
        for name, value in (("TILE_PLAYER", TILE_PLAYER), ("TILE_LETTER", TILE_LETTER),
                            ("TILE_SHOT", TILE_SHOT), ("TILE_STAR", TILE_STAR),
                            ("TILE_ENEMY", TILE_ENEMY), ("TILE_BLAST", TILE_BLAST),
                            ("FIX_SHADE", FIX_SHADE), ("SYS_FIX_SHADE", 0x80)):
            h.write("#define %s 0x%05Xu\n" % (name, value))
        sine = ", ".join(str(int(round(127 * math.sin(2 * math.pi * i / 256)))) for i in range(256))
        h.write("#define SINE_TABLE_VALUES %s\n" % sine)
        h.write("\nstruct palette_init { uint16_t index; uint16_t colour[16]; };\n")
        h.write("static const struct palette_init palettes[] = {\n")
        for p, colours in sorted(PALETTES.items()):
            words = ", ".join("0x%04X" % rgb(*c) for c in colours)
            h.write("    {%d, {%s}},\n" % (p, words))
        h.write("};\n")


if __name__ == "__main__":
    main()
