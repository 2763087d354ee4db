#!/usr/bin/env bash
# Long-run check of the demo ROM set: runs tessmark headless for 1,000 frames and for
# FRAMES frames (default 100,000, about half an hour of game time) with the same input
# script, and checks that
#   - both runs exit with status 0;
#   - their peak resident set sizes (from /usr/bin/time -v) are within 5% of each other;
#   - the watchdog fired and the run went on: every 10,000 frames the script holds the
#     test switch, which makes the demo stop kicking the watchdog, and 40 frames later
#     the screen must be the system ROM's boot screen again (within 3% of the pixels of
#     frame 60, the first boot; only the boot count and the calendar may differ).
#   usage: tools/longrun.sh TESSMARK ROM_DIR [FRAMES]
set -eu
tessmark=$1
roms=$2
frames=${3:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every 10,000 frames: the watchdog test at +500, then coins, start and a played game.
script=$work/longrun.input
: >"$script"
for ((base = 0; base < frames; base += 10000)); do
  cat >>"$script" <<SCRIPT
$((base + 500))-$((base + 503)) test
$((base + 760)) coin
$((base + 790)) coin
$((base + 830)) start
$((base + 850))-$((base + 1100)) right+a
$((base + 1101))-$((base + 1400)) left+a
$((base + 1401))-$((base + 1700)) up+right+a
SCRIPT
done

export OV_RTC="2026-12-17 20:30:00"
run() {  # run NAME FRAMES [OPTIONS...]: prints the peak RSS in KB
  local name=$1 count=$2
  shift 2
  if ! /usr/bin/time -v -o "$work/$name.time" "$tessmark" --rom-path "$roms" --headless \
       --frames "$count" --input "$script" "$@" >"$work/$name.out" 2>&1; then
    echo "longrun.sh: the $count-frame run failed:" >&2
    tail -n 20 "$work/$name.out" >&2
    exit 1
  fi
  sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/$name.time"
}

short_rss=$(run short 1000 --screenshot "60:$work/boot.png")
shots=()
for ((base = 0; base < frames; base += 10000)); do
  [ $((base + 540)) -lt "$frames" ] && shots+=(--screenshot "$((base + 540)):$work/reset-$base.png")
done
start=$(date +%s)
long_rss=$(run long "$frames" "${shots[@]}")
seconds=$(( $(date +%s) - start ))

status=0
echo "longrun.sh: peak RSS ${short_rss} KB at 1000 frames, ${long_rss} KB at $frames frames ($seconds s)"
if [ $(( (long_rss - short_rss) * 100 )) -gt $(( short_rss * 5 )) ] ||
   [ $(( (short_rss - long_rss) * 100 )) -gt $(( short_rss * 5 )) ]; then
  echo "longrun.sh: peak RSS differs by more than 5%"
  status=1
fi
pixels=$((320 * 224))
resets=0
for shot in "$work"/reset-*.png; do
  differing=$(compare -metric AE "$work/boot.png" "$shot" null: 2>&1 || true)
  differing=${differing%% *}
  if [ "$differing" -gt $((pixels * 3 / 100)) ]; then
    echo "longrun.sh: $(basename "$shot"): not the boot screen after the watchdog test ($differing pixels differ)"
    status=1
  else
    resets=$((resets + 1))
  fi
done
echo "longrun.sh: the watchdog reset the board $resets times and the run went on"
[ "$resets" -gt 0 ] || status=1
exit $status
