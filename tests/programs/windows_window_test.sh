#!/usr/bin/env bash
# The Windows program under Wine on its own Xvfb, from a folder whose name has Cyrillic letters
# and spaces: the typical case typed with real keys and the totals read back through the
# clipboard (Wine shares it with X), the Calculate mnemonic by its physical key, then every
# Windows ending in turn, each of which must leave vomb.dat beside the program with what was
# typed: the close button (the window manager's close), Alt+F4, a close message from outside
# (taskkill without /F) and the end of the session (wineboot --end-session: WM_QUERYENDSESSION,
# then WM_ENDSESSION). Last, a start-up error is reported in a box captioned after the program
# file's name. On the way, Ctrl+Shift+S saves the report as a PDF.
# Usage: windows_window_test.sh VOMB_EXE, with WINEPREFIX (a prepared prefix) in the environment.
set -euo pipefail

exe=$1
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
quietly() { "$@" >/dev/null 2>&1; }

use_xvfb
# A window manager with no key bindings of its own, so that Alt+F4 reaches the program.
printf '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/></openbox_config>\n' \
    >"$work/openbox.xml"
start_openbox --config-file "$work/openbox.xml"

# A Wine session still running from before (the prefix's set-up, a test just ended) has its
# desktop on no display or another one: the program's window must open on this Xvfb.
wineserver -w

folder="$work/Мои документы/Налоги 2003"
mkdir -p "$folder"
cp "$exe" "$folder/vomb.exe"
data="$folder/vomb.dat"

# Starts the program from its folder; sets wid and app_pid once its window is active.
launch() {
    (cd "$folder" && exec wine "./$1" >>"$work/program.log" 2>&1) &
    app_pid=$!
    pids+=("$app_pid")
    # The first Windows program to show a window in a fresh prefix waits for Wine's own first
    # set-up; seen taking over 30 s on a busy machine.
    wid=$(wait_for 120 visible_window "^${2:-$title}\$") ||
        fatal "no window captioned '${2:-$title}' after starting $1"
    wait_for 20 activated "$wid" || fatal "the window $wid never became active"
}

# await_end WHAT: waits up to 30 s for the program's process to end (Wine's end of a session
# takes a few seconds).
await_end() { await_exit "$app_pid" 30 "$1"; }

# ---------------------------------------------------------------------------------------------
# The typical case typed from the keyboard, as on Linux: pribil has the focus.
launch vomb.exe
type_typical_case

# The Calculate mnemonic by its physical key under a Latin layout (Alt+H, the key of Р), as on
# Linux; then the typical profit back, calculated with Enter.
keys ctrl+a 2 0 0 0 0 0 0 alt+h
keys Tab Tab
expect_field "705733,33" "Alt+H (the key of Р) under the Latin layout calculates"
keys shift+Tab shift+Tab ctrl+a 1 0 0 0 0 0 0 Return
keys Tab Tab
expect_field "339066,67" "the typical profit again"
keys shift+Tab shift+Tab

# The report as a PDF from Ctrl+Shift+S through the Windows save dialog, with the figures and
# captions a user typed and the fonts embedded, as on Linux.
keys ctrl+shift+s
window_named '^Экспорт в PDF$' >/dev/null || fatal "no save dialog"
pdf=$work/report.pdf
# The suggested name selected from its end: the Windows dialog's name field takes no Ctrl+A.
keys End shift+Home
xdotool type --delay 20 "$(winepath -w "$pdf" 2>/dev/null)"
keys Return
if wait_for 30 test -s "$pdf"; then
    text=$(pdftotext "$pdf" -)
    missing=()
    for item in "Расчёт налогов ИП" 1000000,00 24,00 240000,00 126666,67 633333,33 339066,67 \
        33,91 15730,34 2247,19 2022,47 Прибыль "Итого налогов" "Как получены результаты"; do
        grep -qF -- "$item" <<<"$text" || missing+=("$item")
    done
    check "the PDF of vomb.exe holds the captions and figures" "" "${missing[*]}"
    check "every font of that PDF embedded" "" "$(pdffonts "$pdf" | tail -n +3 | awk '$(NF-4) != "yes"')"
else
    fail "Ctrl+Shift+S wrote no PDF"
fi
wait_for 20 activated "$wid" || fail "the main window did not get the keyboard back after the save"

typical="10000000000 240000 20000 0 200000 500000000 18000000 6000000 200000000 280000 40000 36000"
wmctrl -i -c "$wid"
await_end "the close button"
check "the close button keeps the eleven inputs beside vomb.exe" "$typical" "$(slots "$data")"

# Each further ending: start, change the profit, end, and find the new profit saved.
rest=${typical#* }
ending() {  # ending WHAT PROFIT PROFIT_COUNT COMMAND...
    local what=$1 profit=$2 count=$3
    shift 3
    launch vomb.exe
    keys ctrl+a
    xdotool type --delay 40 "$profit"
    expect_field "$profit,00" "$what: the profit typed"
    "$@"
    await_end "$what"
    check "$what keeps the changed profit" "$count $rest" "$(slots "$data")"
}
ending "Alt+F4" 2000 20000000 keys alt+F4
ending "taskkill without /F" 3000 30000000 quietly wine taskkill /im vomb.exe
ending "the end of the session" 4000 40000000 quietly wine wineboot --end-session

# ---------------------------------------------------------------------------------------------
# A program file named TAXES.EXE with a profit tax out of range in its file: the first
# calculation fails before the window shows, in a box captioned after the file's name.
write_slots "$folder/TAXES.dat" 5000000000000000000 2000000 0 0 0 0 0 0 0 0 0 0
cp "$folder/vomb.exe" "$folder/TAXES.EXE"
launch TAXES.EXE Taxes
ok "start-up error reported in a box captioned Taxes"
keys Return
if wait_for 30 visible_window "^$title\$" >/dev/null; then
    ok "the window shows once the report is closed"
else
    fail "no window after the start-up report"
fi
wine taskkill /im TAXES.EXE >/dev/null 2>&1 || true
await_end "taskkill after the start-up report"

finish
