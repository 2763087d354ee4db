#!/usr/bin/env python3
"""A headless run of the demo ROM set without a frame limit, stopped by SIGINT and
then by SIGTERM sent to its process group, as a Ctrl-C in a terminal does. Each run
must end on its own with status 0 and leave complete files:

  - the "[exec]" totals and the miss-list line, and the miss list itself;
  - a WAV file whose RIFF and data sizes match the bytes that follow the header;
  - an MP4 file that ffprobe decodes to its end: every frame that ran, and the last
    one once more from the shutdown.

Exit status: 0 passed, 1 failed, 77 skipped (no ffmpeg or ffprobe).
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import time

STARTUP_SECONDS = 60      # until the start-up line: ROM loading, slower under the sanitizers
RUN_SECONDS = 1.5         # of frames before the signal
STOP_SECONDS = 20         # from the signal to the end of the process
SAMPLES_PER_FRAME = 55555 / (12000000 / 202752)


def wait_for_startup(process, log_path):
    deadline = time.monotonic() + STARTUP_SECONDS
    while time.monotonic() < deadline and process.poll() is None:
        with open(log_path) as f:
            if "recompiled entry points" in f.read():
                return True
        time.sleep(0.05)
    return False


def stop_run(tessmark, roms, work, stop_signal):
    """Runs tessmark until the signal and returns the list of failures."""
    name = signal.Signals(stop_signal).name
    wav, misses, video, log_path = (os.path.join(work, n)
                                    for n in ("run.wav", "misses.txt", "run.mp4", "stderr.txt"))
    command = [tessmark, "--rom-path", roms, "--headless", "--wav", wav,
               "--dump-misses", misses, "--record", video]
    with open(log_path, "w") as log:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=log, start_new_session=True)
    if not wait_for_startup(process, log_path):
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return ["%s: the run never reached its frame loop" % name]
    time.sleep(RUN_SECONDS)
    os.killpg(process.pid, stop_signal)
    try:
        status = process.wait(timeout=STOP_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return ["%s: still running %d s after the signal" % (name, STOP_SECONDS)]
    with open(log_path) as f:
        lines = f.read().splitlines()

    failures = []

    def check(ok, message):
        if not ok:
            failures.append("%s: %s" % (name, message))

    check(status == 0, "exit status %d" % status)
    check(any(line.startswith("[exec] native blocks ") for line in lines), "no [exec] totals line")
    check(any(line.startswith("[exec] ") and " new entry points; %s now lists " % misses in line
              for line in lines), "no miss-list line")
    check(os.path.isfile(misses), "no miss list")

    frames_run = None
    if not os.path.isfile(wav):
        failures.append("%s: no WAV file" % name)
    else:
        with open(wav, "rb") as f:
            data = f.read()
        riff_size, data_size = struct.unpack("<I", data[4:8])[0], struct.unpack("<I", data[40:44])[0]
        check(riff_size == len(data) - 8, "RIFF size %d, file of %d bytes" % (riff_size, len(data)))
        check(data_size == len(data) - 44, "data size %d, file of %d bytes" % (data_size, len(data)))
        stereo = (len(data) - 44) // 4
        frames_run = round(stereo / SAMPLES_PER_FRAME)
        check(frames_run > 0 and 938 * frames_run <= stereo <= 939 * frames_run,
              "WAV of %d stereo frames is no whole number of video frames" % stereo)

    if not os.path.isfile(video):
        failures.append("%s: no MP4 file" % name)
    else:
        probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                                "-of", "csv=p=0", video],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        check(probe.returncode == 0 and probe.stderr == "",
              "ffprobe: status %d, %s" % (probe.returncode, probe.stderr.strip()))
        if frames_run:
            expected = "h264,640,448,%d" % (frames_run + 1)
            check(probe.stdout.strip() == expected,
                  "ffprobe reads %s, expected %s" % (probe.stdout.strip(), expected))
    if failures:
        failures.append("%s: run kept in %s" % (name, work))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tessmark", required=True)
    parser.add_argument("--roms", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not shutil.which("ffmpeg") or not shutil.which("ffprobe"):
        print("SKIP: ffmpeg or ffprobe is not installed")
        return 77

    failures = []
    for stop_signal in (signal.SIGINT, signal.SIGTERM):
        work = os.path.join(args.work, signal.Signals(stop_signal).name)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        failures += stop_run(args.tessmark, args.roms, work, stop_signal)

    for message in failures:
        print("FAIL: %s" % message)
    print("stop signals: %d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
