#!/usr/bin/env bash
# The real program from start to end, as a copy in a folder of its own: what it loads, and that
# every ending of a run that leaves it any time saves the inputs: SIGTERM, SIGHUP and SIGINT,
# the window manager's close and Alt+F4, a session manager's save request followed by a kill, and
# a lost X server. Also the application title on the error report, at start-up and at shut-down.
# Usage: program_run_test.sh PROGRAM SESSION_MANAGER (tests/session_manager.cpp). The X part exits
# 77 (skipped) only when Xvfb cannot start.
set -euo pipefail

program=$1
session_manager=$2
# shellcheck source=x11_test_lib.sh
source "$(dirname "$0")/x11_test_lib.sh"

# write_slots FILE COUNT...: the counts as little-endian 64-bit slots.
write_slots() {
    local file=$1
    shift
    perl -e 'print pack("q<*", @ARGV)' "$@" >"$file"
}
expect_slots() { check "$3" "$2" "$(slots "$1")"; }  # expect_slots FILE EXPECTED WHAT

# A fresh copy of the program named $1 in its own folder; prints the copy's path.
fresh_copy() {
    local dir
    dir=$(mktemp -d -p "$work")
    cp "$program" "$dir/$1"
    echo "$dir/$1"
}

# wait_for_handlers PID PROGRAM: waits until the process runs PROGRAM and has its end-signal
# handlers in place (SIGTERM caught), so that a signal sent afterwards is the program's to handle.
# Until its exec, the forked shell still shows the script's own handlers.
wait_for_handlers() {
    local pid=$1 program caught
    program=$(realpath "$2")
    for _ in $(seq 100); do
        caught=0
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] &&
            caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        # SIGTERM is signal 15: bit 14 of the mask.
        if (((0x$caught >> 14) & 1)); then return 0; fi
        sleep 0.05
    done
    return 1
}

zeros="0 0 0 0 0 0 0 0 0 0 0 0"

# ---------------------------------------------------------------------------------------------
# Offscreen: loading, and the end signals with the loaded inputs.
export QT_QPA_PLATFORM=offscreen

offscreen_run() {  # offscreen_run PROGRAM SIGNAL: starts the program, sends the signal, checks 0
    local copy=$1 signal=$2 pid
    env --default-signal=INT "$copy" 2>/dev/null &
    pid=$!
    wait_for_handlers "$pid" "$copy" || fail "no signal handlers in $copy"
    kill "-$signal" "$pid"
    await_exit "$pid"
    [ "$status" = 0 ] || fail "SIG$signal: exit status $status"
}

copy=$(fresh_copy vomb)
offscreen_run "$copy" TERM
expect_slots "${copy}.dat" "$zeros" "no data file: SIGTERM creates the file with the eleven 0,00"

# 40 bytes: nothing is loaded, yet bytes 24 to 31 come back in slot 3.
copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 12345000 240000 0 72623859790382856 5
truncate -s 40 "${copy}.dat"
offscreen_run "$copy" HUP
expect_slots "${copy}.dat" "0 0 0 72623859790382856 0 0 0 0 0 0 0 0" \
    "40-byte file: SIGHUP saves the layout's zeros with slot 3 carried"

# A complete file: shown in normal form, so mb 1,2345 is saved back as 1,23.
copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 12345000 240000 12345 -1 200000 0 0 0 0 0 0 36000
offscreen_run "$copy" INT
expect_slots "${copy}.dat" "12345000 240000 12300 -1 200000 0 0 0 0 0 0 36000" \
    "complete file: loaded, normalised, and saved back on SIGINT"

# 100 bytes: loaded from the first 96, rewritten with exactly 96.
copy=$(fresh_copy vomb)
write_slots "${copy}.dat" 10000 0 0 0 0 0 0 0 0 0 0 0 7
truncate -s 100 "${copy}.dat"
offscreen_run "$copy" TERM
expect_slots "${copy}.dat" "10000 0 0 0 0 0 0 0 0 0 0 0" "100-byte file: rewritten with 96 bytes"

# ---------------------------------------------------------------------------------------------
# A real X server: typed inputs, window closes, the error report's caption, a lost server.
# The X part needs the offscreen part's verdict first: a skip must not hide a failure.
[ "$failures" -eq 0 ] || finish
use_xvfb_or_skip

# Starts a copy and waits for its window; the focus is then in pribil with its text selected.
start_program() {
    local copy=$1
    "$copy" 2>>"$work/program.log" &
    app_pid=$!
    pids+=("$app_pid")
    timeout 10 xdotool search --sync --onlyvisible --name 'Расчёт налогов ИП' >/dev/null ||
        fail "the window of $copy did not appear"
    wait_for_handlers "$app_pid" "$copy" || true
    sleep 0.3
}

