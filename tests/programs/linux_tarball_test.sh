#!/usr/bin/env bash
# The self-contained program's tarball and its install.sh, on this machine: the files it
# carries, a per-user install whose vomb keeps the inputs in the user's data folder, one into a
# prefix that needs quoting, installing twice, over an older install and after an install that
# stopped halfway, and the uninstall, which removes exactly the listed files and keeps the user's
# inputs and other programs' files.
# Usage: linux_tarball_test.sh PACKAGES PROGRAMS [INSTALLED]
#   PACKAGES: the folder scripts/pack-linux made; PROGRAMS and INSTALLED: the folders of the
#   programs it packed (INSTALLED by default PROGRAMS/installed)
set -euo pipefail

packages=$(realpath "$1")
programs=$(realpath "$2")
installed=$(realpath "${3:-$programs/installed}")
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
require desktop-file-validate strip readelf

tarball=$(ls "$packages"/vomb-*-linux-x86_64.tar.xz)
name=$(basename "$tarball" .tar.xz)
chmod 755 "$work"
tar -xJf "$tarball" -C "$work"
unpacked=$work/$name

# What the tarball holds: one folder, the programs as they were built (stripped): the portable
# vomb in bin/, the installed one in installed/bin/; and what the Debian package installs beside
# them.
check "the tarball's top-level entries" "$name/" "$(tar -tJf "$tarball" | cut -d/ -f1 | sort -u)/"
calc=$programs/vomb-calc
[ -x "$calc" ] || calc=$programs/tools/vomb-calc
for pair in "bin/vomb $programs/vomb" "installed/bin/vomb $installed/vomb" "bin/vomb-calc $calc"; do
    read -r f p <<<"$pair"
    strip -o "$work/stripped" "$p"
    if cmp -s "$work/stripped" "$unpacked/$f"; then
        ok "$f is the built $p, stripped"
    else
        fail "$f differs from $p stripped"
    fi
    check "$f has no symbol table" "" "$(readelf -S "$unpacked/$f" | grep -w symtab || true)"
done
if cmp -s "$unpacked/bin/vomb" "$unpacked/installed/bin/vomb"; then
    fail "bin/vomb and installed/bin/vomb are the same program"
