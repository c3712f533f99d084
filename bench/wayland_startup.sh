#!/usr/bin/env bash
# Start-up on Wayland: each program runs natively on a headless weston of its own session, and
# its own protocol log (WAYLAND_DEBUG, stamped with the wall clock's microseconds modulo 2^32) gives the span from
# the exec to its first frame: the first buffer committed to its window's surface, which is
# when a Wayland window appears (the counterpart of the X benchmark's map). One second after the
# start it reads the process's Rss. The programs run interleaved; prints medians and quartiles.
# Usage: wayland_startup.sh RUNS PROGRAM...   (make bench-wayland-startup)
set -euo pipefail

runs=$1
shift
work=$(mktemp -d)
weston_pid=
cleanup() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --no-config --backend=headless-backend.so --socket=bench --width=1024 --height=768 \
    --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bench" ] && break; sleep 0.1; done
export WAYLAND_DISPLAY=bench QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client

# One run of PROGRAM: prints the span to its first frame in tenths of ms, and its Rss in KiB.
run_once() {
    local dir log start pid surface frame rss
    dir=$(mktemp -d -p "$work")
    cp "$1" "$dir/"
    log=$dir/log
    start=$(($(date +%s%6N) % 4294967296))
    "$dir/$(basename "$1")" 2>"$log" &
    pid=$!
    sleep 1
    rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    surface=$(grep -o 'get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' "$log" |
        head -n 1 | grep -o 'wl_surface@[0-9]*')
    frame=$(grep -m 1 -- "-> $surface\\.attach(wl_buffer" "$log" |
        sed 's/^\[ *\([0-9]*\)\.\([0-9]*\)\].*/\1\2/')
    echo "$(((10#$frame - start + 4294967296) % 4294967296 / 100)) $rss"
}

declare -A times rss
for _ in $(seq "$runs"); do
    for program in "$@"; do
        read -r ms kib < <(run_once "$program")
        times[$program]+="$ms "
        rss[$program]+="$kib "
    done
done
# median [lower–upper quartile] of a list of numbers
quartiles() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {
    printf "%s [%s–%s]", v[int((NR+1)/2)], v[int((NR+3)/4)], v[int((3*NR+1)/4)] }'; }
printf '%-32s %-28s %s\n' program 'to first frame, 0.1 ms' 'Rss, KiB'
for program in "$@"; do
    printf '%-32s %-28s %s\n' "$program" "$(quartiles <<<"${times[$program]}")" \
        "$(quartiles <<<"${rss[$program]}")"
done
