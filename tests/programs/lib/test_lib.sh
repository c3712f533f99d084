# shellcheck shell=bash
# Sourced by every script that drives the real program: the verdict, the one way to skip, the
# one way to start a fresh copy of the program and wait until it is ready, and the helpers of the
# display systems it runs on (Xvfb and openbox; weston on an Xvfb).
#
# The verdict is always given. A script ends with `finish`, which fails when any check failed;
# a script that ends any other way (an unexpected error under set -e, a plain exit, the end of
# the file) fails too, so a test cannot pass by not getting to its checks.

# ---------------------------------------------------------------------------------------------
# The verdict

work=$(mktemp -d)
pids=()        # processes to end when the script ends
exit_hooks=()  # commands to run first, such as a harder end for a process that ignores SIGTERM
mounts=()      # file systems the script mounted, for unmount_all
failures=0
verdict=""

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A failure after which the script cannot go on: the verdict at once.
fatal() {
    fail "$@"
    finish
}
ok() { echo "ok: $*"; }
check() {  # check WHAT EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: expected '$2', got '$3'"; fi
}
present() { if [ -e "$2" ]; then ok "$1"; else fail "$1: no $2"; fi; }  # present WHAT PATH
absent() { if [ ! -e "$2" ]; then ok "$1"; else fail "$1: $2 is there"; fi; }  # absent WHAT PATH

