#!/usr/bin/env bash
# Runs the demo's attract script (1,800 frames) headless with --verify and checks that
# tessmark exits with status 0 and that verification found no mismatch. The sanitizer
# build's tests run it to have the whole demo checked by ASan and UBSan, which end the
# process with a non-zero status on any finding.
#   usage: tools/verify-demo.sh TESSMARK ROM_DIR INPUT_SCRIPT
set -eu
tessmark=$1
roms=$2
script=$3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
OV_RTC="2026-12-17 20:30:00" "$tessmark" --rom-path "$roms" --headless --frames 1800 --verify \
  --input "$script" >"$log" 2>&1 || status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
  echo "verify-demo.sh: tessmark ended with status $status"
  exit 1
fi
if ! grep -Eq '^\[verify\] [0-9]+ blocks checked, 0 mismatches$' "$log"; then
  echo "verify-demo.sh: verification reported mismatches or did not run"
  exit 1
fi
echo "verify-demo.sh: 1800 frames verified, no mismatch"
