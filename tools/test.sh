#!/usr/bin/env bash
# Installs what is missing, builds tessmark (Release in build/, with AddressSanitizer
# and UndefinedBehaviorSanitizer in build-asan/), runs the fast tests of the sanitizer
# build, then each fuzz target for 25 s (tools/fuzz.sh, clang in build-fuzz/), then the
# whole suite of the Release build last. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DTESSMARK_SANITIZE=ON -DTESSMARK_BENCH=OFF
cmake --build build-asan -j"$jobs"

asan_status=0
ctest --test-dir build-asan -LE slow -j"$jobs" --output-on-failure || asan_status=$?
if [ "$asan_status" -ne 0 ]; then
  echo "test.sh: the sanitizer build's tests failed (see above); running the Release suite"
fi

# Every fuzz target for a bounded time (25 s each) in its own clang build.
fuzz_status=0
bash tools/fuzz.sh 25 || fuzz_status=$?
if [ "$fuzz_status" -ne 0 ]; then
  echo "test.sh: a fuzz target found a failing input (see above); running the Release suite"
fi

release_status=0
ctest --test-dir build -j"$jobs" --output-on-failure || release_status=$?
[ "$asan_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ] && [ "$release_status" -eq 0 ]
