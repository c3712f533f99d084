#!/usr/bin/env bash
# The real program from start to end, as a copy in a folder of its own: what it loads, and that
# every ending of a run that leaves it any time saves the inputs: SIGTERM, SIGHUP and SIGINT,
# the window manager's close and Alt+F4, a session manager's save request followed by a kill, and
# a lost X server. Also the application title on the error report, at start-up and at shut-down.
# Usage: program_run_test.sh PROGRAM SESSION_MANAGER (tests/programs/helpers/session_manager.cpp). The X part skips
# (77) only when Xvfb cannot start.
set -euo pipefail

program=$1
session_manager=$2
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

expect_slots() { check "$3" "$2" "$(slots "$1")"; }  # expect_slots FILE EXPECTED WHAT

# end_with_report CAPTION BEFORE: ends the running copy with SIGTERM while a field holds a text
# that is no amount; the report must show in a box captioned CAPTION, and once it is answered the
# program must end with status 0 and leave its data file byte for byte as the file BEFORE.
end_with_report() {
    local caption=$1 before=$2 box
    kill -TERM "$app_pid"
    if box=$(window_named "^$caption\$" "$app_pid"); then
        ok "a text that is no amount is reported at the end, in a box captioned $caption"
        xdotool windowfocus --sync "$box" key Return
    else
        fail "no report captioned $caption at the end"
    fi
    await_exit "$app_pid"
    [ "$status" = 0 ] || fail "after the report at the end: exit status $status"
    if cmp -s "${copy}.dat" "$before"; then
        ok "the data file is byte for byte as it was"
    else
        fail "the data file changed: $(slots "${copy}.dat")"
    fi
}

zeros="0 0 0 0 0 0 0 0 0 0 0 0"

# ---------------------------------------------------------------------------------------------
# Offscreen: loading, and the end signals with the loaded inputs.
export QT_QPA_PLATFORM=offscreen

offscreen_run() {  # offscreen_run SIGNAL: starts the copy, sends the signal, checks exit status 0
    local signal=$1 pid
    # A background job of a script starts with SIGINT ignored; the program must see it as a
    # terminal's Ctrl+C would leave it.
    env --default-signal=INT "${emulator[@]}" "$copy" 2>>"$work/program.log" &
    pid=$!
    pids+=("$pid")
    await_ready "$pid" "$copy"
    kill "-$signal" "$pid"
    await_exit "$pid"
    [ "$status" = 0 ] || fail "SIG$signal: exit status $status"
}

copy=$(fresh_copy vomb)
offscreen_run TERM
expect_slots "${copy}.dat" "$zeros" "no data file: SIGTERM creates the file with the eleven 0,00"

# 40 bytes: nothing is loaded, yet bytes 24 to 31 come back in slot 3.
copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 12345000 240000 0 72623859790382856 5
truncate -s 40 "${copy}.dat"
offscreen_run HUP
expect_slots "${copy}.dat" "0 0 0 72623859790382856 0 0 0 0 0 0 0 0" \
    "40-byte file: SIGHUP saves the layout's zeros with slot 3 carried"

# A complete file: shown in normal form, so mb 1,2345 is saved back as 1,23.
copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 12345000 240000 12345 -1 200000 0 0 0 0 0 0 36000
offscreen_run INT
expect_slots "${copy}.dat" "12345000 240000 12300 -1 200000 0 0 0 0 0 0 36000" \
    "complete file: loaded, normalised, and saved back on SIGINT"

# 100 bytes: loaded from the first 96, rewritten with exactly 96.
copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 10000 0 0 0 0 0 0 0 0 0 0 0 7
truncate -s 100 "${copy}.dat"
offscreen_run TERM
expect_slots "${copy}.dat" "10000 0 0 0 0 0 0 0 0 0 0 0" "100-byte file: rewritten with 96 bytes"

# ---------------------------------------------------------------------------------------------
# A real X server: typed inputs, window closes, the error report's caption, a lost server.
# A skip of the X part would not hide a failure of the offscreen part (skip gives that verdict).
use_xvfb

# Once its window has the focus, the focus is in pribil with its text selected. Reading the field
# back is also how the test knows the typed keys were handled before it ends the program.
for signal in TERM HUP INT; do
    start_program
    keys 4 3 2 1
    expect_field "4321,00" "typed 4321"
    kill "-$signal" "$app_pid"
    await_exit "$app_pid"
    [ "$status" = 0 ] || fail "SIG$signal with the window open: exit status $status"
    expect_slots "${copy}.dat" "43210000 0 0 0 0 0 0 0 0 0 0 0" "typed 4321, SIG$signal saves it"
done

