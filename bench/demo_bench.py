#!/usr/bin/env python3
"""Measures the demo side by side in one run: headless frames per second with the
recompiled routines and under --interp, their ratio, the native share of the
68000 instructions and the peak memory of each run.

Each mode runs twice: with --frames 0 (start-up and shutdown alone) and with
the frame count; the frame rate is the difference, so loading and decoding the
ROM set do not count. Sound and video run as in any headless run. The two modes
take turns over three rounds and each keeps its fastest: the machines this runs
on change speed from one second to the next.

usage: demo_bench.py --tessmark PATH --roms DIR --input SCRIPT [--frames N]
"""
import argparse
import os
import re
import subprocess
import sys
import time


def run(command):
    """Runs a command; returns (seconds, peak RSS in KiB, standard error)."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ, OV_RTC="2026-12-17 20:30:00"))
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("demo_bench: %s failed:\n%s" % (" ".join(command), err))
    return seconds, usage.ru_maxrss, err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tessmark", required=True)
    parser.add_argument("--roms", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames", type=int, default=3600)
    args = parser.parse_args()

    base = [args.tessmark, "--rom-path", args.roms, "--headless", "--input", args.input]
    rows = {}
    for _ in range(3):
        for mode, extra in (("native", []), ("interp", ["--interp"])):
            idle, _, _ = run(base + extra + ["--frames", "0"])
            seconds, rss, err = run(base + extra + ["--frames", str(args.frames)])
            share = re.search(r"\((\d+\.\d\d)% native\)", err)
            row = (args.frames / max(seconds - idle, 1e-9), seconds, rss, share.group(1) if share else "?")
            if mode not in rows or row[0] > rows[mode][0]:
                rows[mode] = row

    print("demo bench: %d frames headless with %s, the fastest of 3 rounds"
          % (args.frames, os.path.basename(args.input)))
    print("%-8s %12s %10s %14s %14s" % ("mode", "frames/s", "run s", "peak RSS MiB", "native share"))
    for mode, (fps, seconds, rss, share) in rows.items():
        print("%-8s %12.1f %10.2f %14.1f %13s%%" % (mode, fps, seconds, rss / 1024, share))
    print("native / interp frame rate: %.2f" % (rows["native"][0] / rows["interp"][0]))
    print("native: %.1f times real time (59.185606 frames/s)" % (rows["native"][0] / 59.185606))
    return 0


if __name__ == "__main__":
    sys.exit(main())
