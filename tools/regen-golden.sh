#!/usr/bin/env bash
# Regenerates the golden screenshots of the end-to-end demo runs on purpose:
# runs the demo natively, under --interp and through a watchdog reset, and
# overwrites tests/golden/native and tests/golden/interp. Review the new PNGs
# before committing them.
# usage: tools/regen-golden.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target tessmark demo_roms -j6
for mode in plain interp watchdog; do
  python3 tests/e2e_demo.py --tessmark "$build/tessmark" --roms "$build/roms" \
    --input demo/attract.input --golden tests/golden --work "$build/e2e-regen" --mode "$mode" --regen
done
echo "regen-golden: done; check 'git diff --stat tests/golden' and look at the frames before committing"