# A program file named TAXES: an error in the first calculation (a profit tax out of range) is
# reported before the window shows, in a box captioned Taxes; then the window works. A text that
# is no amount at the end is reported in the same box, and the data file stays as it was.
copy=$(fresh_copy TAXES)
write_slots "${copy}.dat" 5000000000000000000 2000000 0 0 0 0 0 0 0 0 0 0
cp "${copy}.dat" "$work/taxes.before"
start_copy "$copy"
if box=$(window_named '^Taxes$' "$app_pid"); then
    ok "start-up error reported in a box captioned $(xdotool getwindowname "$box")"
    # The window is shown only after FormCreate, which waits for the report to be closed.
    if visible_window "$title" "$app_pid" >/dev/null; then
        fail "the window showed before the report was closed"
    fi
    xdotool windowfocus --sync "$box" key Return
    if wid=$(window_named "$title" "$app_pid") && wait_for 20 has_focus "$wid"; then
        ok "the window shows once the report is closed"
    else
        fail "no window after the start-up report"
    fi
else
    fail "no report captioned Taxes at start-up"
fi
clipboard_put 'abc'
keys ctrl+a ctrl+v
expect_field "abc,00" "a pasted text that is no amount stays in the field"
end_with_report Taxes "$work/taxes.before"

# Under a window manager: its close command and Alt+F4 send the real close request.
start_openbox
start_program
keys 5 5
expect_field "55,00" "typed 55 under openbox"
wmctrl -i -c "$wid"
await_exit "$app_pid"
[ "$status" = 0 ] || fail "window manager close: exit status $status"
expect_slots "${copy}.dat" "550000 0 0 0 0 0 0 0 0 0 0 0" "the window manager's close saves"

start_program
keys 6 6
expect_field "66,00" "typed 66 under openbox"
keys alt+F4
await_exit "$app_pid"
[ "$status" = 0 ] || fail "Alt+F4: exit status $status"
expect_slots "${copy}.dat" "660000 0 0 0 0 0 0 0 0 0 0 0" "Alt+F4 saves"

# A session manager's save request (XSMP SaveYourself, as before a logout) saves the inputs before
# it is answered, so a session that then kills the program loses nothing. With a text that is no
# amount there is no save and no box then (a box would hold up the logout); the answer still
# comes, and the report waits for the real end.
mkfifo "$work/sm.in"
"${emulator[@]}" "$session_manager" <"$work/sm.in" >"$work/sm.out" 2>>"$work/program.log" &
pids+=("$!")
exec 5>"$work/sm.in"
sm_seen=0
# Sets event to the session manager's next line, waited for up to 20 s; "none" when none came.
sm_event() {
    event=none
    if wait_for 20 sm_line; then
        sm_seen=$((sm_seen + 1))
        event=$line
    fi
}
sm_line() {
    line=$(sed -n "$((sm_seen + 1))p" "$work/sm.out")
    [ -n "$line" ]
}
sm_event
export SESSION_MANAGER=${event#listening }

start_program
sm_event
[[ $event == registered* ]] || fail "the program did not register with the session manager: $event"
keys 8 8
expect_field "88,00" "typed 88 in a session"
echo save >&5
sm_event
check "the save request is answered" "done 1" "$event"
kill -KILL "$app_pid"
await_exit "$app_pid"
expect_slots "${copy}.dat" "880000 0 0 0 0 0 0 0 0 0 0 0" "a save request, then SIGKILL: saved"
sm_event
check "the session manager sees the program go" closed "$event"

copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 10000 0 0 5 0 0 0 0 0 0 0 0
cp "${copy}.dat" "$work/session.before"
start_copy "$copy"
await_ready "$app_pid" "$copy"
sm_event
[[ $event == registered* ]] || fail "the second copy did not register: $event"
clipboard_put 'abc'
keys ctrl+a ctrl+v
expect_field "abc,00" "a pasted text that is no amount, in a session"
echo save >&5
sm_event
check "a text that is no amount: the save request is still answered" "done 1" "$event"
if running "$app_pid"; then ok "the program runs on"; else fail "the program ended"; fi
# A box would have been shown before the answer.
if visible_window '^vomb$' "$app_pid" >/dev/null; then
    fail "a box was shown at the save request"
fi
if cmp -s "${copy}.dat" "$work/session.before"; then
    ok "nothing saved at the save request"
else
    fail "the save request changed the data file: $(slots "${copy}.dat")"
fi
end_with_report vomb "$work/session.before"
unset SESSION_MANAGER
exec 5>&-

# A lost X server: Qt ends the process at once, and the exit hook still saves.
if start_xvfb lost; then
    export DISPLAY=$xvfb_display
    start_program
    keys 7 7
    expect_field "77,00" "typed 77 on the second server"
    kill "$xvfb_pid"
    await_exit "$app_pid"
    expect_slots "${copy}.dat" "770000 0 0 0 0 0 0 0 0 0 0 0" "a lost X server (exit status $status) saves"
else
    fail "a second Xvfb could not start"
fi

finish
