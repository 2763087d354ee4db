#!/usr/bin/env python3
"""The demo's two songs and the note tables of the game's sound program.

A song is a header (ticks per row, 0) and rows of four bytes: FM melody note,
FM bass note, SSG echo note (0 holds, 0x7F releases, otherwise a MIDI note
number) and the drum bits (1 kick, 2 snare, 4 hat, 8 crash); 0xFF ends it.
"""
import math

NOTE_NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8,
              "A": 9, "A#": 10, "B": 11}
HOLD, RELEASE = 0, 0x7F
FM_RATE = 8000000 / 144      # one FM sample per 144 chip clocks
SSG_TONE_CLOCK = 250000 / 2  # the SSG counter runs at 250 kHz and toggles at the period


def parse(text):
    """'A4 . - C5' -> note numbers, HOLD for '.', RELEASE for '-'; '|' is ignored."""
    out = []
    for word in text.split():
        if word == "|":
            continue
        if word == ".":
            out.append(HOLD)
        elif word == "-":
            out.append(RELEASE)
        else:
            out.append(12 * (int(word[-1]) + 1) + NOTE_NAMES[word[:-1]])
    return out


def drums(text):
    bits = {"k": 1, "s": 2, "h": 4, "c": 8}
    out = []
    for word in text.split():
        if word == "|":
            continue
        out.append(0 if word == "." else sum(bits[ch] for ch in word))
    return out


def echo(melody, delay, shift):
    out = [HOLD] * len(melody)
    for i, n in enumerate(melody):
        if n not in (HOLD, RELEASE) and i + delay < len(out):
            out[i + delay] = n + shift
    return out


def song(tempo, melody, bass, ssg, beat):
    rows = max(len(melody), len(bass), len(ssg), len(beat))
    data = bytearray([tempo, 0])
    for i in range(rows):
        for track in (melody, bass, ssg, beat):
            data.append(track[i % len(track)])
    data.append(0xFF)
    return data


TITLE_MELODY = parse("""
A4 . C5 . E5 . D5 C5 | B4 . G4 . A4 . . - | F4 . A4 . C5 . B4 A4 | G#4 . B4 . E5 . . -
A4 . C5 . E5 . A5 G5 | F5 . E5 . D5 . C5 . | B4 . D5 . C5 . B4 . | A4 . . . . . . - """)
TITLE_BASS = parse("""
A2 . . . A2 . . . | G2 . . . G2 . . . | F2 . . . F2 . . . | E2 . . . E2 . . .
A2 . . . A2 . . . | F2 . . . F2 . . . | G2 . . . G2 . . . | A2 . . . E2 . A2 - """)
TITLE_DRUMS = drums("""
kc . h . s . h . | k . h . s . h . | k . h . s . h . | k . h k s . h h""")

GAME_MELODY = parse("""
E5 . G5 . B5 . A5 G5 | F#5 . D5 . E5 . . . | E5 . G5 . B5 . D6 . | C6 . B5 . A5 . . -
C5 . E5 . G5 . F#5 E5 | D5 . F#5 . A5 . G5 F#5 | E5 . G5 . B5 . A5 . | G5 . F#5 . E5 . . - """)
GAME_BASS = parse("""
E2 E3 E2 E3 E2 E3 E2 E3 | D2 D3 D2 D3 D2 D3 D2 D3 | C2 C3 C2 C3 C2 C3 C2 C3 | B1 B2 B1 B2 B1 B2 B1 B2 """)
GAME_DRUMS = drums("""
kc h s h k h s h | k h s h k k s h | k h s h k h s h | k h s h k s s s""")


def songs():
    title = song(8, TITLE_MELODY, TITLE_BASS, echo(TITLE_MELODY, 1, 12), TITLE_DRUMS)
    game = song(6, GAME_MELODY, GAME_BASS, echo(GAME_MELODY, 2, -12), GAME_DRUMS)
    return title, game


def note_tables():
    """256 bytes of FM (block << 11 | F-number) and 256 of SSG periods, per MIDI note,
    each word high byte first."""
    fm, ssg = bytearray(), bytearray()
    for n in range(128):
        f = 440.0 * 2 ** ((n - 69) / 12)
        block, fnum = 0, 0
        for block in range(8):
            fnum = int(round(f * (1 << 20) / FM_RATE / 2.0 ** (block - 1)))
            if fnum < 0x800:
                break
        fnum = min(fnum, 0x7FF)
        word = block << 11 | fnum
        fm += bytes([word >> 8, word & 0xFF])
        period = max(1, min(0xFFF, int(round(SSG_TONE_CLOCK / f))))
        ssg += bytes([period >> 8, period & 0xFF])
    return fm, ssg
