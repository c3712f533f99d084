#!/usr/bin/env bash
# The typical run as a blind user does it: Orca on the test's own session bus, AT-SPI bus and
# Xvfb, the real program driven by xdotool, and what Orca says at each step read from its debug
# output (the words it sends to speech; no speech server runs). A throwaway HOME and runtime
# folder keep Orca's settings and the buses away from the user's own.
# Usage: screen_reader_test.sh PROGRAM. Skips (77) without Xvfb, Orca or D-Bus.
set -euo pipefail

program=$1
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
require orca dbus-daemon script flock pgrep
use_xvfb

# Orca refuses to start while another Orca of this user runs, so runs of this test on one machine
# take turns, and any other Orca is waited for.
exec 9>"${TMPDIR:-/tmp}/vomb-screen-reader-test.lock"
flock -w 600 9 || fatal "another screen_reader_test held its lock for 10 minutes"
no_other_orca() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }
wait_for 300 no_other_orca ||
    fatal "another Orca of this user runs: $(pgrep -a -u "$(id -u)" -x orca | tr '\n' ' ')"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset AT_SPI_BUS_ADDRESS

# A session bus of our own; the AT-SPI bus launcher is started on it by D-Bus activation and
# ends with it.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" \
    4>"$work/bus.pid"
pids+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# Without speech Orca still logs every utterance, and starts no speech server that could
# outlive the test; without braille it does not look for a braille display. Its debug file is
# written in blocks unless it is a terminal, so it writes to script's terminal, and script copies
# each line into the log at once. Orca may not end on SIGTERM, so it gets SIGKILL.
orca_log=$work/orca.log
script -qfc "echo \$\$ >'$work/orca.pid'; exec orca --disable speech --disable braille \
    --debug-file /dev/stdout" "$orca_log" </dev/null >/dev/null 2>&1 &
pids+=("$!")
end_orca() {
    if [ -s "$work/orca.pid" ]; then kill -KILL "$(cat "$work/orca.pid")" 2>/dev/null || true; fi
}
exit_hooks+=(end_orca)

# Every utterance so far, one a line: the text between "SPEECH OUTPUT: '" and the voice.
spoken() {
    tr -d '\r' <"$orca_log" 2>/dev/null |
        sed -n "s/^.*SPEECH OUTPUT: '\\(.*\\)' \\?\\[\\?{[^{}]*}\\]\\?\$/\\1/p"
}
count() { spoken | wc -l; }

# Waits until Orca has said nothing new for 0.4 s (at most 10 s), so that a step's words are
# all in before the next step starts.
settle() {
    local before after
    before=$(count)
    for _ in $(seq 25); do
        sleep 0.4
        after=$(count)
        [ "$after" = "$before" ] && return 0
        before=$after
    done
}

# say WHAT KEYS... -- EXPECTED...: sends the keys and waits (at most 30 s each) until every
# expected utterance has been spoken since, in this order, each one whole.
say() {
    local what=$1 mark
    shift
    local -a sent=()
    while [ "$1" != "--" ]; do sent+=("$1"); shift; done
    shift
    settle
    mark=$(count)
    [ ${#sent[@]} -eq 0 ] || keys "${sent[@]}"
    expect_since "$mark" "$what" "$@"
}
spoken_since() { spoken | tail -n +"$(($1 + 1))" | grep -qxF -- "$2"; }
expect_since() {
    local mark=$1 what=$2 expected
    shift 2
    for expected in "$@"; do
        if wait_for 30 spoken_since "$mark" "$expected"; then
            ok "$what: \"$expected\""
            mark=$(spoken | grep -nxF -- "$expected" | tail -n 1 | cut -d: -f1)
        else
            fail "$what: \"$expected\" was not spoken; after it came:"
            spoken | tail -n +"$((mark + 1))" | sed 's/^/    /'
            return 0
        fi
    done
}

orca_started() { grep -q 'Startup complete' "$orca_log" 2>/dev/null; }
wait_for 30 orca_started || { tail -n 20 "$orca_log"; fatal "Orca did not start"; }

mark=$(count)
start_program

# At start the focus is in the profit field with its text selected: all of "0,00".
expect_since "$mark" "start" "Расчёт налогов ИП." "Прибыль, р. text." "0,00 selected."

say "Tab to the button" 2 4 0 0 0 0 Tab -- "Расчёт push button."
say "Tab to the totals in roubles" Tab -- "Итого налогов, р. read only text."
say "Tab to the totals in percent" Tab -- "Итого налогов, % read only text."
say "Tab into page 1: its name, then the field" Tab Tab -- \
    "НП и НДС page tab." "НП, % text." "0,00 selected."
say "type into np" 2 4 Tab -- "Местн. бюджет, % text."
say "type into mb" 2 Tab -- "НДС, % text."
say "type into nds" 1 8 Tab -- "Вычеты, р. text."
say "Enter: the totals, the focus staying" 1 0 0 0 Return -- \
    "Итого налогов 84423,73 р., 35,18 %"
say "Enter again says them again" Return -- "Итого налогов 84423,73 р., 35,18 %"
say "Tab to the profit: the whole amount" Tab -- "Прибыль, р. text." "240000,00 selected."

say "Ctrl+Tab from the profit field" ctrl+Tab -- "Пенс. фонд page tab."
say "Ctrl+Shift+Tab from the profit field" ctrl+shift+Tab -- "НП и НДС page tab."
say "Alt+Ф (Alt+A) from the profit field" alt+a -- "Пенс. фонд page tab."
say "Ctrl+Tab from the profit field to the help" ctrl+Tab -- "Помощь page tab."
say "Alt+Н (Alt+Y) back to page 1" alt+y -- "НП и НДС page tab."
say "Tab into np" Tab Tab Tab Tab Tab -- "НП, % text." "24,00 selected."
say "Ctrl+Tab from np: the focus goes into page 2" ctrl+Tab -- \
    "Пенс. фонд page tab." "Страховая ч. ПФ, р. text." "0,00 selected."
say "Alt+П (Alt+G) from a field of page 2" alt+g -- \
    "Помощь page tab." "О программе text." "vomb 1.0."
say "Tab to the instructions" Tab -- "Как пользоваться text." "Укажите прибыль."

# All twelve results on demand: the totals fields, two Tabs from the profit field.
all_results="Итого налогов 84423,73 р., 35,18 %; НП 57600,00 р.; Местн. бюджет 4800,00 р.; \
Бюджет муниц. обр. 52800,00 р., 22,00 %; Сумма НДС 27823,73 р.; Налоговая база 154576,27 р.; \
НДС 26823,73 р.; Часть 1 соц. взноса 0,00 р.; Часть 2 соц. взноса 0,00 р.; \
Часть 3 соц. взноса 0,00 р."
say "all twelve at the totals" Tab Tab Tab -- "Итого налогов, р. read only text." \
    "84423,73 selected." "$all_results"

say "Where Am I at the totals repeats them" KP_Enter -- "$all_results"

# The error report: a pasted text that is no amount, then Enter.
say "back to the profit field" shift+Tab shift+Tab -- "Прибыль, р. text." "240000,00 selected."

# The account of the results: Orca names its window when it opens and reads the account's first
# line; Esc closes it.
say "Shift+F1: the account window" shift+F1 -- "Как получено." "Как получены результаты."
say "Esc: back in the field" Escape -- "Прибыль, р. text."
clipboard_put 'abc'
say "the error report" ctrl+v Return -- "'abc,00' is not a valid floating point value."
say "the report closed: back in the field" Return -- "Прибыль, р. text."

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
finish
