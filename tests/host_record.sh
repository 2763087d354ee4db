#!/bin/sh
# Records 120 frames with the real encoder into a path holding spaces, quotes and a
# semicolon, then asks ffprobe what arrived: H.264, 640x448, 120 frames.
set -eu
program=$1
if ! command -v ffmpeg >/dev/null || ! command -v ffprobe >/dev/null; then
  echo "SKIP: ffmpeg or ffprobe is not installed"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
path="$dir/take 1; \"quoted\" 'run'.mp4"
"$program" "$path" 120
[ -f "$path" ] || { echo "FAIL: no file at the record path"; ls -la "$dir"; exit 1; }
got=$(ffprobe -v error -select_streams v:0 -count_frames \
  -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$path")
echo "ffprobe: $got"
[ "$got" = "h264,640,448,120" ] || { echo "FAIL: expected h264,640,448,120"; exit 1; }
echo "PASS"
