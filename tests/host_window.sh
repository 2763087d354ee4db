#!/bin/sh
# Runs the window test on a virtual X server of 1280x1024 at 24 bits.
set -eu
program=$1
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "SKIP: xvfb-run or ImageMagick's import is not installed"
  exit 77
fi
# A server number of its own, away from the usual 99, so that parallel runs on one
# machine do not meet on the same display.
exec xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 1280x1024x24" "$program"
