#!/usr/bin/env bash
# Behaviours of Qt's Wayland plugin that the window works around, checked on a plain fixed-size
# Qt window (qt_wayland_probe.cpp) in weston: once a Qt upgrade ends one, its case fails and
# names the code to delete. Usage: qt_wayland_behaviour_test.sh PROBE. Skips (77) when Xvfb or
# weston cannot start.
set -euo pipefail

program=$1
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
use_xvfb
use_wayland

# start_probe NAME: the probe on a weston of its own; its exit hook would create $work/NAME.hook.
start_probe() {
    start_weston "$1"
    hook=$work/$1.hook
    log=$work/$1.stderr
    "${emulator[@]}" "$program" "$hook" 2>"$log" &
    app_pid=$!
    pids+=("$app_pid")
    await_wayland_frame "$app_pid"
}

# The title bar Qt draws offers maximise to a window that asked for no maximise button.
start_probe title-bar
fixed_size=$(window_size)
find_window
mark=$(protocol_lines)
# The maximise button's centre is 40 pixels from the right edge.
xdotool mousemove $((origin_x + ${fixed_size%x*} - 40)) $((origin_y + 15)) click 1
if wait_for 10 since_mark 'set_maximized()'; then
    ok "Qt's title bar maximises a window without a maximise button"
else
    fail "Qt's title bar no longer maximises a window without a maximise button: the title-bar" \
        "request that KeepNormalState takes back (run/qt_wayland_maximise_of_fixed_size.cpp) may go"
fi
kill "$app_pid" "$weston_pid" 2>/dev/null || true

# Weston's own maximise: Qt answers the maximised configure with the window's fixed size, which
# weston takes as a protocol error once that size is drawn.
start_probe maximise
mark=$(protocol_lines)
maximised() { since_mark 'xdg_toplevel@[0-9]*\.configure([1-9]'; }
# The probe's answer: the acknowledgement that follows the maximised configure.
answered() {
    protocol_log | tail -n +$((mark + 1)) | sed -n '/xdg_toplevel@[0-9]*\.configure([1-9]/,$p' |
        grep -q 'ack_configure('
}
keys super+shift+m
if ! wait_for 10 maximised; then
    fail "weston's maximise key never reached the probe: no configure of a size"
elif ! wait_for 20 answered; then
    fail "the probe never acknowledged weston's maximised configure"
else
    configured=$(protocol_log | tail -n +$((mark + 1)) |
        grep -o 'xdg_toplevel@[0-9]*\.configure([0-9]*, [0-9]*' | tail -n 1 |
        sed 's/.*(\([0-9]*\), \([0-9]*\)/\1x\2/')
    if [ "$(window_size)" != "$configured" ]; then
        ok "Qt answers weston's maximised configure ($configured) with the fixed size" \
            "($(window_size))"
    else
        fail "Qt now takes the maximised size ($configured) for a fixed-size window: the size" \
            "limits sent to weston and the way back to the normal state" \
            "(run/qt_wayland_maximise_of_fixed_size.*) may go; wayland_run_test shows whether the" \
            "window keeps its size without them"
    fi
fi
kill "$app_pid" "$weston_pid" 2>/dev/null || true

# A lost compositor: the plugin warns and ends the process with _exit, so no exit hook runs.
start_probe lost
kill -KILL "$weston_pid"
await_exit "$app_pid"
grep -av '^\[' "$log" >"$work/warnings" || true
if [ ! -e "$hook" ] && [ -s "$work/warnings" ]; then
    ok "a lost compositor: Qt warns ($(head -n 1 "$work/warnings")) and ends the process without" \
        "its exit hooks (status $status)"
elif [ -e "$hook" ]; then
    fail "a lost compositor: Qt now runs the exit hooks, where the program saves anyway; the" \
        "save at Qt's warning (run/qt_wayland_exit_on_lost_connection.*) may go"
else
    fail "a lost compositor: Qt ended the process without a warning; the save at Qt's warning" \
        "(run/qt_wayland_exit_on_lost_connection.*) would not run"
fi
finish
