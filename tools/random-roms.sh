#!/usr/bin/env bash
# Runs tessmark on ROM sets whose code is random bytes: the program ROM always, the
# system ROM every third run, the two sound programs every second run, 600 frames each
# (every second run with --verify). Every run must end with status 0; in a sanitizer
# build any finding ends the run with another status. The random bytes come from fixed
# seeds, so a failing run can be repeated.
#   usage: tools/random-roms.sh TESSMARK ROM_DIR [RUNS (default 6)]
set -eu
tessmark=$1
roms=$(cd "$2" && pwd)
runs=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

random_file() {  # random_file SEED FILE BYTES
  rm -f "$work/set/$2"
  openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass "pass:$1-$2" </dev/zero 2>/dev/null |
    head -c "$3" >"$work/set/$2"
}

failed=0
for ((run = 1; run <= runs; run++)); do
  rm -rf "$work/set"
  mkdir "$work/set"
  for file in "$roms"/*; do ln -s "$file" "$work/set/$(basename "$file")"; done
  changed="417-p1.p1 417-p2.sp2"
  random_file "$run" 417-p1.p1 $((0x100000))
  random_file "$run" 417-p2.sp2 $((0x200000))
  if [ $((run % 3)) -eq 1 ]; then
    random_file "$run" kr-a2.sp1 $((0x20000))
    changed="$changed kr-a2.sp1"
  fi
  if [ $((run % 2)) -eq 0 ]; then
    random_file "$run" 417-m1.m1 $((0x20000))
    random_file "$run" qm1.qm1 $((0x20000))
    changed="$changed 417-m1.m1 qm1.qm1"
  fi
  options=(--rom-path "$work/set" --headless --frames 600)
  [ $((run % 2)) -eq 1 ] && options+=(--verify)
  status=0
  timeout 600 "$tessmark" "${options[@]}" >"$work/out.txt" 2>&1 || status=$?
  echo "random-roms.sh: run $run (random $changed${options[5]:+, ${options[5]}}): status $status"
  if [ "$status" -ne 0 ]; then
    grep -v '^unknown ED opcode' "$work/out.txt" | tail -n 30
    failed=$((failed + 1))
  fi
done
echo "random-roms.sh: $runs runs, $failed failed"
[ "$failed" -eq 0 ]
