#!/usr/bin/env bash
# Installing and uninstalling as a user does: the files land where a desktop finds them, the menu
# entry is valid for this prefix, and the uninstall takes exactly those files away, leaving the
# saved inputs and whatever else the prefix holds.
# Usage: acceptance_install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail

cmake=$1
build=$2
source=$3
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
require desktop-file-validate

prefix="$work/pre fix"
# What the prefix held before: another program, another menu entry, an icon of another size.
mkdir -p "$prefix/bin" "$prefix/share/applications" "$prefix/share/icons/hicolor/64x64/apps"
touch "$prefix/bin/other-tool" "$prefix/share/applications/other.desktop" \
    "$prefix/share/icons/hicolor/64x64/apps/vomb.png"
files_before=$(cd "$prefix" && find . -type f | sort)

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

entry="$prefix/share/applications/org.example.vomb.desktop"
if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate passes the installed menu entry"
else
    fail "desktop-file-validate: $out"
fi
exec_line=$(sed -n 's/^Exec=//p' "$entry")
if [ "$exec_line" = "\"$prefix/bin/vomb\"" ] && [ -x "$prefix/bin/vomb" ]; then
    ok "Exec names the installed program, quoted: $exec_line"
else
    fail "Exec line $exec_line for the program $prefix/bin/vomb"
fi

# Each PNG has the size its folder promises (width and height from the PNG header).
for size in 16 32 48; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/vomb.png"
    dims=$(od -An -t u1 -j 16 -N 8 "$png" 2>/dev/null |
        awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
    check "hicolor ${size}x${size} icon" "${size}x${size}" "${dims:-missing}"
done
if cmp -s "$source/desktop/vomb.svg" "$prefix/share/icons/hicolor/scalable/apps/vomb.svg"; then
    ok "scalable icon"
else
    fail "hicolor scalable/apps/vomb.svg missing or different"
fi

# The program has run and kept its inputs beside itself, and an installed build (the Debian
# package's) its own in the data folder, which in ~/.local is share/vomb; uninstalling leaves both.
head -c 96 /dev/zero >"$prefix/bin/vomb.dat"
head -c 96 /dev/zero >"$prefix/share/vomb/vomb.dat"
"$cmake" -DPREFIX="$prefix" -P "$source/cmake/Uninstall.cmake" >/dev/null
files_after=$(cd "$prefix" && find . -type f | sort)
expected=$(printf '%s\n./bin/vomb.dat\n./share/vomb/vomb.dat\n' "$files_before" | sort)
if [ "$files_after" = "$expected" ]; then
    ok "uninstall removes exactly what was installed"
else
    fail "after uninstall: $(diff <(echo "$expected") <(echo "$files_after") | tr '\n' ' ')"
fi

if "$cmake" -DPREFIX="$prefix" -P "$source/cmake/Uninstall.cmake" >/dev/null 2>&1; then
    fail "a second uninstall succeeded with nothing installed"
else
    ok "a second uninstall refuses: nothing installed"
fi

finish
