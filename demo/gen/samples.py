#!/usr/bin/env python3
"""Synthesises the demo's drum and effect samples, encodes them with our own
ADPCM-A and ADPCM-B encoders and writes the three sample ROMs, plus a Z80
include file with each sample's start and end block.

usage: samples.py OUT_DIR Z80_INCLUDE
"""
import math
import os
import random
import sys

SAMPLE_ROMS = [("233-v1.v1", 0x400000), ("233-v2.v2", 0x400000), ("417-v3.v3", 0x200000)]
RATE_A = 8000000 / 144 / 3      # ADPCM-A takes one nibble every third output frame
RATE_B = 18518                  # ADPCM-B plays at delta-N 0x5555 (RATE_B / 55555 * 65536)

# ---------------------------------------------------------------- ADPCM-A

A_STEPS = [16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
           107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449,
           494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552]
A_INDEX_SHIFT = [-1, -1, -1, -1, 2, 5, 7, 9]


def adpcm_a_step(acc, index, nibble):
    """One decoder step: a 12-bit accumulator and an index into A_STEPS."""
    delta = (2 * (nibble & 7) + 1) * A_STEPS[index] // 8
    acc = acc - delta if nibble & 8 else acc + delta
    index = min(48, max(0, index + A_INDEX_SHIFT[nibble & 7]))
    return acc, index


def encode_adpcm_a(samples):
    """Greedy encoder: each nibble is the one whose decoded value lands nearest the
    target, never letting the 12-bit accumulator wrap. Samples are -2048..2047."""
    acc, index, nibbles = 0, 0, []
    for target in samples:
        best = None
        for nibble in range(16):
            a, i = adpcm_a_step(acc, index, nibble)
            if -2048 <= a <= 2047:
                err = abs(a - target)
                if best is None or err < best[0]:
                    best = (err, nibble, a, i)
        _, nibble, acc, index = best
        nibbles.append(nibble)
    return pack_nibbles(nibbles)


# ---------------------------------------------------------------- ADPCM-B

B_STEP_SCALE = [57, 57, 57, 57, 77, 102, 128, 153]


def adpcm_b_step(acc, step, nibble):
    delta = (2 * (nibble & 7) + 1) * step // 8
    acc = acc - delta if nibble & 8 else acc + delta
    acc = min(32767, max(-32768, acc))
    step = min(24576, max(127, step * B_STEP_SCALE[nibble & 7] // 64))
    return acc, step


def encode_adpcm_b(samples):
    """Greedy encoder for 16-bit samples with a one-nibble look-ahead, so that the
    adaptive step does not run away on fast edges."""
    acc, step, nibbles = 0, 127, []
    for k, target in enumerate(samples):
        following = samples[k + 1] if k + 1 < len(samples) else target
        best = None
        for nibble in range(16):
            a, s = adpcm_b_step(acc, step, nibble)
            err = abs(a - target)
            err2 = min(abs(adpcm_b_step(a, s, n2)[0] - following) for n2 in range(16))
            if best is None or err + err2 < best[0]:
                best = (err + err2, nibble, a, s)
        _, nibble, acc, step = best
        nibbles.append(nibble)
    return pack_nibbles(nibbles)


def pack_nibbles(nibbles):
    """Two nibbles a byte, the first in the high half; padded to whole 256-byte blocks."""
    if len(nibbles) % 2:
        nibbles.append(0)
    data = bytearray((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    data += bytes(-len(data) % 256)
    return data


# ---------------------------------------------------------------- synthesis

def envelope(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)


def synth(seconds, rate, fn):
    return [fn(n / rate) for n in range(int(seconds * rate))]


def kick(rnd):
    phase = [0.0]

    def f(t):
        phase[0] += 2 * math.pi * (45 + 110 * math.exp(-t / 0.03)) / RATE_A
        return math.sin(phase[0]) * envelope(t, 0.002, 0.09)
    return synth(0.28, RATE_A, f)


def snare(rnd):
    return synth(0.2, RATE_A, lambda t: (0.75 * rnd.uniform(-1, 1) + 0.45 * math.sin(2 * math.pi * 185 * t))
                 * envelope(t, 0.001, 0.055))


def hat(rnd):
    prev = [0.0]

    def f(t):
        x = rnd.uniform(-1, 1)
        y, prev[0] = x - prev[0], x  # a first difference keeps the hiss bright
        return 0.6 * y * envelope(t, 0.0005, 0.018)
    return synth(0.07, RATE_A, f)


def boom(rnd):
    low = [0.0]

    def f(t):
        low[0] += 0.08 * (rnd.uniform(-1, 1) - low[0])
        return 3.2 * low[0] * envelope(t, 0.004, 0.18)
    return synth(0.6, RATE_A, f)


def crash(rnd):
    return synth(0.9, RATE_A, lambda t: rnd.uniform(-1, 1) * envelope(t, 0.002, 0.3) * 0.8)


def bell():
    partials = [(523.25, 1.0, 0.9), (1046.5, 0.5, 0.5), (1568.0, 0.3, 0.35), (2637.0, 0.25, 0.2),
                (659.25, 0.6, 0.7), (783.99, 0.6, 0.6)]

    def f(t):
        # an arpeggio: the upper two notes enter after 0.12 s and 0.24 s
        s = 0.0
        for k, (freq, amp, decay) in enumerate(partials):
            start = 0.12 * (k - 3) if k >= 4 else 0.0
            if t >= start:
                s += amp * math.sin(2 * math.pi * freq * (t - start)) * envelope(t - start, 0.003, decay)
        return s * 0.35
    return synth(1.0, RATE_B, f)


def to_range(samples, limit):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(limit, limit / peak)
    return [int(round(s * scale)) for s in samples]


# ---------------------------------------------------------------- ROM layout

def main():
    out_dir, include = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    rnd = random.Random(417)
    roms = [bytearray(size) for _, size in SAMPLE_ROMS]
    bases = [sum(size for _, size in SAMPLE_ROMS[:i]) for i in range(len(SAMPLE_ROMS))]
    fill = [0x1000] * len(roms)  # leave the first 4 KB of each ROM empty
    placed = []

    def place(name, rom, data):
        at = fill[rom]
        roms[rom][at:at + len(data)] = data
        fill[rom] += len(data)
        start = bases[rom] + at
        placed.append((name, start >> 8, (start + len(data) - 1) >> 8))

    # Drums (ADPCM-A) in the first ROM, the explosion in the first, the crash in the third.
    place("KICK", 0, encode_adpcm_a(to_range(kick(rnd), 1900)))
    place("SNARE", 0, encode_adpcm_a(to_range(snare(rnd), 1700)))
    place("HAT", 0, encode_adpcm_a(to_range(hat(rnd), 1200)))
    place("BOOM", 0, encode_adpcm_a(to_range(boom(rnd), 1900)))
    place("CRASH", 2, encode_adpcm_a(to_range(crash(rnd), 1300)))
    # The start jingle (ADPCM-B) in the second ROM.
    place("BELL", 1, encode_adpcm_b(to_range(bell(), 26000)))

    for (name, _), data in zip(SAMPLE_ROMS, roms):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    with open(include, "w") as f:
        f.write("; Generated by demo/gen/samples.py: sample start and end blocks (256 bytes each).\n")
        for name, start, end in placed:
            f.write("SMP_%s_START: equ 0x%04X\nSMP_%s_END: equ 0x%04X\n" % (name, start, name, end))


if __name__ == "__main__":
    main()
