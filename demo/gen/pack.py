#!/usr/bin/env python3
"""Packs the assembled programs into the ROM files: pads them to their sizes,
stores the 68000 ROMs with each 16-bit word low byte first (the board's file
order), and lays the songs and note tables into the game's sound ROM.

usage: pack.py OUT_DIR BIOS.bin GAME_FIXED.bin GAME_BANK0.bin GAME_BANK1.bin QM1.bin M1.bin
"""
import os
import sys

import music

SYSTEM_ROM_SIZE = 0x20000
P1_SIZE = 0x100000
BANK_SIZE = 0x100000
SOUND_ROM_SIZE = 0x20000
SONG_TITLE_AT = 0x10000  # sound banks 4 and 5 of the 16 KB window
SONG_GAME_AT = 0x14000
TABLES_AT = 0x18000      # bank 12 of the 8 KB window


def read(path):
    with open(path, "rb") as f:
        return f.read()


def padded(data, size, name, fill=0xFF):
    if len(data) > size:
        sys.exit("pack: %s needs %d bytes, more than its %d" % (name, len(data), size))
    return bytearray(data) + bytes([fill]) * (size - len(data))


def word_swapped(data):
    out = bytearray(data)
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return out


def main():
    out, bios, fixed, bank0, bank1, qm1, m1 = sys.argv[1:8]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    write("kr-a2.sp1", word_swapped(padded(read(bios), SYSTEM_ROM_SIZE, "system ROM")))
    write("417-p1.p1", word_swapped(padded(read(fixed), P1_SIZE, "417-p1.p1")))
    write("417-p2.sp2", word_swapped(padded(read(bank0), BANK_SIZE, "bank 0")
                                     + padded(read(bank1), BANK_SIZE, "bank 1")))
    write("qm1.qm1", padded(read(qm1), SOUND_ROM_SIZE, "qm1.qm1"))

    sound = padded(read(m1), SONG_TITLE_AT, "sound program")
    title, game = music.songs()
    fm, ssg = music.note_tables()
    sound += padded(title, SONG_GAME_AT - SONG_TITLE_AT, "title song")
    sound += padded(game, TABLES_AT - SONG_GAME_AT, "game song")
    sound += padded(fm + ssg, SOUND_ROM_SIZE - TABLES_AT, "note tables")
    write("417-m1.m1", sound)


if __name__ == "__main__":
    main()
