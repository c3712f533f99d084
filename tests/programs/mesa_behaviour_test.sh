#!/usr/bin/env bash
# The leak of Mesa's driver that the sanitizer build's preload (cmake/keep_libraries_loaded.cpp)
# keeps out of LeakSanitizer's reports, checked on a probe that starts and ends Mesa's EGL
# (helpers/egl_probe.cpp), as Qt's Wayland plugin does in every run of the program. The driver
# keeps 128 bytes that it makes once at its start in its own data, and eglTerminate unloads it
# without freeing them: with the driver gone, nothing points at them and the report names no
# owner. Once a Mesa upgrade frees them, the first case fails. The sanitizer build only.
# Usage: mesa_behaviour_test.sh PROBE PRELOAD. Skips (77) without Mesa's EGL.
set -euo pipefail

probe=$1
preload=$2
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

# run_probe NAME [VARIABLE=VALUE...]: the probe in that environment; sets status, its output in
# $work/NAME.log.
run_probe() {
    local name=$1
    shift
    status=0
    env "$@" "$probe" >"$work/$name.log" 2>&1 || status=$?
    [ "$status" -ne 77 ] || skip "$(cat "$work/$name.log")"
}
# The report of the 128 bytes: its lines up to the next empty one.
leak_of_128() { sed -n '/^Direct leak of 128 byte(s) in 1 object(s)/,/^$/p' "$1"; }

# Without the preload, and with full stacks: the frames of the libraries still loaded at the end
# show who made the unloaded driver's allocation.
run_probe unloaded -u LD_PRELOAD ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0"
report=$(leak_of_128 "$work/unloaded.log")
if [ "$status" -ne 0 ] && grep -q '(<unknown module>)' <<<"$report" &&
    grep -q 'libEGL_mesa\.so' <<<"$report"; then
    ok "Mesa's driver, unloaded by eglTerminate, leaves 128 bytes of an unknown module (status $status)"
else
    fail "Mesa's driver no longer leaves 128 bytes when eglTerminate unloads it (status $status):" \
        "the preload cmake/keep_libraries_loaded.cpp is no longer needed to keep it out of the" \
        "sanitizer build's reports, only to name the owners of other leaks"
    cat "$work/unloaded.log"
fi

# With the preload the driver stays loaded, its data still holds the bytes at the check, and
# its own frames carry its name.
run_probe kept LD_PRELOAD="$preload"
check "with the driver kept loaded, no leak is reported" 0 "$status"
[ "$status" -eq 0 ] || cat "$work/kept.log"
finish
