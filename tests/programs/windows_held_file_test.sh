#!/usr/bin/env bash
# The Windows program under Wine on its own Xvfb while another program (file_holder.exe) holds
# vomb.dat open without letting others write, as backup, sync and scanning programs do:
#   - held at the start until the load has waited a second: the window shows the saved inputs,
#     and the close saves them back by a rename;
#   - held all through the start-up wait, let go once the window is up: the window starts at 0,00;
#     a close without typing leaves the file byte for byte, a close after typing saves the text;
#   - held when the close begins, let go 300 ms into the save's wait: the new inputs are in the
#     file, by a rename.
# Whether the program met the holder is read from Wine's trace of the program's CreateFileW calls
# on vomb.dat: more than one call in a load or a save is a retry.
# Usage: windows_held_file_test.sh VOMB_EXE FILE_HOLDER_EXE, with WINEPREFIX (a prepared prefix)
# in the environment.
set -euo pipefail

exe=$1
holder_exe=$2
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

use_xvfb
start_openbox
# A Wine session still running from before has its desktop on no display or another one.
wineserver -w

folder="$work/Мои документы/Налоги 2003"
mkdir -p "$folder"
cp "$exe" "$folder/vomb.exe"
cp "$holder_exe" "$work/file_holder.exe"
data="$folder/vomb.dat"
trace="$work/trace.log"

# Starts the program from its folder, its CreateFileW calls traced; sets app_pid.
start_vomb() {
    : >"$trace"
    (cd "$folder" && WINEDEBUG=trace+file exec wine ./vomb.exe 2>"$trace") &
    app_pid=$!
    pids+=("$app_pid")
}
# Waits until the program's window is up and active; sets wid.
await_window() {
    wid=$(wait_for 120 visible_window "^$title\$") || fatal "no window from vomb.exe"
    wait_for 20 activated "$wid" || fatal "the window $wid never became active"
}
launch() {
    start_vomb
    await_window
}
# renamed WHAT INODE: whether vomb.dat is another file than INODE, as after a rename.
renamed() {
    if [ "$(inode)" != "$2" ]; then ok "$1"; else fail "$1: rewritten in place"; fi
}
await_end() { await_exit "$app_pid" 30 "$1"; }

# The program's opens of vomb.dat for reading and writing so far: one per attempt of a load or a
# save.
attempts() { grep -ac 'CreateFileW L".*\\\\vomb\.dat" GENERIC_READ GENERIC_WRITE' "$trace" || true; }
# more_attempts_than N: whether the program has tried more than N times.
more_attempts_than() { [ "$(attempts)" -gt "$1" ]; }

# hold: file_holder.exe holds vomb.dat from now, sharing only reading, until release; returns
# once the file is held. The holder runs in the data file's folder, which it names as vomb.dat.
hold() {
    rm -f "$work/held" "$work/release"
    (cd "$folder" && exec wine "$work/file_holder.exe" vomb.dat r "$(winepath -w "$work/held")" \
        "$(winepath -w "$work/release")" >>"$work/program.log" 2>&1) &
    holder_pid=$!
    pids+=("$holder_pid")
    wait_for 60 test -e "$work/held" || fatal "file_holder.exe did not hold vomb.dat"
}
release() {
    touch "$work/release"
    await_exit "$holder_pid" 20 "the release"
    check "file_holder.exe let go" 0 "$status"
}

typical_slots=(10000000000 240000 20000 0 200000 500000000 18000000 6000000 200000000 280000 40000 36000)
typical="${typical_slots[*]}"
inode() { stat -c %i "$data"; }

# ---------------------------------------------------------------------------------------------
# Held at the start for a second of the load's wait.
write_slots "$data" "${typical_slots[@]}"
before=$(inode)
hold
start_vomb
# The load met the holder: a second attempt. A second later the holder lets go.
wait_for 60 more_attempts_than 1 || fatal "the start-up load never tried vomb.dat again"
sleep 1
release
await_window
expect_field "1000000,00" "held for a second at the start: the window shows the saved profit"
wmctrl -i -c "$wid"
await_end "the close after a held start"
check "the close saves the loaded inputs back" "$typical" "$(slots "$data")"
renamed "the loaded inputs saved back by a rename" "$before"

# ---------------------------------------------------------------------------------------------
# Held all through the start-up wait, let go once the window is up.
cp "$data" "$work/kept.dat"
for typed in "" 2000; do
    what=${typed:+"typing $typed"}
    what=${what:-"no typing"}
    before=$(inode)
    hold
    launch
    release
    # Not the 0,00 of the round before: the text read back is this window's, which takes keys.
    printf 'cleared' | xclip -selection clipboard
    expect_field "0,00" "held all through the start ($what): the window starts at 0,00"
    if [ -n "$typed" ]; then
        keys ctrl+a
        xdotool type --delay 40 "$typed"
        expect_field "$typed,00" "the profit typed"
    fi
    wmctrl -i -c "$wid"
    await_end "the close after a start held all through ($what)"
    if [ -z "$typed" ]; then
        if cmp -s "$work/kept.dat" "$data"; then
            ok "a close without typing leaves the file byte for byte"
        else
            fail "a close without typing changed the file: $(slots "$data")"
        fi
        check "the same file, not a copy" "$before" "$(inode)"
    else
        check "a close after typing saves what was typed" \
            "${typed}0000 0 0 0 0 0 0 0 0 0 0 0" "$(slots "$data")"
    fi
done

# ---------------------------------------------------------------------------------------------
# Held when the close begins, let go 300 ms into the save's wait.
write_slots "$data" "${typical_slots[@]}"
launch
# Read first: the field's text in the clipboard also tells that the window takes keys by now. Keys
# sent at once were seen lost under the trace (the first digit), as when Wine takes the focus in
# the middle of them.
expect_field "1000000,00" "a free file at the start: the saved profit"
keys ctrl+a
xdotool type --delay 40 3000
expect_field "3000,00" "the profit typed before a held close"
before=$(inode)
hold
loaded=$(attempts)
wmctrl -i -c "$wid"
wait_for 30 more_attempts_than $((loaded + 1)) || fatal "the save never tried vomb.dat again"
sleep 0.3
if running "$app_pid"; then
    ok "the save waits for the holder"
else
    fail "the program ended while the file was held"
fi
release
await_end "the close with a held file"
check "the save at the close keeps the typed profit" "30000000 ${typical#* }" "$(slots "$data")"
renamed "the typed profit saved by a rename" "$before"
check "no temporary file left" "" "$(find "$folder" -name '.vomb.dat.*')"

finish