# The verdict: exit 1, with the programs' error output, when anything failed.
finish() {
    if [ "$failures" -ne 0 ]; then
        show_program_output
        verdict=failed
        exit 1
    fi
    verdict=passed
    exit 0
}
show_program_output() {
    local file
    # A window manager that has ended leaves a window it was asked to map unmapped for good.
    if [ -n "${openbox_pid:-}" ] && ! kill -0 "$openbox_pid" 2>/dev/null; then
        echo "openbox (process $openbox_pid) has ended"
    fi
    for file in "$work/program.log" "$work"/*/*.stderr "$work/openbox.log"; do
        # Without the protocol log of a Wayland run: only what the program itself said.
        [ ! -f "$file" ] || grep -av '^\[' "$file" || true
    done
}

# The one way to skip (exit 77): for a tool or display server that is missing. A skip never hides
# a failure already found, and under CI=true, where everything must be there, a skip is a failure.
skip() {
    if [ "$failures" -ne 0 ]; then finish; fi
    if [ "${CI:-}" = true ]; then
        fatal "skipped under CI=true: $*"
    fi
    echo "SKIP: $*"
    verdict=skipped
    exit 77
}
require() {  # require COMMAND...: skips unless every command is there
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null || skip "$command is not installed (scripts/setup installs it)"
    done
}

end_of_script() {
    local status=$? hook pid survivors
    # A subshell, such as a program's process ended before its exec, leaves all to the script.
    [ "$BASHPID" = "$$" ] || exit "$status"
    trap - EXIT
    if [ -z "$verdict" ]; then
        echo "FAIL: the script ended without a verdict (exit status $status, $failures failed)"
        show_program_output
        [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || status=1
    elif [ "$failures" -ne 0 ] && [ "$status" -eq 0 ]; then
        status=1
    fi
    for hook in "${exit_hooks[@]}"; do eval "$hook" || true; done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # A child that does not end on SIGTERM (a program with a report box open) is killed.
    if ! wait_for 5 children_ended; then
        read -ra survivors <<<"$(jobs -pr)"
        kill -KILL "${survivors[@]}" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}

# unmount_all: what the script mounted (mounts), the last first; lazily where a plain unmount
# fails, so that the script can end.
unmount_all() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
    done
}
children_ended() { [ -z "$(jobs -pr)" ]; }
trap end_of_script EXIT
trap 'exit 1' INT TERM HUP

# ---------------------------------------------------------------------------------------------
# Waiting for states

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; fails after SECONDS.
# A failing run of COMMAND (a helper tool's error included) only means "not yet".
wait_for() {
    local deadline=$(($(now_us) + $1 * 1000000))
    shift
    until "$@"; do
        [ "$(now_us)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
now_us() { echo "${EPOCHREALTIME/./}"; }

running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

# await_exit PID [SECONDS [AFTER]]: waits up to SECONDS (20) for the process to end and sets
# status to its exit status; a process still running then is a failure (after AFTER, when given)
# and is killed.
await_exit() {
    local pid=$1
    if ! wait_for "${2:-20}" ended "$pid"; then
        fail "process $pid did not end${3:+ after $3}"
        kill -KILL "$pid"
    fi
    status=0
    wait "$pid" 2>/dev/null || status=$?
}

# catches_term PID [PROGRAM]: whether the process runs PROGRAM (when given) and has its
# end-signal handlers in place (SIGTERM, signal 15, is bit 14 of the caught mask), so that a signal
# sent now is the program's to handle. Until its exec, a process forked by this script still has
# the script's own handlers.
catches_term() {
    local caught
    [ -z "${2:-}" ] || runs_program "$1" "$2" || return 1
    if [ ${#emulator[@]} -gt 0 ]; then
        emulated_catches_term "$1"
        return
    fi
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$caught" ] && (((0x$caught >> 14) & 1))
}
# runs_program PID PROGRAM: natively the process's file is PROGRAM; under the emulator it is the
# emulator's, and PROGRAM one of its arguments.
runs_program() {
    if [ ${#emulator[@]} -eq 0 ]; then
        [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(realpath "$2")" ]
        return
    fi
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(realpath "$(command -v "${emulator[0]}")")" ] &&
        tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | tail -n +2 | grep -qxF "$2"
}
# qemu-user catches every signal itself from its start, so the caught mask tells nothing there.
# The program makes the pipe its end-signal handler writes to (both ends its own, close-on-exec,
# so not inherited) on its main thread just before it sets the handlers, with no wait between.
# Once that pipe is seen, a wait of the main thread in ppoll (an event loop, an X round trip)
# seen after it began after the handlers were set. Checked in that order: the pipe, then the wait.
emulated_catches_term() {
    local fd target flags made=()
    for fd in "/proc/$1/fd/"*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        [[ $target == pipe:* ]] || continue
        flags=$(awk '/^flags:/ {print $2}' "/proc/$1/fdinfo/${fd##*/}" 2>/dev/null) || continue
        if ((0$flags & 02000000)); then made+=("$target"); fi
    done
    [ ${#made[@]} -gt 1 ] && [ -n "$(printf '%s\n' "${made[@]}" | sort | uniq -d)" ] &&
        [ "$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null)" = "$(ppoll_number)" ]
}
# The number of this processor's ppoll, which the emulator calls for the program's every wait.
ppoll_number() {
    case $(uname -m) in
        x86_64) echo 271 ;;
        aarch64) echo 73 ;;
        *) echo "no ppoll number known for $(uname -m)" >&2; return 1 ;;
    esac
}

# write_slots FILE COUNT...: the counts as little-endian 64-bit slots.
write_slots() {
    local file=$1
    shift
    perl -e 'print pack("q<*", @ARGV)' "$@" >"$file"
}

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

# ---------------------------------------------------------------------------------------------
# The program

# A cross build's programs (the program, vomb-calc and the helpers of helpers/) run under the
# emulator that CMake names in VOMB_EMULATOR (qemu-aarch64 for 64-bit ARM): each is started as
# "${emulator[@]}" PROGRAM. Natively VOMB_EMULATOR is unset and the array empty.
read -ra emulator <<<"${VOMB_EMULATOR:-}"

# fresh_copy NAME: a copy of $program named NAME in a folder of its own, so that the data file it
# keeps beside itself is this run's alone; prints the copy's path.
fresh_copy() {
    local dir
    dir=$(mktemp -d -p "$work")
    # shellcheck disable=SC2154  # $program is the sourcing script's argument
    cp "$program" "$dir/$1"
    echo "$dir/$1"
}

title='Расчёт налогов ИП'

