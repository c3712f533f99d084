#!/usr/bin/env bash
# Real key events from a real X server into the real program: typing, Delete, copy and paste,
# Enter, and the Calculate mnemonic under a Russian and under a Latin layout. Offscreen tests
# cannot show these: there Delete and Ctrl+C/V arrive without the texts X gives them.
# Usage: x11_keys_test.sh PROGRAM. Skips (77) only when Xvfb cannot start.
set -euo pipefail

program=$1
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
use_xvfb
start_program

# pribil has the focus; seven Tabs lead through BitBtn1, inr, inp, the tab row, np and mb to nds.
keys Tab Tab Tab Tab Tab Tab Tab
keys 1 8
expect_field "18,00" "tab into nds, type 1 8"

keys Home Delete
expect_field "8,00" "Delete at the start"

clipboard_put '25'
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
setxkbmap -layout us
keys Tab Tab
expect_field "784,00" "Alt+Р under the Russian layout calculates"

# The same physical key under the Latin layout: Alt+H.
keys shift+Tab shift+Tab 3 0 0 0
keys alt+h
keys Tab Tab
expect_field "1176,00" "Alt+H (the key of Р) under the Latin layout calculates"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
finish
