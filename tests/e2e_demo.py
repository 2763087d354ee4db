#!/usr/bin/env python3
"""End-to-end run of the demo ROM set: tessmark headless with the attract
script, then checks of what a user would see and hear.

  - exit status 0, the start-up line, one "[tessmark] frame" line per
    screenshot and the "[exec]" totals (with --verify also "[verify]": no
    mismatch, more than 99% of the instructions native);
  - the screenshots, pixel for pixel against the golden PNGs of the mode;
  - the WAV file: 16-bit stereo at 55,555 Hz, 938 or 939 frames per video
    frame, sound where the title music plays, the boot chime at 1 kHz and the
    title music's first note at 440 Hz.

With --regen the screenshots are written into the golden folder instead of
being compared (tools/regen-golden.sh does that on purpose).

Exit status: 0 passed, 1 failed, 77 skipped (no golden frames for the mode).
"""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

FRAMES = 1800
GOLDEN_FRAMES = [60, 300, 500, 1000, 1799]
# The watchdog mode holds the test switch at frame 300: the game stops kicking the
# watchdog, the board resets and boots again; frame 360 shows the second boot screen.
WATCHDOG_SCRIPT = "300 test\n"
WATCHDOG_FRAMES = 420
WATCHDOG_GOLDEN = [360]
CALENDAR = "2026-12-17 20:30:00"   # OV_RTC: the date on the screens is fixed
SAMPLE_RATE = 55555
VIDEO_RATE = 12000000 / 202752
CHIME_FRAMES = (4, 20)             # the system ROM's boot chime, 1 kHz on the SSG
MUSIC_FRAMES = (150, 380)          # the title music
FIRST_NOTE_FRAMES = (103, 111)     # its first row: A4 (440 Hz) on FM, A2 below it