for signal in TERM HUP INT; do
    copy=$(fresh_copy vomb)
    start_program "$copy"
    keys 4 3 2 1
    sleep 0.3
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
"$copy" 2>>"$work/program.log" &
app_pid=$!
pids+=("$app_pid")
if box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Taxes$' | head -n 1); then
    ok "start-up error reported in a box captioned $(xdotool getwindowname "$box")"
    if xdotool search --onlyvisible --name 'Расчёт налогов ИП' >/dev/null 2>&1; then
        fail "the window showed before the report was closed"
    fi
    xdotool windowfocus --sync "$box" key Return
    if timeout 10 xdotool search --sync --onlyvisible --name 'Расчёт налогов ИП' >/dev/null; then
        ok "the window shows once the report is closed"
    else
        fail "no window after the start-up report"
    fi
else
    fail "no report captioned Taxes at start-up"
fi
sleep 0.3
printf 'abc' | xclip -i -selection clipboard
keys ctrl+a ctrl+v
sleep 0.3
kill -TERM "$app_pid"
if box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Taxes$' | head -n 1); then
    ok "a text that is no amount is reported at shut-down"
    xdotool windowfocus --sync "$box" key Return
else
    fail "no report at shut-down"
fi
await_exit "$app_pid"
[ "$status" = 0 ] || fail "after the shut-down report: exit status $status"
if cmp -s "${copy}.dat" "$work/taxes.before"; then
    ok "the data file is byte for byte as it was"
else
    fail "the data file changed: $(slots "${copy}.dat")"
fi

# Under a window manager: its close command and Alt+F4 send the real close request.
start_openbox
copy=$(fresh_copy vomb)
start_program "$copy"
keys 5 5
sleep 0.3
wmctrl -c 'Расчёт налогов ИП'
await_exit "$app_pid"
[ "$status" = 0 ] || fail "window manager close: exit status $status"
expect_slots "${copy}.dat" "550000 0 0 0 0 0 0 0 0 0 0 0" "the window manager's close saves"

copy=$(fresh_copy vomb)
start_program "$copy"
keys 6 6
sleep 0.3
keys alt+F4
await_exit "$app_pid"
[ "$status" = 0 ] || fail "Alt+F4: exit status $status"
expect_slots "${copy}.dat" "660000 0 0 0 0 0 0 0 0 0 0 0" "Alt+F4 saves"

# A session manager's save request (XSMP SaveYourself, as before a logout) saves the inputs before
# it is answered, so a session that then kills the program loses nothing. With a text that is no
# amount there is no save and no box then (a box would hold up the logout); the answer still
# comes, and the report waits for the real end.
mkfifo "$work/sm.in"
"$session_manager" <"$work/sm.in" >"$work/sm.out" 2>>"$work/program.log" &
pids+=("$!")
exec 5>"$work/sm.in"
sm_seen=0
# Sets event to the session manager's next line, waited for up to 10 s; "none" when none came.
sm_event() {
    event=none
    for _ in $(seq 200); do
        line=$(sed -n "$((sm_seen + 1))p" "$work/sm.out")
        if [ -n "$line" ]; then
            sm_seen=$((sm_seen + 1))
            event=$line
            return
        fi
        sleep 0.05
    done
}
sm_event
export SESSION_MANAGER=${event#listening }

copy=$(fresh_copy vomb)
start_program "$copy"
sm_event
[[ $event == registered* ]] || fail "the program did not register with the session manager: $event"
keys 8 8
sleep 0.3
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
start_program "$copy"
sm_event
[[ $event == registered* ]] || fail "the second copy did not register: $event"
printf 'abc' | xclip -i -selection clipboard
keys ctrl+a ctrl+v
sleep 0.3
echo save >&5
sm_event
check "a text that is no amount: the save request is still answered" "done 1" "$event"
kill -0 "$app_pid" 2>/dev/null && ok "the program runs on" || fail "the program ended"
if xdotool search --onlyvisible --name '^vomb$' >/dev/null 2>&1; then
    fail "a box was shown at the save request"
fi
cmp -s "${copy}.dat" "$work/session.before" && ok "nothing saved at the save request" ||
    fail "the save request changed the data file: $(slots "${copy}.dat")"
kill -TERM "$app_pid"
if box=$(timeout 10 xdotool search --sync --onlyvisible --name '^vomb$' | head -n 1); then
    ok "the text is reported at the real end"
    xdotool windowfocus --sync "$box" key Return
else
    fail "no report at the real end"
fi
await_exit "$app_pid"
[ "$status" = 0 ] || fail "after the report at the end: exit status $status"
cmp -s "${copy}.dat" "$work/session.before" && ok "the data file is as it was" ||
    fail "the data file changed at the end: $(slots "${copy}.dat")"
unset SESSION_MANAGER
exec 5>&-

# A lost X server: Qt ends the process at once, and the exit hook still saves.
if start_xvfb lost; then
    export DISPLAY=$xvfb_display
    copy=$(fresh_copy vomb)
    start_program "$copy"
    keys 7 7
    sleep 0.3
    kill "$xvfb_pid"
    await_exit "$app_pid"
    expect_slots "${copy}.dat" "770000 0 0 0 0 0 0 0 0 0 0 0" "a lost X server (exit status $status) saves"
else
    fail "a second Xvfb could not start"
fi

finish
