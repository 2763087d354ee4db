#!/bin/sh
# Routines run only over the code they were made from: started on a ROM set whose
# system ROM or program ROM differs from the one the build recompiled, tessmark keeps
# that source's routines out, warns once per source, and runs interpreter-only when
# none are left.
#   recompiler_guard.sh TESSMARK ROM_DIR WORK_DIR
set -eu
tessmark=$1
roms=$2
work=$3
system_warning="warning: the recompiled routines were made from another system ROM; it runs in the interpreter"
program_warning="warning: the recompiled routines were made from another program ROM; it runs in the interpreter"
failures=0

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# A copy of the ROM set with "TEST" written over four bytes of the named files.
altered_set() {
    dir="$work/$1"
    shift
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$roms"/* "$dir"
    for name in "$@"; do
        printf 'TEST' | dd of="$dir/$name" bs=1 seek=65280 conv=notrunc 2>/dev/null
    done
    echo "$dir"
}

run() {
    "$tessmark" --headless --frames 2 --rom-path "$1" 2>"$work/err.txt" >/dev/null || true
}

mkdir -p "$work"
run "$roms"
grep -q "warning:" "$work/err.txt" && fail "the recompiled set itself warns"
all=$(sed -n 's/^\[tessmark\] [^:]*: \([0-9]*\) recompiled entry points$/\1/p' "$work/err.txt")
[ -n "$all" ] || fail "no start-up line with routines for the recompiled set"

run "$(altered_set system kr-a2.sp1)"
grep -qx "$system_warning" "$work/err.txt" || fail "no system ROM warning"
grep -q "another program ROM" "$work/err.txt" && fail "a program ROM warning for a system ROM change"
left=$(sed -n 's/^\[tessmark\] [^:]*: \([0-9]*\) recompiled entry points$/\1/p' "$work/err.txt")
[ -n "$left" ] && [ "$left" -lt "$all" ] || fail "the system ROM's routines were not kept out ($left of $all)"

run "$(altered_set program 417-p1.p1)"
grep -qx "$program_warning" "$work/err.txt" || fail "no program ROM warning"
grep -q "another system ROM" "$work/err.txt" && fail "a system ROM warning for a program ROM change"

run "$(altered_set both kr-a2.sp1 417-p2.sp2)"
[ "$(grep -c '^warning: the recompiled routines' "$work/err.txt")" -eq 2 ] || fail "not one warning per source"
grep -q "^\[tessmark\] [^:]*: 0 recompiled entry points, interpreter only$" "$work/err.txt" ||
    fail "no interpreter-only start-up line with both sources changed"

if [ "$failures" -eq 0 ]; then echo "4 passed, 0 failed"; else echo "$((4 - failures < 0 ? 0 : 4 - failures)) passed, $failures failed"; fi
[ "$failures" -eq 0 ]
