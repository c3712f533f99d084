#!/usr/bin/env bash
# Pictures of the window as a native Wayland client of weston at output scale 1 and 2, with the
# title bar Qt draws, for the documentation (not a test).
# Usage: wayland_screenshots.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail

program=$1
out=$(realpath "$2")
# shellcheck source=x11_test_lib.sh
source "$(dirname "$0")/x11_test_lib.sh"
# shellcheck source=wayland_test_lib.sh
source "$(dirname "$0")/wayland_test_lib.sh"

# A screen large enough for weston's output at scale 2.
Xvfb -displayfd 3 -noreset -screen 0 2048x1536x24 3>"$work/big.display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/big.display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/big.display")"
unset QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR
use_wayland

for scale in 1 2; do
    start_weston "shot-$scale" --debug --scale="$scale"
    copy=$(mktemp -d -p "$work")/vomb
    cp "$program" "$copy"
    start_program "$copy"
    size=$(window_size)
    find_window "$scale"
    xdotool mousemove 0 0
    sleep 0.5
    (cd "$work" && rm -f wayland-screenshot-*.png && WAYLAND_DEBUG= weston-screenshooter)
    "$(dirname "$0")/../scripts/pngtool.py" crop "$work"/wayland-screenshot-*.png \
        "$origin_x" "$origin_y" $((${size%x*} * scale)) $((${size#*x} * scale)) \
        "$out/window-wayland-scale$scale.png"
    echo "$out/window-wayland-scale$scale.png: window ${size} at scale $scale"
    kill "$app_pid" "$weston_pid"
    wait "$app_pid" "$weston_pid" 2>/dev/null || true
done
