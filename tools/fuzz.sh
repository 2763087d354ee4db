#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one for a bounded
# time over a copy of its seed corpus, then prints one line per target with the runs
# made and the coverage reached. Exits non-zero when a target finds a failing input;
# the input is left in build-fuzz/findings/<target>/ (keep it in fuzz/regressions/).
#   usage: tools/fuzz.sh [SECONDS_PER_TARGET (default 30)] [TARGET ...]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # The list of fuzz/targets.cmake, which the build reads too.
  read -r -a targets < <(sed -n 's/^set(tessmark_fuzz_targets \(.*\))$/\1/p' fuzz/targets.cmake)
fi

# The fuzz programs need no recompiled game: an empty ROM folder gives an empty table.
mkdir -p build-fuzz/no-roms
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DTESSMARK_FUZZ=ON \
  -DTESSMARK_TESTS=OFF -DTESSMARK_BENCH=OFF -DTESSMARK_ROM_DIR="$PWD/build-fuzz/no-roms" >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/#/fuzz-}"

status=0
summary=()
for target in "${targets[@]}"; do
  work=build-fuzz/work/$target
  findings=build-fuzz/findings/$target
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  log=build-fuzz/fuzz-$target.log
  # A run of one input longer than this is a finding; the recompiler may translate a
  # whole megabyte of mirrored code for one input, which takes seconds under ASan.
  timeout=10
  [ "$target" = recompiler ] && timeout=60
  # The corpus copy grows during the run; the repository's seeds stay as they are.
  # -close_fd_mask=3 silences the messages of the code under test (bad input is the
  # point); libFuzzer and the sanitizers still report on their own descriptor.
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "build-fuzz/fuzz/fuzz-$target" "$work" "fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -max_len=8192 \
       -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    tail -n 60 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  summary+=("$(printf '%-12s %-7s %10s runs  %6s edges  %7s features' "$target" "$result" "${runs:-?}" "${cov:-?}" "${ft:-?}")")
done
# A few of the recompiler's inputs (the largest of its grown corpus) must give sources
# that compile.
for target in "${targets[@]}"; do
  [ "$target" = recompiler ] || continue
  mapfile -t largest < <(ls -S build-fuzz/work/recompiler | head -n 4)
  if ! bash tools/fuzz-compile.sh build-fuzz/fuzz/fuzz-recompiler clang++ \
       "${largest[@]/#/build-fuzz/work/recompiler/}"; then
    status=1
  fi
done

echo "fuzz.sh: ${seconds} s per target"
printf '%s\n' "${summary[@]}"
exit $status
