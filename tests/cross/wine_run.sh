#!/usr/bin/env bash
# Runs one Windows test program under Wine: CTest's runner for the Windows build.
# Wine's own client can lose its server connection while it starts the program: it prints
# "wine client error:" and fails before the program could answer (seen once under load, with
# another test kept waiting by the server meanwhile). That says nothing of the program, so such a
# run is repeated, at most twice, and says so; any other outcome, a failure included, is the
# program's and is passed on as it is. Output is held until a run is over, so a repeated run's
# standard output is its own alone. CTest gives the tests no input, so none is lost by a repeat.
# Usage: wine_run.sh PROGRAM.exe [ARGUMENT...]; WINE names the Wine to run (wine).
set -uo pipefail

held=$(mktemp -d)
trap 'rm -rf "$held"' EXIT
for attempt in 1 2 3; do
    "${WINE:-wine}" "$@" >"$held/out" 2>"$held/err"
    status=$?
    cat "$held/err" >&2
    if [ "$status" -eq 0 ] || ! grep -q '^wine client error:' "$held/err"; then
        cat "$held/out"
        exit "$status"
    fi
    echo "wine_run.sh: Wine lost its server before $1 answered (run $attempt of 3, exit status $status)" >&2
done
cat "$held/out"
exit "$status"
