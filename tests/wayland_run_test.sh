#!/usr/bin/env bash
# The real program as a native Wayland client of weston (its X11 backend on an Xvfb, so that
# xdotool can type and click): typing reaches the field; the title bar's maximise button and
# the compositor's maximise and full-screen keys leave the window running at its fixed size;
# the title bar's close button saves; a compositor killed with SIGKILL still leaves the inputs
# saved. Usage: wayland_run_test.sh PROGRAM. Exits 77 (skipped) when Xvfb or weston cannot start.
set -euo pipefail

program=$1
# shellcheck source=x11_test_lib.sh
source "$(dirname "$0")/x11_test_lib.sh"

command -v weston >/dev/null || { echo "SKIP: no weston"; exit 77; }
use_xvfb_or_skip
# With no X window manager the keys go to the window under the pointer: weston's output, which
# fills the screen.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=wayland
# The protocol log shows what the program asked of the compositor (its window geometry).
export WAYLAND_DEBUG=client

# start_weston NAME: a weston on DISPLAY whose output is an X window; sets WAYLAND_DISPLAY and
# weston_pid once its socket is there, or skips.
start_weston() {
    weston --no-config --backend=x11-backend.so --socket="$1" --width=1024 --height=768 \
        --idle-time=0 >"$work/$1.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$1" ] && break
        sleep 0.1
    done
    if [ ! -S "$XDG_RUNTIME_DIR/$1" ]; then
        echo "SKIP: weston could not start: $(tail -n 3 "$work/$1.log" | tr '\n' ' ')"
        exit 77
    fi
    export WAYLAND_DISPLAY=$1
}

# Starts a copy of the program and waits for its first configured frame; sets app_pid and log.
start_program() {
    local copy=$1
    log=$copy.wayland.log
    "$copy" 2>"$log" &
    app_pid=$!
    pids+=("$app_pid")
    for _ in $(seq 100); do
        grep -q 'ack_configure' "$log" && break
        sleep 0.1
    done
    grep -q 'ack_configure' "$log" || fail "the window of $copy was not configured"
    sleep 0.5
}

# The last window geometry the program gave the compositor, as WIDTHxHEIGHT.
window_size() {
    grep -o 'set_window_geometry(0, 0, [0-9]*, [0-9]*)' "$log" | tail -n 1 |
        sed 's/.*(0, 0, \([0-9]*\), \([0-9]*\))/\1x\2/'
}

# Finds the window on the output by moving the pointer over a grid finer than the window until
# the program reports the pointer on its surface; sets origin_x and origin_y (output pixels).
find_window() {
    local surface x y seen line
    surface=$(grep -o 'get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' "$log" |
        head -n 1 | grep -o 'wl_surface@[0-9]*')
    xdotool mousemove 0 0
    sleep 0.3
    seen=$(grep -c "wl_pointer@[0-9]*\.enter(.*$surface," "$log" || true)
    for y in $(seq 60 120 760); do
        for x in $(seq 40 120 1000); do
            xdotool mousemove "$x" "$y"
            sleep 0.05
            line=$(grep "wl_pointer@[0-9]*\.enter(.*$surface," "$log" | tail -n +$((seen + 1)) |
                tail -n 1 || true)
            [ -n "$line" ] || continue
            # enter(serial, surface, x, y): the pointer in surface-local coordinates
            read -r sx sy < <(sed 's/.*, \([0-9.-]*\), \([0-9.-]*\))$/\1 \2/' <<<"$line")
            origin_x=$((x - ${sx%.*}))
            origin_y=$((y - ${sy%.*}))
            return 0
        done
    done
    fail "the pointer never entered the window"
    return 1
}

# Clicks at a point of the title bar Qt draws, counted from the window's right edge.
click_title_bar() {  # click_title_bar PIXELS_FROM_RIGHT
    local width=${fixed_size%x*}
    xdotool mousemove $((origin_x + width - $1)) $((origin_y + 15)) click 1
}

copy=$(mktemp -d -p "$work")/vomb
cp "$program" "$copy"

start_weston wayland-0
start_program "$copy"
fixed_size=$(window_size)
keys 4 3 2 1
sleep 0.3

find_window
# Qt's title bar: the close button's centre is 17 pixels from the right edge, maximise 40.
click_title_bar 40
sleep 1
check "the title bar's maximise button: still running" yes \
    "$(kill -0 "$app_pid" 2>/dev/null && echo yes || echo no)"
check "the title bar's maximise button: fixed size" "$fixed_size" "$(window_size)"
check "the title bar's maximise button asks to maximise" yes \
    "$(grep -q 'set_maximized()' "$log" && echo yes || echo no)"
check "the title bar's maximise button: the compositor never configures a size" 0 \
    "$(grep -c 'xdg_toplevel@[0-9]*\.configure([1-9]' "$log" || true)"

for key in super+shift+m super+shift+f super+shift+m; do
    keys "$key"
    sleep 1
    check "the compositor's $key: still running" yes \
        "$(kill -0 "$app_pid" 2>/dev/null && echo yes || echo no)"
    check "the compositor's $key: back at the fixed size" "$fixed_size" "$(window_size)"
done

find_window
click_title_bar 17
await_exit "$app_pid"
[ "$status" = 0 ] || fail "the title bar's close button: exit status $status"
check "typed 4321 natively, the close button saves it" "43210000 0 0 0 0 0 0 0 0 0 0 0" \
    "$(slots "${copy}.dat")"
grep -v '^\[' "$log" >>"$work/program.log" || true
kill "$weston_pid"

# The compositor killed: Qt's Wayland plugin ends the process with _exit, and the session
# saves just before.
copy=$(mktemp -d -p "$work")/vomb
cp "$program" "$copy"
start_weston wayland-1
start_program "$copy"
keys 7 7
sleep 0.3
kill -KILL "$weston_pid"
{ wait "$weston_pid"; } 2>/dev/null || true
await_exit "$app_pid"
check "weston killed with SIGKILL (exit status $status): the inputs are saved" \
    "770000 0 0 0 0 0 0 0 0 0 0 0" "$(slots "${copy}.dat")"
grep -v '^\[' "$log" >>"$work/program.log" || true

finish
