#!/usr/bin/env bash
# Remakes demo/misses.txt, the entry points the recompiled build of the demo needs:
# runs the attract script and a watchdog-test run with --dump-misses, rebuilds (the
# recompiler reads the list), and repeats until a pass adds no entry point.
# usage: tools/regen-misses.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
list=demo/misses.txt
watchdog_script=$(mktemp)
trap 'rm -f "$watchdog_script"' EXIT
echo "300 test" > "$watchdog_script"
export OV_RTC="2026-12-17 20:30:00"
for pass in 1 2 3 4 5; do
  cmake --build "$build" --target tessmark -j6
  before=$(cat "$list" 2>/dev/null | wc -l)
  "$build/tessmark" --rom-path "$build/roms" --headless --frames 1800 \
    --input demo/attract.input --dump-misses "$list"
  "$build/tessmark" --rom-path "$build/roms" --headless --frames 500 \
    --input "$watchdog_script" --dump-misses "$list"
  after=$(wc -l < "$list")
  echo "regen-misses: pass $pass: $before -> $after entry points"
  [ "$after" -eq "$before" ] && break
done
cmake --build "$build" --target tessmark -j6