def read_png(path):
    """Decodes an 8-bit RGB PNG (any filter, one or more IDAT chunks) to (w, h, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError("%s: expected 8-bit RGB" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, rows, prev = width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def compare_png(actual, golden):
    """Returns None when equal, else a short description of the difference."""
    wa, ha, ra = read_png(actual)
    wg, hg, rg = read_png(golden)
    if (wa, ha) != (wg, hg):
        return "size %dx%d, golden %dx%d" % (wa, ha, wg, hg)
    differing, first = 0, None
    for y in range(ha):
        if ra[y] == rg[y]:
            continue
        for x in range(wa):
            if ra[y][3 * x:3 * x + 3] != rg[y][3 * x:3 * x + 3]:
                differing += 1
                first = first or (x, y)
    if differing:
        return "%d pixels differ, the first at x %d, y %d" % (differing, first[0], first[1])
    return None


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s is not a WAV file" % path)
    channels, rate = struct.unpack("<HI", data[22:28])
    bits = struct.unpack("<H", data[34:36])[0]
    size = struct.unpack("<I", data[40:44])[0]
    samples = struct.unpack("<%dh" % (size // 2), data[44:44 + size - size % 2])
    return channels, rate, bits, samples


def frame_slice(samples, first_frame, last_frame):
    """The left channel between two video frames."""
    begin = int(first_frame * SAMPLE_RATE / VIDEO_RATE)
    end = int(last_frame * SAMPLE_RATE / VIDEO_RATE)
    return samples[2 * begin:2 * end:2]


def tone_power(signal, frequency):
    """Goertzel: the power of one frequency in the signal."""
    k = 2 * math.cos(2 * math.pi * frequency / SAMPLE_RATE)
    s1 = s2 = 0.0
    for x in signal:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def rms(signal):
    return math.sqrt(sum(x * x for x in signal) / max(1, len(signal)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tessmark", required=True)
    parser.add_argument("--roms", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--golden", required=True, help="the golden folder holding native/ and interp/")
    parser.add_argument("--work", required=True)
    parser.add_argument("--mode", choices=["plain", "verify", "interp", "watchdog"], required=True)
    parser.add_argument("--regen", action="store_true")
    args = parser.parse_args()

    golden_dir = os.path.join(args.golden, "interp" if args.mode == "interp" else "native")
    if not args.regen and not os.path.isdir(golden_dir):
        print("SKIP: no golden frames in %s; tools/regen-golden.sh makes them" % golden_dir)
        return 77

    work = os.path.join(args.work, args.mode)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    frames, golden_frames, script = FRAMES, GOLDEN_FRAMES, args.input
    if args.mode == "watchdog":
        frames, golden_frames = WATCHDOG_FRAMES, WATCHDOG_GOLDEN
        script = os.path.join(work, "watchdog.input")
        with open(script, "w") as f:
            f.write(WATCHDOG_SCRIPT)
    command = [args.tessmark, "--rom-path", args.roms, "--headless", "--frames", str(frames),
               "--input", script, "--wav", os.path.join(work, "demo.wav")]
    for frame in golden_frames:
        command += ["--screenshot", "%d:%s" % (frame, os.path.join(work, "frame-%04d.png" % frame))]
    if args.mode == "interp":
        command.append("--interp")
    if args.mode == "verify":
        command.append("--verify")
    env = dict(os.environ, OV_RTC=CALENDAR)
    env.pop("OV_AUDIO_TRACE", None)
    env.pop("OV_PROFILE", None)
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    log = run.stderr
    with open(os.path.join(work, "stderr.txt"), "w") as f:
        f.write(log)

    failures = []

    def check(ok, message):
        if not ok:
            failures.append(message)

    check(run.returncode == 0, "exit status %d" % run.returncode)
    start = re.search(r"^\[tessmark\] kzdr1: (\d+) recompiled entry points(, interpreter only)?$", log, re.M)
    check(start is not None, "no start-up line")
    if start:
        check((start.group(2) is not None) == (args.mode == "interp" or start.group(1) == "0"),
              "start-up line: %s" % start.group(0))
    for frame in golden_frames:
        line = "[tessmark] frame %d -> %s" % (frame, os.path.join(work, "frame-%04d.png" % frame))
        check(line in log.splitlines(), "missing line: %s" % line)
    stats = re.search(r"^\[exec\] native blocks (\d+), native instructions (\d+), interpreted instructions "
                      r"(\d+) \((\d+\.\d\d)% native\), (\d+) uncovered entry points$", log, re.M)
    check(stats is not None, "no [exec] totals line")
    if stats and args.mode == "interp":
        check(stats.group(1) == "0" and stats.group(2) == "0", "native code ran under --interp")
    if stats and args.mode == "verify":
        check(float(stats.group(4)) > 99.0, "native share %s%%, not above 99%%" % stats.group(4))
        verify = re.search(r"^\[verify\] (\d+) blocks checked, (\d+) mismatches$", log, re.M)
        check(verify is not None, "no [verify] totals line")
        if verify:
            check(verify.group(2) == "0", "%s mismatches" % verify.group(2))
            check(int(verify.group(1)) > 0, "no block checked")

    for frame in golden_frames:
        name = "frame-%04d.png" % frame
        actual = os.path.join(work, name)
        if not os.path.exists(actual):
            failures.append("%s was not written" % name)
            continue
        golden = os.path.join(golden_dir, name)
        if args.regen:
            os.makedirs(golden_dir, exist_ok=True)
            shutil.copyfile(actual, golden)
            print("regenerated %s" % golden)
        elif not os.path.exists(golden):
            failures.append("no golden %s" % golden)
        else:
            difference = compare_png(actual, golden)
            check(difference is None, "%s: %s (run kept in %s)" % (name, difference, work))

    wav_path = os.path.join(work, "demo.wav")
    if args.mode == "watchdog":
        pass  # a short run: the sound is checked by the full runs
    elif not os.path.exists(wav_path):
        failures.append("demo.wav was not written")
    else:
        channels, rate, bits, samples = read_wav(wav_path)
        check((channels, rate, bits) == (2, SAMPLE_RATE, 16),
              "WAV format %d channels, %d Hz, %d bits" % (channels, rate, bits))
        frames = len(samples) // 2
        check(938 * FRAMES <= frames <= 939 * FRAMES,
              "WAV holds %d stereo frames, not 938-939 per video frame" % frames)
        music = rms(frame_slice(samples, *MUSIC_FRAMES))
        check(music > 300, "title music too quiet: RMS %.1f" % music)
        chime = frame_slice(samples, *CHIME_FRAMES)
        at_1k = tone_power(chime, 1000)
        beside = max(tone_power(chime, f) for f in (500, 750, 1250, 1500, 2000))
        check(at_1k > 20 * beside, "boot chime: 1 kHz power %.3g, strongest other %.3g" % (at_1k, beside))
        note = frame_slice(samples, *FIRST_NOTE_FRAMES)
        at_a4 = tone_power(note, 440)
        semitones = max(tone_power(note, f) for f in (415.3, 466.2))
        check(at_a4 > 20 * semitones, "first title note: 440 Hz power %.3g, a semitone off %.3g" % (at_a4, semitones))

    for message in failures:
        print("FAIL: %s" % message)
    print("%s: %d checks failed" % (args.mode, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
