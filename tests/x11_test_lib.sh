# Sourced by the scripts that drive the real program under a real X server: a temporary folder
# and the processes to end when the script ends, the verdict helpers, Xvfb, openbox, keys, and
# reading the program's state back (a field through the clipboard, the data file's slots).

work=$(mktemp -d)
pids=()
failures=0
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
check() {  # check WHAT EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: expected '$2', got '$3'"; fi
}

# The verdict: exit 1, with the programs' error output, when anything failed.
finish() {
    if [ "$failures" -ne 0 ]; then
        cat "$work/program.log" 2>/dev/null || true
        exit 1
    fi
    exit 0
}

# start_xvfb NAME: an Xvfb on a free display (-displayfd picks it); sets xvfb_display and
# xvfb_pid, or fails. -noreset keeps the keyboard layout when the last client disconnects.
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/$1.display" >/dev/null \
        2>"$work/$1.log" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    for _ in $(seq 100); do
        [ -s "$work/$1.display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/$1.display" ] || return 1
    xvfb_display=":$(head -n 1 "$work/$1.display")"
}

# Points DISPLAY at a new Xvfb with the us layout, or exits 77 (skipped) when Xvfb cannot start.
use_xvfb_or_skip() {
    if ! start_xvfb main; then
        echo "SKIP: Xvfb could not start: $(tail -n 3 "$work/main.log" | tr '\n' ' ')"
        exit 77
    fi
    export DISPLAY=$xvfb_display
    unset QT_QPA_PLATFORM QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR
    setxkbmap -layout us
}

# A window manager on DISPLAY, ready once it answers wmctrl.
start_openbox() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 50); do
        wmctrl -m >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}

keys() { xdotool key --delay 30 "$@"; }

# The focused field's whole text, through the clipboard; waits a while for the expected text
# (of a multi-line text, its first line).
field_text() {
    local expected=$1 actual=""
    keys ctrl+a ctrl+c
    for _ in $(seq 30); do
        actual=$(xclip -o -selection clipboard 2>/dev/null || true)
        if [ "$actual" = "$expected" ] || [ "$(head -n 1 <<<"$actual")" = "$expected" ]; then
            break
        fi
        sleep 0.1
    done
    printf '%s' "$actual"
}
expect_field() { check "$2" "$1" "$(field_text "$1")"; }  # expect_field EXPECTED WHAT

# The twelve slots of a data file as counts, one line, or its size when it is not 96 bytes.
slots() {
    local size
    size=$(stat -c %s "$1" 2>/dev/null || echo none)
    if [ "$size" = 96 ]; then
        od -An -v -t d8 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
    else
        echo "size $size"
    fi
}

# await_exit PID: waits up to 10 s for the process to end and sets status to its exit status;
# a process still running then is a failure and is killed.
await_exit() {
    local pid=$1
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "process $pid did not end"
        kill -KILL "$pid"
    fi
    status=0
    wait "$pid" 2>/dev/null || status=$?
}
