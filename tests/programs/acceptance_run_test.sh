#!/usr/bin/env bash
# The installed program as a user meets it: started from its menu entry under a window manager,
# the typical tax case typed with real keys, the window's fixed size, minimise and restore, the
# mnemonics under two-layout keyboards, a pasted text that is no amount, and the inputs kept from
# one run to the next through the window manager's close and Alt+F4.
# Usage: acceptance_run_test.sh CMAKE BUILD_DIR XKB_GROUP (the helper that locks a layout group).
# Skips (77) only when Xvfb cannot start.
set -euo pipefail

cmake=$1
build=$2
xkb_group=$3
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

# A prefix with a space in it, as a home folder may have: the entry's Exec line must quote it.
prefix="$work/my home/.local"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/org.example.vomb.desktop"
data="$prefix/bin/vomb.dat"
caption=$(sed -n 's/^Name=//p' "$entry")
title="^${caption}\$"

use_xvfb
start_openbox
require gio

# Starts the program the way a desktop does, from the menu entry's Exec line (gio launch parses
# it, quoting included), and waits until it is ready; sets wid and app_pid.
launch() {
    gio launch "$entry" 2>>"$work/program.log"
    if ! wid=$(window_named "$title"); then
        fatal "no window captioned '$caption' after starting the menu entry; windows so" \
            "captioned now: $(windows_of --name "$title")"
    fi
    app_pid=$(xdotool getwindowpid "$wid")
    pids+=("$app_pid")
    # Openbox activates the new window; the focus is then in pribil with its text selected.
    await_ready "$app_pid"
    wait_for 20 is_active "$wid" || fail "openbox did not activate the window"
}

# Which page shows, seen from pribil: Tab goes through BitBtn1, inr, inp and the tab row to the
# page's first field; its first line tells the page. Shift+Tab comes back to pribil.
page_probe() {
    local expected=$1 actual
    keys Tab Tab Tab Tab Tab
    actual=$(field_text "$expected" | head -n 1)
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    printf '%s' "$actual"
}
page1="24,00" page2="1800,00" page3="vomb 1.0"

# ---------------------------------------------------------------------------------------------
# First run: the typical case typed from the keyboard.
launch
check "the menu entry starts the installed program; its window has the entry's Name" \
    "$caption" "$(xdotool getwindowname "$wid")"
icon_sizes=$(xprop -id "$wid" -notype _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
check "the window carries its icon at 16, 32, 48 and 64 pixels" \
    "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) " "$icon_sizes"

type_typical_case

# ---------------------------------------------------------------------------------------------
# The window keeps its size; it can be minimised and restored.
geometry() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
# Openbox handles the requests about a window in order: once it has set and cleared the
# always-on-top state asked for after a request, it has acted on that request.
above() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above; }
wm_sync() {
    wmctrl -i -r "$wid" -b add,above
    wait_for 10 above || fail "openbox did not answer a request"
    wmctrl -i -r "$wid" -b remove,above
    wait_for 10 not_above || fail "openbox did not answer a request"
}
size=$(geometry)
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
wm_sync
check "maximising is refused" "$size" "$(geometry)"
xdotool windowsize "$wid" 800 600
wm_sync
check "resizing is refused" "$size" "$(geometry)"

xdotool windowminimize --sync "$wid"
map_state() { xwininfo -id "$wid" | sed -n 's/.*Map State: //p'; }
check "minimised: the window is iconic" "IsUnMapped" "$(map_state)"
wmctrl -i -a "$wid"
restored() { [ "$(map_state)" = IsViewable ] && is_active "$wid"; }
wait_for 10 restored || true
check "restored: the window shows again and is active" "IsViewable $wid" \
    "$(map_state) $(xdotool getactivewindow)"
expect_field "1000000,00" "after the restore the keyboard reaches pribil again"

# ---------------------------------------------------------------------------------------------
# Mnemonics with two layouts, with the first group active and with the second one locked as a
# layout switch key leaves it. xdotool then finds each key's symbol in the active group, so
# alt+Cyrillic_ef is the physical A key with Ф on it, and alt+g the physical G key.
mnemonic_case() {  # LAYOUTS GROUP KEY EXPECTED-PAGE-TEXT WHAT
    setxkbmap -layout "$1"
    "$xkb_group" "$2"
    keys "$3"
    check "$5" "$4" "$(page_probe "$4")"
}
# Each case leaves another page than the one before it showing.
mnemonic_case ru,us 0 alt+Cyrillic_ef "$page2" "ru,us, ru group: Alt+Ф shows page 2"
mnemonic_case ru,us 1 alt+g "$page3" "ru,us, switched to us: Alt+G (the key of П) shows page 3"
mnemonic_case us,ru 0 alt+y "$page1" "us,ru, us group: Alt+Y (the key of Н) shows page 1"
mnemonic_case us,ru 1 alt+Cyrillic_pe "$page3" "us,ru, switched to ru: Alt+П shows page 3"
mnemonic_case us,ru 1 alt+Cyrillic_en "$page1" "us,ru, switched to ru: Alt+Н shows page 1"

calculate_case() {  # LAYOUTS GROUP KEY PRIBIL-DIGITS EXPECTED-INR WHAT
    setxkbmap -layout "$1"
    "$xkb_group" "$2"
    local -a digits
    read -ra digits <<<"$4"
    keys ctrl+a "${digits[@]}"
    keys "$3"
    keys Tab Tab
    check "$6" "$5" "$(field_text "$5")"
    keys shift+Tab shift+Tab
}
calculate_case ru,us 1 alt+h "2 0 0 0 0 0 0" "705733,33" \
    "ru,us, switched to us: Alt+H (the key of Р) calculates"
calculate_case us,ru 1 alt+Cyrillic_er "1 0 0 0 0 0 0" "339066,67" \
    "us,ru, switched to ru: Alt+Р calculates"
setxkbmap -layout us

# ---------------------------------------------------------------------------------------------
# A figure pasted with thousands separators is no amount: Enter shows the error report,
# captioned with the installed program's title, over the window; the results stay.
clipboard_put '1 000 000'
keys ctrl+a ctrl+v Return
# xdotool's name search ignores case; the caption itself must be exact.
if box=$(window_named '^vomb$' "$app_pid"); then
    check "a pasted '1 000 000' and Enter: an error report captioned with the program's title" \
        "vomb" "$(xdotool getwindowname "$box")"
    transient=$(xprop -id "$box" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
    check "the report belongs to the window" "$wid" "$((transient))"
    keys Return
    wait_for 10 is_active "$wid" || true
    check "closing the report makes the window active again" "$wid" "$(xdotool getactivewindow)"
    keys Tab Tab
    expect_field "339066,67" "the results stand as before the failed calculation"
    keys shift+Tab shift+Tab
else
    fail "no error report captioned 'vomb' for a pasted '1 000 000'"
fi
keys ctrl+a 1 0 0 0 0 0 0

# ---------------------------------------------------------------------------------------------
# The inputs are kept beside the installed program from one run to the next.
typical="10000000000 240000 20000 0 200000 500000000 18000000 6000000 200000000 280000 40000 36000"
wmctrl -i -c "$wid"
await_exit "$app_pid"
check "the window manager's close keeps the eleven inputs" "$typical" "$(slots "$data")"

launch
keys Tab Tab
expect_field "339066,67" "the next start shows the kept inputs calculated"
keys shift+Tab shift+Tab 2 5 0 0 0 0 0
keys alt+F4
await_exit "$app_pid"
check "Alt+F4 keeps the changed profit" "25000000000 ${typical#* }" "$(slots "$data")"

finish
