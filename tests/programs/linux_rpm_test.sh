#!/usr/bin/env bash
# The self-contained program's .rpm, read with rpm -qp: its requirements are the sonames the
# programs need and no more, none of them Qt's or the C++ runtime's, glibc at most 2.31; its
# files are those the tarball's install.sh installs, under /usr, owned by root, byte for byte the
# tarball's: /usr/bin/vomb its installed vomb, not the portable one.
# Usage: linux_rpm_test.sh PACKAGES
#   PACKAGES: the folder scripts/pack-linux made
set -euo pipefail

packages=$(realpath "$1")
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
require rpm rpm2archive objdump

rpm_file=$(ls "$packages"/vomb-*.x86_64.rpm)
tarball=$(ls "$packages"/vomb-*-linux-x86_64.tar.xz)
tar -xJf "$tarball" -C "$work"
unpacked=$(ls -d "$work"/vomb-*-linux-x86_64)
version=$(basename "$unpacked" | sed 's/^vomb-\(.*\)-linux-x86_64$/\1/')
rpm_q() { rpm -qp --nosignature "$@" "$rpm_file" 2>/dev/null; }

check "name, version and processor" "vomb $version x86_64" \
    "$(rpm_q --qf '%{NAME} %{VERSION} %{ARCH}')"

# Requirements: the programs' sonames as rpmbuild reads them, each with the symbol versions
# used; nothing named by hand.
needed=$(for p in installed/bin/vomb bin/vomb-calc; do
    objdump -p "$unpacked/$p" | awk '$1 == "NEEDED" { print $2 "()(64bit)" }'
done | LC_ALL=C sort -u)
requires=$(rpm_q --requires | LC_ALL=C sort -u)
check "the unversioned requirements are the programs' sonames" "$needed" \
    "$(grep -E '^[^(]+\(\)\(64bit\)$' <<<"$requires")"
others=$(grep -vE '^[^( ]+\([^)]*\)\(64bit\)$|^rpmlib\(|^rtld\(GNU_HASH\)$' <<<"$requires" || true)
check "no requirement besides sonames, rpmlib's features and the GNU hash" "" "$others"
check "nothing of Qt or the C++ runtime is required" "" \
    "$(grep -E '^lib(Qt6|stdc\+\+|gcc_s)' <<<"$requires" || true)"
newest=$(grep -o 'GLIBC_[0-9.]*' <<<"$requires" | sed 's/GLIBC_//' | sort -V | tail -n 1)
if [ -n "$newest" ] && [ "$(printf '%s\n' "$newest" 2.31 | sort -V | tail -n 1)" = 2.31 ]; then
    ok "the newest glibc version required is $newest"
else
    fail "glibc $newest is required, newer than 2.31"
fi

# Files: those of the tarball's MANIFEST, installed/X as X, under /usr, vomb's own folders listed
# as its own; the menu entry runs vomb from PATH.
expected=$({ sed 's|^installed/||; s|^|/usr/|' "$unpacked/MANIFEST"
    cd "$unpacked" && find share/doc/vomb -type d -printf '/usr/%p\n'; } | LC_ALL=C sort)
check "rpm -qpl: the tarball's installed files under /usr" "$expected" "$(rpm_q -l | LC_ALL=C sort)"
check "every file is root's" "" \
    "$(rpm_q --qf '[%{FILEUSERNAME}:%{FILEGROUPNAME} %{FILENAMES}\n]' | grep -v '^root:root ' || true)"
check "the programs are 755" "-rwxr-xr-x -rwxr-xr-x" \
    "$(rpm_q --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' | awk '$2 ~ /^\/usr\/bin\// { printf "%s%s", sep, $1; sep = " " }')"
mkdir "$work/payload"
rpm2archive - <"$rpm_file" | tar -xz -C "$work/payload"
entry=$(cd "$unpacked" && ls share/applications/*.desktop)
check "the menu entry's Exec" "Exec=vomb" "$(grep '^Exec=' "$work/payload/usr/$entry")"
differing=""
while IFS= read -r f; do
    case $f in share/applications/*) continue ;; esac
    cmp -s "$unpacked/$f" "$work/payload/usr/${f#installed/}" || differing+=" $f"
done <"$unpacked/MANIFEST"
check "the payload's files, the programs with them, are the tarball's byte for byte" "" "$differing"
if cmp -s "$unpacked/installed/bin/vomb" "$work/payload/usr/bin/vomb" &&
    ! cmp -s "$unpacked/bin/vomb" "$work/payload/usr/bin/vomb"; then
    ok "/usr/bin/vomb is the tarball's installed vomb, not its portable one"
else
    fail "/usr/bin/vomb is not the tarball's installed/bin/vomb alone"
fi
finish