fi
cd "$unpacked"
for f in install.sh share/applications/*.desktop share/metainfo/*.metainfo.xml \
    share/icons/hicolor/{16x16,32x32,48x48}/apps/vomb.png share/icons/hicolor/scalable/apps/vomb.svg \
    share/man/man1/vomb.1 share/man/man1/vomb-calc.1 share/doc/vomb/LICENSE; do
    present "the tarball holds $f" "$unpacked/$f"
done
cd - >/dev/null
# The licences of what the programs carry: as their build gathered them, if it did.
if [ -d "$programs/licenses" ]; then
    check "share/doc/vomb/licenses is the build's licenses/" "" \
        "$(diff -r "$programs/licenses" "$unpacked/share/doc/vomb/licenses" 2>&1)"
else
    for f in Qt Qt-translations DejaVu-fonts GCC-runtime; do
        present "the tarball holds the licence $f" "$unpacked/share/doc/vomb/licenses/$f-copyright"
    done
fi
check "MANIFEST names every file of bin/, installed/ and share/ but the portable bin/vomb" \
    "$(cd "$unpacked" && find bin installed share -type f ! -path bin/vomb | LC_ALL=C sort)" \
    "$(cat "$unpacked/MANIFEST")"

# consistent PREFIX WHAT: the prefix holds exactly the files its list names, besides those
# given after WHAT (the user's own), and each installed file is the tarball's.
consistent() {
    local prefix=$1 what=$2 listed found bad="" f
    shift 2
    listed=$(LC_ALL=C sort "$prefix/share/vomb/installed-files")
    found=$(find "$prefix" -type f | grep -vxF -f <(printf '%s\n' "$@" /dev/null) | LC_ALL=C sort)
    check "$what: the list names exactly the files in $prefix" "$listed" "$found"
    # installed/X installs as X.
    while IFS= read -r f; do
        t=${f#installed/}
        case $t in
            share/applications/*) ;;
            bin/*) cmp -s "$unpacked/$f" "$prefix/$t" && [ "$(stat -c %a "$prefix/$t")" = 755 ] ||
                bad+=" $f" ;;
            *) cmp -s "$unpacked/$f" "$prefix/$t" && [ "$(stat -c %a "$prefix/$t")" = 644 ] ||
                bad+=" $f" ;;
        esac
    done <"$unpacked/MANIFEST"
    check "$what: every file as in the tarball, programs 755, the rest 644" "" "$bad"
    if cmp -s "$unpacked/installed/bin/vomb" "$prefix/bin/vomb"; then
        ok "$what: bin/vomb is the installed vomb"
    else
        fail "$what: bin/vomb is not the tarball's installed/bin/vomb"
    fi
}

# A run of the program where it was unpacked keeps its inputs beside it; they are not installed.
echo data >"$unpacked/bin/vomb.dat"

# Per user by default: the prefix is ~/.local of whoever runs it, root's is /usr/local.
home=$work/home
mkdir -p "$home"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        env -u XDG_DATA_HOME HOME="$home" PATH="$PATH")
else
    as_user=(env -u XDG_DATA_HOME HOME="$home")
fi
"${as_user[@]}" "$unpacked/install.sh" >"$work/user.log" 2>&1 || fail "install.sh as a user: $(cat "$work/user.log")"
consistent "$home/.local" "a user's install.sh"
absent "the unpacked folder's vomb.dat is not installed" "$home/.local/bin/vomb.dat"

# The installed vomb keeps the inputs in its user's data folder, not beside itself, though its
# folder is the user's own: a first run starts empty and saves at SIGTERM.
export QT_QPA_PLATFORM=offscreen
"${as_user[@]}" "$home/.local/bin/vomb" 2>"$work/run.log" &
app_pid=$!
pids+=("$app_pid")
await_ready "$app_pid" "$home/.local/bin/vomb"
kill -TERM "$app_pid"
await_exit "$app_pid"
check "the installed vomb ends on SIGTERM with exit status" 0 "$status"
check "its empty inputs saved in ~/.local/share/vomb/vomb.dat" "0 0 0 0 0 0 0 0 0 0 0 0" \
    "$(slots "$home/.local/share/vomb/vomb.dat")"
absent "nothing written beside the installed vomb" "$home/.local/bin/vomb.dat"

"${as_user[@]}" "$home/.local/share/vomb/uninstall.sh" >>"$work/user.log" 2>&1 ||
    fail "the user's uninstall.sh: $(cat "$work/user.log")"
check "the user's uninstall leaves the inputs alone" "$home/.local/share/vomb/vomb.dat" \
    "$(find "$home/.local" -type f)"

# A prefix whose menu entry needs every kind of quoting; other programs and the user's inputs
# share its folders.
prefix="$work/my \$HOME \"quoted\" \`x\` back\\slash"
mkdir -p "$prefix/bin" "$prefix/share/icons/hicolor/48x48/apps" "$prefix/share/vomb"
others=("$prefix/bin/other-program" "$prefix/share/icons/hicolor/48x48/apps/other.png"
    "$prefix/bin/vomb.dat" "$prefix/share/vomb/vomb.dat")
for f in "${others[@]}"; do echo "not vomb's" >"$f"; done
"$unpacked/install.sh" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "install.sh --prefix: $(cat "$work/install.log")"
consistent "$prefix" "install.sh --prefix" "${others[@]}"
entry=$(ls "$prefix"/share/applications/*.desktop)
# Quoted for the Exec line (\ before " ` $ and \), then each \ doubled for the entry's string.
# shellcheck disable=SC2016  # the $ is the folder name's own
check "the menu entry's Exec names the installed program, quoted" \
    'Exec="'"$work"'/my \\$HOME \\"quoted\\" \\`x\\` back\\\\slash/bin/vomb"' "$(grep '^Exec=' "$entry")"
if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate passes the installed menu entry"
else
    fail "desktop-file-validate: $out"
fi
check "the entry differs from the tarball's in Exec alone" "" \
    "$(diff <(grep -v '^Exec=' "$entry") <(grep -v '^Exec=' "$unpacked/${entry#"$prefix/"}"))"

before=$(cd "$prefix" && find . -printf '%p %s %m\n' | sort)
"$unpacked/install.sh" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install.sh again"
check "installing again leaves the same tree" "$before" "$(cd "$prefix" && find . -printf '%p %s %m\n' | sort)"
consistent "$prefix" "install.sh again" "${others[@]}"

# Over an older install whose list names a file no longer shipped, and a line outside its prefix
# (a damaged list): the stale file goes, the outside one is not touched.
stale="$prefix/share/icons/hicolor/24x24/apps/vomb.png"
outside=$work/outside.png
mkdir -p "$(dirname "$stale")"
echo old >"$stale"
echo "not vomb's" >"$outside"
printf '%s\n' "$stale" "$outside" "$prefix/../outside.png" >>"$prefix/share/vomb/installed-files"
"$unpacked/install.sh" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install.sh over an older install"
absent "the file the older install listed and this one does not ship is gone" "$stale"
present "a listed file outside the prefix is left alone" "$outside"
consistent "$prefix" "install.sh over an older install" "${others[@]}"

# An install that stops halfway (a folder where a file goes): it fails, and what it placed is
# listed, so that the next install or the uninstall still finds every file.
man=$prefix/share/man/man1/vomb.1
rm "$man" && mkdir "$man"
status=0
"$unpacked/install.sh" --prefix "$prefix" >"$work/install.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then ok "an install that cannot place a file fails (exit $status)"
else fail "install.sh succeeded with a folder in the place of vomb.1"; fi
unlisted=$(find "$prefix" -type f | grep -vxF -f <(printf '%s\n' "${others[@]}") |
    grep -vxF -f "$prefix/share/vomb/installed-files" || true)
check "after the failed install, every file of vomb is listed" "" "$unlisted"
rmdir "$man"
"$unpacked/install.sh" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install.sh after the failed one"
consistent "$prefix" "install.sh after the failed one" "${others[@]}"

# The uninstall: by --uninstall, exactly the listed files; share/vomb stays for the inputs in it.
"$unpacked/install.sh" --uninstall --prefix "$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "install.sh --uninstall: $(cat "$work/uninstall.log")"
check "the uninstall leaves the others' files and the user's inputs alone" \
    "$(printf '%s\n' "${others[@]}" | LC_ALL=C sort)" "$(find "$prefix" -type f | LC_ALL=C sort)"
present "a listed file outside the prefix is still left alone" "$outside"
absent "vomb's own documentation folder is gone" "$prefix/share/doc/vomb"
status=0
"$unpacked/install.sh" --uninstall --prefix "$prefix" >"$work/uninstall.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -q "not installed in" "$work/uninstall.log"; then
    ok "a second uninstall says vomb is not installed there"
else
    fail "a second uninstall: exit $status, $(cat "$work/uninstall.log")"
fi
finish
