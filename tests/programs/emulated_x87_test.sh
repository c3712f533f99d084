#!/usr/bin/env bash
# vomb-calc on an x87 unit that keeps only 53 bits, as an emulator may: valgrind computes long
# double in 64-bit doubles. The program must notice, compute in the portable format, and answer
# with the bytes it gives on the real unit.
#
#   emulated_x87_test.sh VOMB_CALC BATCH_CASES FIXTURE
set -uo pipefail
# shellcheck source=lib/test_lib.sh
. "$(dirname "$0")/lib/test_lib.sh"

calc=$1 batch_cases=$2 fixture=$3
emulated() { valgrind -q --error-exitcode=99 "$@"; }

check "the format natively" "x87" "$("$calc" --version | cut -d' ' -f3)"
check "the format under the emulator" "portable" "$(emulated "$calc" --version | cut -d' ' -f3)"

grep -v '^#' "$fixture" | cut -f2-12 >"$work/cases"
"$batch_cases" 3000 20261216 >>"$work/cases"
"$calc" --batch <"$work/cases" >"$work/native"
native_status=$?
emulated "$calc" --batch <"$work/cases" >"$work/emulated"
emulated_status=$?
check "exit status under the emulator" "$native_status" "$emulated_status"
if cmp -s "$work/native" "$work/emulated"; then
    ok "$(wc -l <"$work/cases") cases answered under the emulator byte for byte as natively"
else
    fail "answers under the emulator differ: $(diff "$work/native" "$work/emulated" | grep -c '^<') lines"
fi
finish