# start_program [NAME]: starts a fresh copy of $program (named vomb unless NAME is given) and
# waits until it is ready for input (await_ready).
start_program() {
    start_copy "$(fresh_copy "${1:-vomb}")"
    await_ready "$app_pid" "$copy"
}

# start_copy COPY: starts a copy made by fresh_copy, without waiting; sets copy, app_pid and log,
# the file that takes its error output.
start_copy() {
    copy=$1
    log=$copy.stderr
    "${emulator[@]}" "$copy" 2>"$log" &
    app_pid=$!
    pids+=("$app_pid")
}

# await_ready PID [PROGRAM]: waits until the program is ready for input on the platform in use:
# offscreen, its end signals set up; on X11, also its window shown and holding the keyboard focus
# (sets wid); on Wayland, its first frame drawn and the keyboard focus entered. A program that
# never gets ready is a failure and the script's verdict.
await_ready() {
    local pid=$1
    wait_for 20 catches_term "$pid" "${2:-}" || fatal "process $pid set up no end signals"
    case "${QT_QPA_PLATFORM:-xcb}" in
        offscreen) ;;
        wayland*) await_wayland_frame "$pid" ;;
        *)
            wid=$(window_named "$title" "$pid") ||
                fatal "no window of process $pid; its windows now: $(windows_of "$pid")"
            wait_for 20 has_focus "$wid" || fatal "the window $wid never got the focus"
            ;;
    esac
}

# ---------------------------------------------------------------------------------------------
# X11: Xvfb, openbox, keys, and reading the program's state back

# windows_of PID: each window of the process with its name and map state, for a failure's report;
# windows_of --name PATTERN: each window so named.
windows_of() {
    local id ids
    if [ "$1" = --name ]; then
        ids=$(xdotool search --name "$2" 2>/dev/null) || true
    else
        ids=$(xdotool search --all --pid "$1" 2>/dev/null) || true
    fi
    for id in $ids; do
        printf '%s "%s" %s; ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')"
    done
    [ "$1" = --name ] || running "$1" || printf 'the process has ended'
}

# start_xvfb NAME: an Xvfb on a free display (-displayfd picks it); sets xvfb_display and
# xvfb_pid, or fails. -noreset keeps the keyboard layout when the last client disconnects.
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 "${xvfb_screen:-1024x768x24}" 3>"$work/$1.display" \
        >/dev/null 2>"$work/$1.log" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    # Done when the display's number is written, or when Xvfb ended without one.
    wait_for 20 xvfb_answered "$1" && [ -s "$work/$1.display" ] || return 1
    xvfb_display=":$(head -n 1 "$work/$1.display")"
}
xvfb_answered() { [ -s "$work/$1.display" ] || ! running "$xvfb_pid"; }

# Points DISPLAY at a new Xvfb with the us layout, or skips when Xvfb cannot start.
use_xvfb() {
    require Xvfb xdotool xclip setxkbmap
    start_xvfb main || skip "Xvfb could not start: $(tail -n 3 "$work/main.log" | tr '\n' ' ')"
    export DISPLAY=$xvfb_display
    unset QT_QPA_PLATFORM QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR
    setxkbmap -layout us
}

# A window manager on DISPLAY, ready once it answers wmctrl; arguments go to openbox.
start_openbox() {
    require openbox wmctrl
    openbox --sm-disable "$@" >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    pids+=("$openbox_pid")
    wait_for 20 wmctrl -m >/dev/null 2>&1 || fatal "openbox did not start"
}

