#!/usr/bin/env bash
# Installs what is missing, builds tessmark and runs the demo ROM set from build/roms:
# in a window when DISPLAY is set, otherwise 30 seconds of game time headless with the
# attract script, writing screenshots and a WAV file to build/demo-out/.
set -eu
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

roms=build/roms
if [ ! -d "$roms" ]; then
  echo "demo.sh: there is no ROM set in $roms yet; tessmark names the files it misses"
  echo "demo.sh: (docs/running.md lists the expected set)"
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "demo.sh: running in a window (closing the window quits)"
  exec build/tessmark --rom-path "$roms"
fi

out=build/demo-out
mkdir -p "$out"
# 1,776 frames are 30 seconds of game time at 59.185606 frames a second; the attract
# script boots, inserts a coin, starts a game and plays it.
echo "demo.sh: no DISPLAY; running 30 s of the game headless with demo/attract.input"
echo "demo.sh: screenshots and sound go to $out/"
shots=()
for frame in 120 500 900 1200 1500 1775; do
  shots+=(--screenshot "$frame:$out/frame-$frame.png")
done
status=0
build/tessmark --rom-path "$roms" --headless --frames 1776 --input demo/attract.input \
  "${shots[@]}" --wav "$out/demo.wav" || status=$?
if [ "$status" -eq 0 ]; then
  echo "demo.sh: done; see $out/ (frame-*.png, demo.wav)"
fi
exit "$status"
