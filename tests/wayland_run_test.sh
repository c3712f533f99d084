#!/usr/bin/env bash
# The real program as a native Wayland client of weston (its X11 backend on an Xvfb, so that
# xdotool can type and click): typing reaches the field; the title bar's maximise button and
# the compositor's maximise and full-screen keys leave the window running at its fixed size;
# the title bar's close button saves; a compositor killed with SIGKILL still leaves the inputs
# saved. Usage: wayland_run_test.sh PROGRAM. Exits 77 (skipped) when Xvfb or weston cannot start.
set -euo pipefail

program=$1
# shellcheck source=x11_test_lib.sh
source "$(dirname "$0")/x11_test_lib.sh"
# shellcheck source=wayland_test_lib.sh
source "$(dirname "$0")/wayland_test_lib.sh"

command -v weston >/dev/null || { echo "SKIP: no weston"; exit 77; }
use_xvfb_or_skip
use_wayland
# With no X window manager the keys go to the window under the pointer: weston's output, which
# fills the screen.
# Clicks at a point of the title bar Qt draws, counted from the window's right edge.
click_title_bar() {  # click_title_bar PIXELS_FROM_RIGHT
    local width=${fixed_size%x*}
    xdotool mousemove $((origin_x + width - $1)) $((origin_y + 15)) click 1
}

copy=$(mktemp -d -p "$work")/vomb
cp "$program" "$copy"

start_weston wayland-0
start_program "$copy"
fixed_size=$(window_size)
keys 4 3 2 1
sleep 0.3

find_window
# Qt's title bar: the close button's centre is 17 pixels from the right edge, maximise 40.
click_title_bar 40
sleep 1
check "the title bar's maximise button: still running" yes \
    "$(kill -0 "$app_pid" 2>/dev/null && echo yes || echo no)"
check "the title bar's maximise button: fixed size" "$fixed_size" "$(window_size)"
check "the title bar's maximise button asks to maximise" yes \
    "$(grep -q 'set_maximized()' "$log" && echo yes || echo no)"
check "the title bar's maximise button: the compositor never configures a size" 0 \
    "$(grep -c 'xdg_toplevel@[0-9]*\.configure([1-9]' "$log" || true)"

for key in super+shift+m super+shift+f super+shift+m; do
    keys "$key"
    sleep 1
    check "the compositor's $key: still running" yes \
        "$(kill -0 "$app_pid" 2>/dev/null && echo yes || echo no)"
    check "the compositor's $key: back at the fixed size" "$fixed_size" "$(window_size)"
done

find_window
click_title_bar 17
await_exit "$app_pid"
[ "$status" = 0 ] || fail "the title bar's close button: exit status $status"
check "typed 4321 natively, the close button saves it" "43210000 0 0 0 0 0 0 0 0 0 0 0" \
    "$(slots "${copy}.dat")"
grep -v '^\[' "$log" >>"$work/program.log" || true
kill "$weston_pid"

# The compositor killed: Qt's Wayland plugin ends the process with _exit, and the session
# saves just before.
copy=$(mktemp -d -p "$work")/vomb
cp "$program" "$copy"
start_weston wayland-1
start_program "$copy"
keys 7 7
sleep 0.3
kill -KILL "$weston_pid"
{ wait "$weston_pid"; } 2>/dev/null || true
await_exit "$app_pid"
check "weston killed with SIGKILL (exit status $status): the inputs are saved" \
    "770000 0 0 0 0 0 0 0 0 0 0 0" "$(slots "${copy}.dat")"
grep -v '^\[' "$log" >>"$work/program.log" || true

finish
