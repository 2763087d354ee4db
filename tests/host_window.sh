#!/bin/sh
# Runs the window test on a virtual X server of 1280x1024 at 24 bits.
set -eu
program=$1
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "SKIP: xvfb-run or ImageMagick's import is not installed"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
