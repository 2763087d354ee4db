#!/usr/bin/env bash
# Compile check of the recompiler's output on fuzz inputs: runs a recompiler fuzz
# program (libFuzzer's or the replay build's) on each input with TESSMARK_RECOMPILER_OUT
# set, so that it writes the 16 units and the entry table, and compiles every file with
# the given C++ compiler. Exits non-zero when any output does not compile.
#   usage: tools/fuzz-compile.sh FUZZ_PROGRAM CXX INPUT...
set -eu
program=$1
cxx=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
checked=0
failed=0
for input in "$@"; do
  rm -f "$out"/*.cpp
  TESSMARK_RECOMPILER_OUT=$out "$program" "$input" >/dev/null 2>&1
  for source in "$out"/*.cpp; do
    if ! "$cxx" -std=c++17 -fsyntax-only -I"$root" "$source"; then
      echo "fuzz-compile.sh: the output of $input does not compile ($(basename "$source"))"
      failed=$((failed + 1))
    fi
  done
  checked=$((checked + 1))
done
echo "fuzz-compile.sh: $checked inputs, $failed files that do not compile"
[ "$failed" -eq 0 ]
