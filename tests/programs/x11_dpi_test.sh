#!/usr/bin/env bash
# The desktop's dpi changed while the real program runs on a real X server: the window lays
# itself out again at each new dpi and keeps what was typed and where the focus was. The dpi
# comes as a desktop's settings daemon gives it (XSETTINGS' Xft/DPI), which Qt follows while the
# program runs; a change of Xft.dpi in the resource database alone reaches only programs started
# after it.
# Usage: x11_dpi_test.sh PROGRAM XSETTINGS-DPI. Skips (77) only when Xvfb cannot start.
set -euo pipefail

program=$1
xsettings=$2
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
use_xvfb
require xwininfo

mkfifo "$work/dpi"
"${emulator[@]}" "$xsettings" 120 <"$work/dpi" >"$work/xsettings.log" 2>&1 &
pids+=("$!")
exec 7>"$work/dpi"
wait_for 10 grep -qx ready "$work/xsettings.log" || fatal "no settings daemon: $(cat "$work/xsettings.log")"

# set_dpi DPI: the daemon announces the new dpi, and has done so when it says it.
set_dpi() {
    echo "$1" >&7
    wait_for 10 grep -qx "set $1" "$work/xsettings.log" || fatal "the daemon did not set $1"
}
window_size() {
    xwininfo -id "$wid" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}'
}
size_is() { [ "$(window_size)" = "$1" ]; }
# expect_size WHAT SIZE: the window comes to SIZE within 10 s.
expect_size() {
    if wait_for 10 size_is "$2"; then ok "$1"; else fail "$1: expected $2, got $(window_size)"; fi
}

start_program
# The window's sizes at 120, 144 and 96 dpi: 433x328 client pixels and a border of 4, scaled by
# the text height over 16 (16, 20 and 13 pixels).
expect_size "the window at 120 dpi, as the daemon said at the start" 441x336
keys 1 2 3 4
expect_field "1234,00" "typed into pribil"

set_dpi 144
expect_size "the window at 144 dpi, after the desktop's change" 551x420
expect_field "1234,00" "the text and the focus kept at 144 dpi"
set_dpi 96
expect_size "the window at 96 dpi" 358x273
keys Tab Tab Tab Tab Tab 2 4
expect_field "24,00" "typing goes on in np at 96 dpi"

running "$app_pid" || fail "the program ended"
finish
