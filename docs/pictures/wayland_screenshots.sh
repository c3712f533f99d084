#!/usr/bin/env bash
# Pictures of the window as a native Wayland client of weston at output scale 1 and 2, with the
# title bar Qt draws, for the documentation (not a test).
# Usage: wayland_screenshots.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail

program=$1
out=$(realpath "$2")
# shellcheck source=../../tests/programs/lib/test_lib.sh
source "$(dirname "$0")/../../tests/programs/lib/test_lib.sh"

# A screen large enough for weston's output at scale 2.
xvfb_screen=2048x1536x24 use_xvfb
use_wayland

for scale in 1 2; do
    start_weston "shot-$scale" --debug --scale="$scale"
    start_program
    size=$(window_size)
    find_window "$scale"
    # The pointer off the window, and its frame drawn without the hover.
    mark=$(protocol_lines)
    xdotool mousemove 0 0
    wait_for 5 since_mark 'wl_pointer@[0-9]*\.leave(' || true
    (cd "$work" && rm -f wayland-screenshot-*.png && WAYLAND_DEBUG='' weston-screenshooter)
    "$(dirname "$0")/../../scripts/pngtool.py" crop "$work"/wayland-screenshot-*.png \
        "$origin_x" "$origin_y" $((${size%x*} * scale)) $((${size#*x} * scale)) \
        "$out/window-wayland-scale$scale.png"
    echo "$out/window-wayland-scale$scale.png: window ${size} at scale $scale"
    kill "$app_pid" "$weston_pid"
    wait "$app_pid" "$weston_pid" 2>/dev/null || true
done
finish
