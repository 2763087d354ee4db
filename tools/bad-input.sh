#!/usr/bin/env bash
# Runs tessmark on bad input of every kind (command line, input script, miss-list
# file, ROM files, environment, capture paths, random 68000 and Z80 code) and prints
# a Markdown table: the case, the exit status and what tessmark printed. The start-up
# line and the exit statistics of runs that reach the frame loop are left out of the
# table (the "ran" column says whether the run got there), and so are the lines of the
# system's ALSA library on a machine without a sound card; every other line is shown.
# A run that does not end within 120 s counts as a hang (status 124).
#   usage: tools/bad-input.sh TESSMARK ROM_DIR
set -eu
attract=$(cd "$(dirname "$0")/.." && pwd)/demo/attract.input
tessmark=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
roms=$(cd "$2" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
cd "$work"
export OV_RTC="2026-12-17 20:30:00"

# A copy of the ROM set made of links, in which one case changes a file.
fresh_set() {
  rm -rf set
  mkdir set
  for file in "$roms"/*; do ln -s "$file" "set/$(basename "$file")"; done
}
sized() {  # sized FILE BYTES: a copy of the set's file cut or padded to BYTES
  local file=set/$1 size=$2
  cp --remove-destination "$(readlink -f "$file")" "$file"
  truncate -s "$size" "$file"
}
# Random bytes that are the same on every run, so that the table can be remade.
random_bytes() {  # random_bytes SEED BYTES
  openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass "pass:$1" </dev/zero 2>/dev/null | head -c "$2"
}
random_file() {  # random_file FILE BYTES
  rm -f "set/$1"
  random_bytes "$1" "$2" >"set/$1"
}

echo "| case | command | status | ran | what tessmark printed |"
echo "|---|---|---|---|---|"
row() {  # row CASE SHOWN_COMMAND COMMAND...
  local name=$1 shown=$2
  shift 2
  local status=0
  timeout 120 "$@" >out.txt 2>&1 </dev/null || status=$?
  local ran=no
  grep -aq '^\[tessmark\] kzdr1: ' out.txt && ran=yes
  local text
  text=$(grep -av -e '^\[tessmark\] kzdr1: ' -e '^\[exec\] native blocks' -e '^ALSA lib ' out.txt |
         sed -e "s|$work/||g" -e "s|$roms|ROMS|g" -e "s|$tessmark|tessmark|g" -e 's/|/\\|/g' |
         tr -c '[:print:]\n' '?' | cut -c1-160 |
         awk 'NR <= 6 { printf "%s%s", (NR > 1 ? "<br>" : ""), $0 } END { if (NR > 6) printf "<br>(%d lines in all)", NR }')
  [ -n "$text" ] || text="(nothing)"
  case $text in "usage: tessmark [options]<br>"*) text="the usage text ($(wc -l <out.txt) lines)" ;; esac
  echo "| $name | \`$shown\` | $status | $ran | $text |"
}
# The plain run of a case: 30 frames headless from the copied set (a later --frames wins).
t=("$tessmark" --rom-path set --headless --frames 30)

fresh_set
# Command line
row "unknown option" "--bogus" "$tessmark" --bogus
row "value option without its value" "--frames" "$tessmark" --frames
row "frame count that is not a number" "--frames abc" "${t[@]}" --frames abc
row "scale that is not a number" "--scale x" "${t[@]}" --scale x
row "screenshot without a colon" "--screenshot 10" "${t[@]}" --screenshot 10
shots=()
for i in $(seq 65); do shots+=(--screenshot "1:s$i.png"); done
row "65 screenshots" "--screenshot 1:s1.png (65 times)" "${t[@]}" "${shots[@]}"
row "screenshot into a missing folder" "--screenshot 10:nodir/x.png" "${t[@]}" --screenshot 10:nodir/x.png
row "screenshot with an empty path" "--screenshot 10:" "${t[@]}" --screenshot 10:
row "screenshot of a frame never reached" "--screenshot 999:late.png" "${t[@]}" --screenshot 999:late.png
row "WAV file in a missing folder" "--wav nodir/x.wav" "${t[@]}" --wav nodir/x.wav
mkdir -p adir
row "WAV path that is a folder" "--wav adir" "${t[@]}" --wav adir
row "record path in a missing folder" "--record nodir/x.mp4" "${t[@]}" --record nodir/x.mp4
row "record without ffmpeg on PATH" "PATH=/nonexistent --record x.mp4" env PATH=/nonexistent "$tessmark" --rom-path set --headless --frames 30 --record x.mp4
row "window without a display" "DISPLAY= (no --headless)" env -u DISPLAY -u WAYLAND_DISPLAY "$tessmark" --rom-path set --frames 30
if command -v xvfb-run >/dev/null; then
  w=(xvfb-run -a env OV_WINDOW_TRACE=1 "$tessmark" --rom-path set --frames 30 --mute)
  row "window scale 0 (virtual display)" "OV_WINDOW_TRACE=1 --scale 0" "${w[@]}" --scale 0
  row "window scale -3 (virtual display)" "OV_WINDOW_TRACE=1 --scale -3" "${w[@]}" --scale -3
  row "window scale 100000 (virtual display)" "--scale 100000" "${w[@]}" --scale 100000
fi

# Input script
row "input script missing" "--input none.txt" "${t[@]}" --input none.txt
row "input script that is a folder" "--input adir" "${t[@]}" --input adir
printf '# start\n10 Start\n' >bad-button.txt
row "unknown button (line 2)" "--input bad-button.txt" "${t[@]}" --input bad-button.txt
printf '100-200\n' >no-buttons.txt
row "range without buttons" "--input no-buttons.txt" "${t[@]}" --input no-buttons.txt
random_bytes script 4096 >random.txt
row "input script of random bytes" "--input random.txt" "${t[@]}" --input random.txt
printf '9223372036854775807 start\n99999999999999999999-5 coin\n-5--1 test\n' >huge.txt
row "frame numbers at and past the 64-bit limits" "--input huge.txt" "${t[@]}" --input huge.txt

# Miss-list file
printf 'c00400\n0x1234\n# comment\nzzz\n-5\n%s\n' "$(head -c 200 /dev/zero | tr '\0' 'f')" >misses.txt
row "miss list with junk lines" "--interp --dump-misses misses.txt" "${t[@]}" --interp --dump-misses misses.txt
row "miss list in a missing folder" "--interp --dump-misses nodir/m.txt" "${t[@]}" --interp --dump-misses nodir/m.txt
row "miss list path that is a folder" "--interp --dump-misses adir" "${t[@]}" --interp --dump-misses adir

# ROM files
row "game ROM folder missing" "--rom-path nodir" "$tessmark" --rom-path nodir --headless --frames 30
row "system ROM folder missing" "--bios-path nodir" "${t[@]}" --bios-path nodir
row "system ROM name missing" "--bios none.sp1" "${t[@]}" --bios none.sp1
rm set/417-p2.sp2
row "program ROM 417-p2.sp2 missing" "(file removed)" "${t[@]}"
fresh_set; sized 417-p1.p1 $((0xFFFFF))
row "417-p1.p1 one byte short" "(0xFFFFF bytes)" "${t[@]}"
fresh_set; sized 417-p1.p1 0
row "417-p1.p1 empty" "(0 bytes)" "${t[@]}"
fresh_set; sized 417-p1.p1 $((0x200000))
row "417-p1.p1 oversized" "(2 MB)" "${t[@]}"
fresh_set; rm set/417-p1.p1; mkdir set/417-p1.p1
row "417-p1.p1 is a folder" "(a folder)" "${t[@]}"
fresh_set; sized kr-a2.sp1 $((0x1FFFF))
row "system ROM one byte short" "(0x1FFFF bytes)" "${t[@]}"
fresh_set; sized kr-a2.sp1 $((0x80000))
row "system ROM oversized" "(512 KB)" "${t[@]}"
fresh_set; sized qfix.qfix 100
row "qfix.qfix short" "(100 bytes)" "${t[@]}"
fresh_set; sized qm1.qm1 100
row "qm1.qm1 short" "(100 bytes)" "${t[@]}"
fresh_set; sized 900-lz.lz 100
row "900-lz.lz short" "(100 bytes)" "${t[@]}"
fresh_set; sized 233-c2.c2 $(( $(stat -Lc %s set/233-c1.c1) + 1 ))
row "sprite pair of unequal sizes" "(233-c2.c2 one byte longer)" "${t[@]}"
fresh_set; sized 417-c7.c7 $((0x1000000)); sized 417-c8.c8 $((0x1000000))
row "sprite files past the 28 MB image" "(417-c7.c7, 417-c8.c8 16 MB each)" "${t[@]}"
fresh_set; sized 417-s1.s1 0
row "fix-layer ROM empty" "(417-s1.s1 0 bytes)" "${t[@]}"
fresh_set; sized 417-s1.s1 $((0x400000))
row "fix-layer ROM oversized" "(417-s1.s1 4 MB)" "${t[@]}"
fresh_set; sized 417-m1.m1 0
row "sound program empty" "(417-m1.m1 0 bytes)" "${t[@]}"
fresh_set; sized 417-m1.m1 $((0x100001))
row "sound program oversized, odd size" "(417-m1.m1 1 MB + 1)" "${t[@]}"
fresh_set; sized 233-v1.v1 0
row "sample ROM empty" "(233-v1.v1 0 bytes)" "${t[@]}"
fresh_set; rm set/417-v3.v3
row "sample ROM missing" "(417-v3.v3 removed)" "${t[@]}"
fresh_set; rm set/417-s1.s1; mkfifo set/417-s1.s1
row "fix-layer ROM is a named pipe" "(417-s1.s1 a pipe without a writer)" "${t[@]}"
fresh_set; cp --remove-destination "$roms/kr-a2.sp1" set/kr-a2.sp1; chmod 000 set/kr-a2.sp1
row "system ROM unreadable" "(mode 000, run as nobody)" setpriv --reuid=65534 --regid=65534 --clear-groups "$tessmark" --rom-path set --headless --frames 30

# ROM contents: code that does anything
fresh_set; random_file 417-p1.p1 $((0x100000)); random_file 417-p2.sp2 $((0x200000))
row "program ROM of random bytes" "(417-p1.p1, 417-p2.sp2 random), 600 frames" "${t[@]}" --frames 600
row "the same with --verify" "--verify, 600 frames" "${t[@]}" --frames 600 --verify
fresh_set; random_file kr-a2.sp1 $((0x20000))
row "system ROM of random bytes" "(kr-a2.sp1 random), 600 frames" "${t[@]}" --frames 600
fresh_set; random_file 417-m1.m1 $((0x20000)); random_file qm1.qm1 $((0x20000))
row "sound programs of random bytes" "(417-m1.m1, qm1.qm1 random), 600 frames" "${t[@]}" --frames 600
fresh_set; random_file 417-s1.s1 $((0x20000)); random_file 233-c1.c1 $((0x400000)); random_file 233-c2.c2 $((0x400000)); random_file 233-v1.v1 $((0x100000))
row "tiles and samples of random bytes" "(417-s1.s1, 233-c1/c2.c?, 233-v1.v1 random), 600 frames" "${t[@]}" --frames 600

# Environment
fresh_set
row "OV_RTC not a date" "OV_RTC=garbage" env OV_RTC=garbage "$tessmark" --rom-path set --headless --frames 30
row "OV_RTC month 13" "OV_RTC=2024-13-01" env OV_RTC=2024-13-01 "$tessmark" --rom-path set --headless --frames 30
row "OV_RTC year at the int limit" "OV_RTC=2147483647-01-01" env OV_RTC=2147483647-01-01 "$tessmark" --rom-path set --headless --frames 30
row "OV_RTC empty" "OV_RTC=" env OV_RTC= "$tessmark" --rom-path set --headless --frames 30
row "OV_PROFILE empty" "OV_PROFILE= --frames 1800 --input attract.input" env OV_PROFILE= "$tessmark" --rom-path set --headless --frames 1800 --input "$attract"
row "OV_AUDIO_TRACE set" "OV_AUDIO_TRACE=1" env OV_AUDIO_TRACE=1 "$tessmark" --rom-path set --headless --frames 120
row "OV_WINDOW_TRACE set, headless" "OV_WINDOW_TRACE=1" env OV_WINDOW_TRACE=1 "$tessmark" --rom-path set --headless --frames 30
