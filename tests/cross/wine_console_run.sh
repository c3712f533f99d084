#!/usr/bin/env bash
# Runs one Windows test program under Wine in a console of its own: Wine gives a program a
# console when its standard input is a terminal, so `script` provides one. The program's output
# and error output go to files, shown when it ends, so that the console's screen is its alone.
# Usage: wine_console_run.sh PROGRAM.exe [ARGUMENT...]; WINE names the Wine to run (wine).
set -uo pipefail

held=$(mktemp -d)
trap 'rm -rf "$held"' EXIT
printf -v command '%q ' "${WINE:-wine}" "$@"
printf -v out '%q' "$held/out"
printf -v err '%q' "$held/err"
script -qec "$command >$out 2>$err" /dev/null </dev/null >/dev/null
status=$?
cat "$held/out"
cat "$held/err" >&2
exit "$status"
