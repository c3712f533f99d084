#!/usr/bin/env bash
# The real program as a native Wayland client of weston (its X11 backend on an Xvfb, so that
# xdotool can type and click): typing reaches the field; the title bar's maximise button and
# the compositor's maximise and full-screen keys leave the window running at its fixed size;
# the title bar's close button saves; a compositor killed with SIGKILL still leaves the inputs
# saved. Usage: wayland_run_test.sh PROGRAM. Skips (77) when Xvfb or weston cannot start.
set -euo pipefail

program=$1
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
use_xvfb
use_wayland
# With no X window manager the keys go to the window under the pointer: weston's output, which
# fills the screen.

# Clicks at a point of the title bar Qt draws, counted from the window's right edge.
click_title_bar() {  # click_title_bar PIXELS_FROM_RIGHT
    local width=${fixed_size%x*}
    xdotool mousemove $((origin_x + width - $1)) $((origin_y + 15)) click 1
}

# Waits until weston has answered everything the program sent before. Seeing a pointer motion
# arrive, the program has flushed its earlier requests; weston reads them no later than in the
# loop that handles the next motion, and so has answered them before the third one arrives.
roundtrips() {
    local step
    for step in 1 -1 1; do
        mark=$(protocol_lines)
        xdotool mousemove_relative -- "$step" 0
        wait_for 10 since_mark 'wl_pointer@[0-9]*\.motion(' || fail "no pointer motion reached the program"
    done
}

# The window is back to normal: the last configure leaves the size to the program (0, 0), and
# the program acknowledged it and drew a frame since.
normal_again() {
    local last
    last=$(protocol_log | grep -n 'xdg_toplevel@[0-9]*\.configure(' | tail -n 1)
    [[ "$last" == *".configure(0, 0,"* ]] &&
        protocol_log | tail -n +"${last%%:*}" | sed -n '/ack_configure/,$p' |
        grep -q "$(window_surface)\.commit()"
}

# The window is back from a maximised configure: normal again, and its last geometry the fixed
# size. Qt may commit a frame of the maximised size once more before the one of its own size.
back_at_fixed_size() { normal_again && [ "$(window_size)" = "$fixed_size" ]; }

start_weston wayland-0
start_program
fixed_size=$(window_size)
keys 4 3 2 1
await_keys_handled

find_window
# Qt's title bar: the close button's centre is 17 pixels from the right edge, maximise 40.
mark=$(protocol_lines)
click_title_bar 40
wait_for 10 since_mark 'set_maximized()' || true
roundtrips
# Mostly weston gets Qt's request and the one taking it back together and configures nothing. Qt's
# thread for frame events sends all queued requests whenever such an event comes, and so now and
# then sends Qt's request alone: weston then configures the maximised size, and the window goes
# back as from weston's own maximise below.
if since_mark 'xdg_toplevel@[0-9]*\.configure([1-9]'; then
    echo "note: weston got the title bar's maximise request before the program took it back"
    wait_for 10 back_at_fixed_size ||
        fail "the title bar's maximise button: the window stays maximised"
    roundtrips
fi
check "the title bar's maximise button: still running" yes \
    "$(running "$app_pid" && echo yes || echo no)"
check "the title bar's maximise button: fixed size" "$fixed_size" "$(window_size)"
check "the title bar's maximise button asks to maximise" yes \
    "$(protocol_log | grep -q 'set_maximized()' && echo yes || echo no)"

for key in super+shift+m super+shift+f super+shift+m; do
    mark=$(protocol_lines)
    keys "$key"
    wait_for 10 since_mark 'xdg_toplevel@[0-9]*\.configure([1-9]' ||
        fail "the compositor's $key: no configure of a size"
    wait_for 10 back_at_fixed_size || true
    roundtrips
    check "the compositor's $key: still running" yes \
        "$(running "$app_pid" && echo yes || echo no)"
    check "the compositor's $key: back at the fixed size" "$fixed_size" "$(window_size)"
done

find_window
click_title_bar 17
await_exit "$app_pid"
[ "$status" = 0 ] || fail "the title bar's close button: exit status $status"
check "typed 4321 natively, the close button saves it" "43210000 0 0 0 0 0 0 0 0 0 0 0" \
    "$(slots "${copy}.dat")"
kill "$weston_pid"

# The compositor killed: Qt's Wayland plugin ends the process with _exit, and the session
# saves just before.
start_weston wayland-1
start_program
keys 7 7
await_keys_handled
kill -KILL "$weston_pid"
{ wait "$weston_pid"; } 2>/dev/null || true
await_exit "$app_pid"
check "weston killed with SIGKILL (exit status $status): the inputs are saved" \
    "770000 0 0 0 0 0 0 0 0 0 0 0" "$(slots "${copy}.dat")"

finish
