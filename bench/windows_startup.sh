#!/usr/bin/env bash
# Start-up of vomb.exe under Wine against the static Qt floor built from the same Qt
# (startup-floor.exe), timed by the Linux start-up benchmark from the exec to the map and the first
# paint of the window, interleaved; then both programs' sizes. A benchmark, not a test: the goal
# is vomb.exe within 1.10 times the floor. Wine runs in a prefix of its own, started before the
# first run so that no run pays for making it.
# Usage: windows_startup.sh RUNS STARTUP_BENCH VOMB_EXE FLOOR_EXE (make bench-windows-startup).
set -euo pipefail
# shellcheck source=../tests/programs/lib/wine_prefix.sh
source "$(dirname "$0")/../tests/programs/lib/wine_prefix.sh"
in_fixed_layout "$0" "$@"

runs=$1
bench=$2
vomb=$(realpath "$3")
floor=$(realpath "$4")
work=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fresh_wine_prefix "$work/wine"

# The benchmark starts programs by path with an environment of its own: each gets a starter that
# names the prefix and runs its .exe through Wine in the same process.
starter() {
    printf '#!/bin/sh\nWINEPREFIX=%q WINEDEBUG=-all exec wine %q\n' "$WINEPREFIX" "$2" >"$work/$1"
    chmod +x "$work/$1"
}
starter vomb "$vomb"
starter floor "$floor"
# Wine's server stays up between the runs, as on a machine where Wine already runs.
wineserver -p
"$bench" --runs "$runs" "$work/vomb" "$work/floor"
echo "sizes: vomb.exe $(stat -c %s "$vomb") bytes, startup-floor.exe $(stat -c %s "$floor") bytes"
