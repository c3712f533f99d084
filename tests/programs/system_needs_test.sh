#!/usr/bin/env bash
# What the self-contained programs need of the system they run on, as its dynamic loader sees
# them: no glibc symbol version newer than GLIBC (objdump -T), and no library beyond the ones the
# README lists for it (readelf -d), so neither Qt, libstdc++ nor libgcc of the system.
# Usage: system_needs_test.sh GLIBC PROGRAM...          e.g. 2.31 vomb vomb-calc
set -euo pipefail
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

most=$1
shift
require objdump readelf
# The README's list, by soname. libdl, libpthread and librt are glibc's own before 2.34;
# libxcb-xkb comes with libxkbcommon-x11, which needs it itself.
allowed=(
    libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2
    libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libxcb-xkb.so.1 libxkbcommon.so.0
    libxkbcommon-x11.so.0 libfontconfig.so.1 libfreetype.so.6 libcups.so.2
)

# The newer of two dotted versions, by each number.
newer() { printf '%s\n' "$1" "$2" | sort -t. -k1,1n -k2,2n -k3,3n | tail -1; }

for program in "$@"; do
    name=$(basename "$program")
    versions=$(objdump -T "$program" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' | sed 's/GLIBC_//' | sort -u)
    [ -n "$versions" ] || fatal "$name: objdump -T shows no glibc symbol at all"
    highest=$(printf '%s\n' "$versions" | sort -t. -k1,1n -k2,2n -k3,3n | tail -1)
    if [ "$(newer "$highest" "$most")" = "$most" ]; then
        ok "$name: its newest glibc symbol version is $highest, at most $most"
    else
        fail "$name: needs glibc $highest, newer than $most:" \
            "$(objdump -T "$program" | grep -E "GLIBC_${highest//./\\.}[^.0-9]" | awk '{print $NF}' | tr '\n' ' ')"
    fi
    needed=$(readelf -d "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
    extra=$(grep -vxF -f <(printf '%s\n' "${allowed[@]}") <<<"$needed" || true)
    if [ -z "$extra" ]; then
        ok "$name: needs only listed libraries: $(echo "$needed" | tr '\n' ' ')"
    else
        fail "$name: needs libraries the README does not list: $(echo "$extra" | tr '\n' ' ')"
    fi
done
finish
