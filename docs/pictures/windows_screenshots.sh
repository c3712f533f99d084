#!/usr/bin/env bash
# Pictures of the Windows program's window under Wine for the documentation (not a test): its
# first page at 96 and at 120 dpi (Wine's LogPixels), to lay beside the X11 pictures of docs/.
# Prints each picture's size, which must be the X11 window's at that dpi.
# Usage: windows_screenshots.sh VOMB_EXE OUT_FOLDER
set -euo pipefail

exe=$1
out=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../tests/programs/lib/wine_prefix.sh
source "$here/tests/programs/lib/wine_prefix.sh"
in_fixed_layout "$0" "$@"
work=$(mktemp -d)
pids=()
cleanup() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -fbdir: the screen is kept as a file, from which the window's rectangle is cut.
mkdir "$work/fb"
Xvfb -displayfd 3 -noreset -fbdir "$work/fb" -screen 0 1024x768x24 3>"$work/display" \
    >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"
export DISPLAY=$display
fresh_wine_prefix "$work/wine"
mkdir -p "$work/Налоги"
cp "$exe" "$work/Налоги/vomb.exe"

for dpi in 96 120; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    (cd "$work/Налоги" && exec wine ./vomb.exe >/dev/null 2>&1) &
    pids+=("$!")
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Расчёт налогов ИП$' | head -n 1)
    xdotool mousemove 1020 760  # Xvfb draws the pointer into the screen file
    sleep 2  # the first paint; nothing else tells when Wine has drawn it
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    # shellcheck disable=SC2153 # X, Y, WIDTH and HEIGHT come from xdotool's --shell output
    "$here/scripts/pngtool.py" xwd "$work/fb/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" \
        "$out/window-windows-page1-${dpi}dpi.png"
    echo "$dpi dpi: client area ${WIDTH}x${HEIGHT}"
    wine taskkill /im vomb.exe >/dev/null 2>&1
    wineserver -w
done
