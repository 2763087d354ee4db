#!/usr/bin/env python3
"""Checks the built demo ROM set: every file with its size, the 68000 vectors of
the system ROM and the game after undoing the file's byte order, code and data
in both banks of the window, tiles where the programs expect them, the zoom
table's construction and the sound programs' entry points.

usage: demo_roms_check.py ROM_DIR        prints "N passed, M failed"
"""
import os
import struct
import sys

SIZES = {
    "kr-a2.sp1": 0x20000, "qfix.qfix": 0x20000, "qm1.qm1": 0x20000, "900-lz.lz": 0x10000,
    "417-p1.p1": 0x100000, "417-p2.sp2": 0x200000,
    "233-c1.c1": 0x400000, "233-c2.c2": 0x400000, "233-c3.c3": 0x400000, "233-c4.c4": 0x400000,
    "417-c5.c5": 0x400000, "417-c6.c6": 0x400000, "417-c7.c7": 0x200000, "417-c8.c8": 0x200000,
    "417-s1.s1": 0x20000, "417-m1.m1": 0x20000,
    "233-v1.v1": 0x400000, "233-v2.v2": 0x400000, "417-v3.v3": 0x200000,
}
SPRITE_PAIRS = [("233-c1.c1", "233-c2.c2"), ("233-c3.c3", "233-c4.c4"),
                ("417-c5.c5", "417-c6.c6"), ("417-c7.c7", "417-c8.c8")]

passed = failed = 0


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL: %s" % what)


def swapped(data):
    out = bytearray(data)
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return bytes(out)


def long_at(data, offset):
    return struct.unpack(">I", data[offset:offset + 4])[0]


def sprite_tile(files, tile):
    """The 128 bytes of a tile in the interleaved sprite image."""
    pair, index = divmod(tile, 0x10000)
    even, odd = files[SPRITE_PAIRS[pair][0]], files[SPRITE_PAIRS[pair][1]]
    out = bytearray(128)
    out[0::2] = even[index * 64:index * 64 + 64]
    out[1::2] = odd[index * 64:index * 64 + 64]
    return out


def main():
    rom_dir = sys.argv[1]
    files = {}
    for name, size in SIZES.items():
        path = os.path.join(rom_dir, name)
        check(os.path.exists(path), "%s exists" % name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[name] = f.read()
            check(len(files[name]) == size, "%s is %d bytes, expected %d" % (name, len(files[name]), size))
    if failed:
        print("%d passed, %d failed" % (passed, failed))
        return 1

    # The system ROM: boots at 0xC00000 with its stack in work RAM.
    bios = swapped(files["kr-a2.sp1"])
    check(0x100000 < long_at(bios, 0) <= 0x110000, "system ROM stack pointer in work RAM")
    for vector in (1, 25, 26, 27):
        check(0xC00000 <= long_at(bios, 4 * vector) < 0xC20000 and long_at(bios, 4 * vector) % 2 == 0,
              "system ROM vector %d points into the system ROM" % vector)

    # The game: vectors in the fixed megabyte; both banks hold something.
    p1 = swapped(files["417-p1.p1"])
    check(0x100000 < long_at(p1, 0) <= 0x110000, "game stack pointer in work RAM")
    for vector in (1, 25, 26, 27):
        check(long_at(p1, 4 * vector) < 0x100000, "game vector %d in the fixed megabyte" % vector)
    p2 = swapped(files["417-p2.sp2"])
    for bank in range(2):
        used = p2[bank * 0x100000:bank * 0x100000 + 0x1000]
        check(len(used) - used.count(0xFF) >= 16, "bank %d of the window holds code and data" % bank)

    # Tiles where the programs use them: one used tile in each sprite pair, the font.
    blank = bytes(128)
    check(bytes(sprite_tile(files, 0)) == blank, "sprite tile 0 is blank")
    for tile, what in ((0x10, "lantern"), (0x141, "title letter A"), (0x10000, "shot"),
                       (0x20000, "moth orb"), (0x30000, "explosion")):
        check(bytes(sprite_tile(files, tile)) != blank, "sprite tile 0x%05X (%s) is drawn" % (tile, what))
    for name in ("qfix.qfix", "417-s1.s1"):
        rom = files[name]
        check(rom[0:32] == bytes(32) and rom[0x20 * 32:0x21 * 32] == bytes(32), "%s: tiles 0 and space blank" % name)
        check(rom[0x41 * 32:0x42 * 32] != bytes(32), "%s: the letter A is drawn" % name)

    # Zoom table: block v shows v + 1 distinct, rising lines, then line 255.
    zoom = files["900-lz.lz"]
    good = True
    for v in range(256):
        block = zoom[v * 256:(v + 1) * 256]
        shown = block[:v + 1]
        good &= all(a < b for a, b in zip(shown, shown[1:])) and all(e == 0xFF for e in block[v + 1:])
    check(good, "zoom blocks: v + 1 rising lines, the rest 0xFF")
    check(list(zoom[255 * 256:]) == list(range(256)), "zoom block 255 is the identity")
    check(zoom[0] == 128, "zoom block 0 shows the middle line")

    # Sound programs: DI at 0, an NMI handler at 0x66, the songs in banks 4 and 5.
    for name in ("qm1.qm1", "417-m1.m1"):
        rom = files[name]
        check(rom[0] == 0xF3 and rom[0x66] != 0xFF, "%s: starts with DI and has an NMI handler" % name)
    m1 = files["417-m1.m1"]
    for at in (0x10000, 0x14000):
        song = m1[at:at + 0x4000]
        end = song.find(b"\xff", 2)
        check(song[0] > 0 and end > 2 and (end - 2) % 4 == 0, "song at 0x%05X: tempo and whole rows" % at)
    check(m1[0x18000:0x18200] != bytes(0x200), "note tables at 0x18000")

    # Samples: every ROM holds sample data after its empty first 4 KB.
    for name in ("233-v1.v1", "233-v2.v2", "417-v3.v3"):
        check(files[name][0x1000:0x1100] != bytes(0x100), "%s holds samples" % name)

    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
