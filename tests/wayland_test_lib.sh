# Sourced after x11_test_lib.sh by the scripts that run the real program as a native Wayland
# client of weston, whose X11 backend shows its output on the Xvfb: weston, the program with its
# protocol log, and the window's size and place read back from that log.

# A private runtime folder for weston's socket, and Qt's Wayland platform for the program.
use_wayland() {
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=wayland
    # The protocol log shows what the program asked of the compositor (its window geometry).
    export WAYLAND_DEBUG=client
}

# start_weston NAME [OPTION...]: a weston on DISPLAY whose output is an X window of 1024x768
# (times its --scale); sets WAYLAND_DISPLAY and weston_pid once its socket is there, or skips.
start_weston() {
    local name=$1
    shift
    weston --no-config --backend=x11-backend.so --socket="$name" --width=1024 --height=768 \
        --idle-time=0 "$@" >"$work/$name.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$name" ] && break
        sleep 0.1
    done
    if [ ! -S "$XDG_RUNTIME_DIR/$name" ]; then
        echo "SKIP: weston could not start: $(tail -n 3 "$work/$name.log" | tr '\n' ' ')"
        exit 77
    fi
    export WAYLAND_DISPLAY=$name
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
# the program reports the pointer on its surface; sets origin_x and origin_y in screen pixels,
# which are the surface's coordinates times SCALE (default 1).
find_window() {
    local scale=${1:-1} surface x y seen line
    surface=$(grep -o 'get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' "$log" |
        head -n 1 | grep -o 'wl_surface@[0-9]*')
    xdotool mousemove 0 0
    sleep 0.3
    seen=$(grep -c "wl_pointer@[0-9]*\.enter(.*$surface," "$log" || true)
    for y in $(seq 60 120 $((760 * scale))); do
        for x in $(seq 40 120 $((1000 * scale))); do
            xdotool mousemove "$x" "$y"
            sleep 0.05
            line=$(grep "wl_pointer@[0-9]*\.enter(.*$surface," "$log" | tail -n +$((seen + 1)) |
                tail -n 1 || true)
            [ -n "$line" ] || continue
            # enter(serial, surface, x, y): the pointer in surface-local coordinates
            read -r sx sy < <(sed 's/.*, \([0-9.-]*\), \([0-9.-]*\))$/\1 \2/' <<<"$line")
            origin_x=$((x - ${sx%.*} * scale))
            origin_y=$((y - ${sy%.*} * scale))
            return 0
        done
    done
    fail "the pointer never entered the window"
    return 1
}