# window_named PATTERN [PID]: waits up to 20 s for a visible window whose name matches PATTERN
# (of process PID when given) and prints its id. xdotool ends with an X error when a window goes
# away while it walks the window tree (BadWindow); that is one search that found nothing.
window_named() {
    wait_for 20 visible_window "$@"
}
visible_window() {
    local ids
    if [ -n "${2:-}" ]; then
        ids=$(xdotool search --all --onlyvisible --pid "$2" --name "$1" 2>/dev/null) || return 1
    else
        ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || return 1
    fi
    [ -n "$ids" ] && head -n 1 <<<"$ids"
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# activated WID: whether WID is the active window or holds the keyboard focus; asks for it once
# more when it is not (a program under Wine may map its window before it takes the focus).
activated() {
    is_active "$1" || has_focus "$1" && return 0
    xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
    is_active "$1" || has_focus "$1"
}

keys() { xdotool key --delay 30 "$@"; }

# The typical case typed from the keyboard into a window whose focus is in pribil, calculated with
# Enter, the two totals read back; the focus ends in pribil again.
type_typical_case() {
    keys 1 0 0 0 0 0 0
    keys Tab Tab Tab Tab Tab 2 4 Tab 2 Tab 2 0 Tab 5 0 0 0 0
    # Ctrl+Tab shows page 2 with the focus in scpf, nothing selected: select, then type over.
    keys ctrl+Tab ctrl+a 1 8 0 0 Tab 6 0 0 Tab 2 0 0 0 0 Tab 2 8 Tab 4
    # 3,60: the whole part, then past the comma, then the tenths over the zeros.
    keys Tab 3 Right 6
    expect_field "3,60" "c3p typed as 3, Right, 6"
    keys Return
    # Tab from c3p wraps to pribil; inr and inp follow the button.
    keys Tab Tab Tab
    expect_field "339066,67" "Enter calculates: inr, the taxes in roubles"
    keys Tab
    expect_field "33,91" "inp, the taxes as a percentage of the profit"
    keys shift+Tab shift+Tab shift+Tab
}

# The focused field's whole text, through the clipboard; copies again until the field holds the
# expected text (of a multi-line text, its first line) or 5 s have passed. This is also how a
# test knows that the keys it sent have been handled, a mnemonic's animated click included.
field_text() {
    local expected=$1
    clipboard=""
    for _ in 1 2 3 4 5; do
        keys ctrl+a ctrl+c
        wait_for 1 clipboard_holds "$expected" && break
    done
    printf '%s' "$clipboard"
}
clipboard_holds() {
    # Without the CR that Wine's clipboard may add.
    clipboard=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
    [ "$clipboard" = "$1" ] || [ "$(head -n 1 <<<"$clipboard")" = "$1" ]
}
expect_field() { check "$2" "$1" "$(field_text "$1")"; }  # expect_field EXPECTED WHAT

# clipboard_put TEXT: puts TEXT on the clipboard with xclip, and waits until the clipboard gives
# it back. xclip returns before its copy in the background has claimed the clipboard, and a paste
# until then gets the earlier text, the program's own copy included.
clipboard_put() {
    printf '%s' "$1" | xclip -i -selection clipboard
    wait_for 10 clipboard_holds "$1" || fail "the clipboard never held '$1' (it held '$clipboard')"
}

# ---------------------------------------------------------------------------------------------
# Wayland: weston with its X11 backend on the Xvfb, so that xdotool can type and click, and the
# program's own protocol log (WAYLAND_DEBUG) read back.

# A private runtime folder for weston's socket, and Qt's Wayland platform for the program.
use_wayland() {
    require weston
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=wayland
    # The protocol log shows what the program asked of the compositor and what it was told.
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
    wait_for 20 test -S "$XDG_RUNTIME_DIR/$name" ||
        skip "weston could not start: $(tail -n 3 "$work/$name.log" | tr '\n' ' ')"
    export WAYLAND_DISPLAY=$name
}

# The protocol log of the copy started last, which it writes to its standard error.
protocol_log() { grep -a '^\[' "$log" 2>/dev/null || true; }

# Protocol lines so far; `mark` remembers a count to read on from.
protocol_lines() { protocol_log | wc -l; }
# since_mark PATTERN: whether a line matching PATTERN came after the mark.
since_mark() { protocol_log | tail -n +$((mark + 1)) | grep -q -- "$1"; }

# Waits for the first frame (a buffer committed after the configure was acknowledged) and for
# the keyboard focus to enter the window.
await_wayland_frame() {
    wait_for 20 frame_and_focus "$1" || fatal "no frame or no keyboard focus from process $1"
}
frame_and_focus() {
    protocol_log | sed -n '/ack_configure/,$p' | grep -q 'wl_surface@[0-9]*\.commit()' &&
        protocol_log | grep -q 'wl_keyboard@[0-9]*\.enter('
}

# The window's surface, from the xdg_surface the program made for it.
window_surface() {
    protocol_log | grep -o 'get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' |
        head -n 1 | grep -o 'wl_surface@[0-9]*'
}

# Waits until the program has drawn a frame after every key event it got so far: the keys sent
# before have been handled.
await_keys_handled() {
    wait_for 10 frame_after_last_key || fail "no frame after the keys"
}
frame_after_last_key() {
    local last
    last=$(protocol_log | grep -n 'wl_keyboard@[0-9]*\.key(' | tail -n 1 | cut -d: -f1)
    [ -n "$last" ] && protocol_log | tail -n +"$last" | grep -q "$(window_surface)\.commit()"
}

# The last window geometry the program gave the compositor, as WIDTHxHEIGHT.
window_size() {
    protocol_log | grep -o 'set_window_geometry(0, 0, [0-9]*, [0-9]*)' | tail -n 1 |
        sed 's/.*(0, 0, \([0-9]*\), \([0-9]*\))/\1x\2/'
}

# Finds the window on the output by moving the pointer over a grid finer than the window until
# the program reports the pointer on its surface; sets origin_x and origin_y in screen pixels,
# which are the surface's coordinates times SCALE (default 1). The grid only finds the window;
# where it is comes from the pointer event of one more move, waited for.
find_window() {
    local scale=${1:-1} surface x y
    surface=$(window_surface)
    pointer_off
    for y in $(seq 60 120 $((760 * scale))); do
        for x in $(seq 40 120 $((1000 * scale))); do
            mark=$(protocol_lines)
            xdotool mousemove "$x" "$y"
            sleep 0.05
            since_mark "wl_pointer@[0-9]*\.\(enter\|motion\)(" || continue
            pointer_on_window $((x + scale)) $((y + scale)) "$scale" "$surface" && return 0
        done
    done
    fail "the pointer never entered the window"
    return 1
}

# pointer_on_window X Y SCALE SURFACE: reads where the pointer is on SURFACE at X, Y and at a
# point 4 surface pixels further, which gives the window's origin. An event of an earlier move
# may still be on its way; the two readings must then differ by other than 4, and it reads again.
pointer_on_window() {
    local first second
    for _ in 1 2 3 4 5; do
        first=$(pointer_at "$1" "$2" "$4") || return 1
        second=$(pointer_at $(($1 + 4 * $3)) $(($2 + 4 * $3)) "$4") || return 1
        read -r sx sy <<<"$first"
        [ "$second" = "$((sx + 4)) $((sy + 4))" ] || continue
        # shellcheck disable=SC2034  # read by the scripts
        origin_x=$(($1 - sx * $3))
        # shellcheck disable=SC2034
        origin_y=$(($2 - sy * $3))
        return 0
    done
    return 1
}

# pointer_at X Y SURFACE: moves the pointer off the window and then to X, Y, and prints where the
# program was told it entered SURFACE, in SURFACE's coordinates.
pointer_at() {
    local line
    pointer_off
    mark=$(protocol_lines)
    xdotool mousemove "$1" "$2"
    wait_for 3 since_mark "wl_pointer@[0-9]*\.enter(.*$3," || return 1
    line=$(protocol_log | tail -n +$((mark + 1)) | grep "wl_pointer@[0-9]*\.enter(" | tail -n 1)
    # enter(serial, surface, x, y), x and y with fractions
    [[ "$line" =~ ,\ (-?[0-9]+)[.0-9]*,\ (-?[0-9]+)[.0-9]*\)$ ]] || return 1
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
pointer_off() {
    xdotool mousemove 0 0
    wait_for 3 pointer_left || true
}
pointer_left() {
    [[ "$(protocol_log | grep "wl_pointer@[0-9]*\.\(enter\|leave\)(" | tail -n 1)" != *.enter\(* ]]
}
