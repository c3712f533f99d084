#!/usr/bin/env bash
# Real key events from a real X server into the real program: typing, Delete, copy and paste,
# Enter, and the Calculate mnemonic under a Russian and under a Latin layout. Offscreen tests
# cannot show these: there Delete and Ctrl+C/V arrive without the texts X gives them.
# Usage: x11_keys_test.sh PROGRAM. Exits 77 (skipped) only when Xvfb cannot start.
set -euo pipefail

program=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display number; -noreset keeps the keyboard layout we set below
# when the last client disconnects.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "SKIP: Xvfb could not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
    exit 77
fi
export DISPLAY=":$(head -n 1 "$work/display")"
unset QT_QPA_PLATFORM QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING
setxkbmap -layout us

# A copy of the program, so that whatever it writes next to itself stays in this test's folder.
cp "$program" "$work/vomb"
"$work/vomb" 2>"$work/vomb.log" &
app_pid=$!
if ! timeout 10 xdotool search --sync --onlyvisible --name 'Расчёт налогов ИП' >/dev/null; then
    echo "FAIL: the window did not appear"; cat "$work/vomb.log"; exit 1
fi
sleep 0.5

failures=0
keys() { xdotool key --delay 30 "$@"; }
# Copies the focused field's whole text and checks it, waiting for the program to catch up.
expect_field() {
    local expected=$1 what=$2 actual=""
    keys ctrl+a ctrl+c
    for _ in $(seq 30); do
        actual=$(xclip -o -selection clipboard 2>/dev/null || true)
        [ "$actual" = "$expected" ] && break
        sleep 0.1
    done
    if [ "$actual" = "$expected" ]; then
        echo "ok: $what: $actual"
    else
        echo "FAIL: $what: expected '$expected', got '$actual'"
        failures=$((failures + 1))
    fi
}

# pribil has the focus; seven Tabs lead through BitBtn1, inr, inp, the tab row, np and mb to nds.
keys Tab Tab Tab Tab Tab Tab Tab
keys 1 8
expect_field "18,00" "tab into nds, type 1 8"

keys Home Delete
expect_field "8,00" "Delete at the start"

printf '25' | xclip -i -selection clipboard
keys ctrl+a ctrl+v
expect_field "25,00" "Ctrl+V over the whole text"

keys minus a space
expect_field "25,00" "minus, letter and space are dropped"

# Back to np (two Shift+Tabs) for 24 %, then on to pribil (five more) for 1000 and Enter.
keys shift+Tab shift+Tab 2 4
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab 1 0 0 0 Return
keys Tab Tab
expect_field "392,00" "Enter in pribil calculates inr"

# Alt+Р under the Russian layout: Qt's own mnemonic.
keys shift+Tab shift+Tab 2 0 0 0
setxkbmap -layout ru
keys alt+Cyrillic_er
sleep 0.3
setxkbmap -layout us
keys Tab Tab
expect_field "784,00" "Alt+Р under the Russian layout calculates"

# The same physical key under the Latin layout: Alt+H.
keys shift+Tab shift+Tab 3 0 0 0
keys alt+h
sleep 0.3
keys Tab Tab
expect_field "1176,00" "Alt+H (the key of Р) under the Latin layout calculates"

if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL: the program ended"; cat "$work/vomb.log"; exit 1
fi
[ "$failures" -eq 0 ]
