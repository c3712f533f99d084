#!/usr/bin/env bash
# The self-contained program's tarball in a minimal Debian 11 (glibc 2.31, libstdc++ of GCC 10),
# with only the libraries the programs name (their sonames' packages) and neither Qt nor
# fonts-dejavu-extra: install.sh as root, then as a user; both installs run on this machine's
# Xvfb, root's by root and then by the user, each user's inputs in that user's own data folder and
# nothing beside the program; they load and save their inputs, set the window's text in the
# embedded DejaVu Sans Condensed; then both uninstall, keeping the inputs. Needs root (debootstrap, chroot, mounts) and the
# network the first time (scripts/debian-root keeps the system while its packages stay the same).
# Skips (77) without root.
# Usage: debian11_run_test.sh SOURCE_DIR PACKAGES WORK_DIR
set -euo pipefail

source_dir=$(realpath "$1")
packages=$(realpath "$2")
base=$(realpath -m "$3")
user=tester
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

[ "$(id -u)" -eq 0 ] || skip "debootstrap, chroot and mount need root"
require debootstrap objdump dpkg
step() { echo "== $* ($SECONDS s)"; }

tarball=$(ls "$packages"/vomb-*-linux-x86_64.tar.xz)
name=$(basename "$tarball" .tar.xz)
tar -xJf "$tarball" -C "$work"

# The system's packages: those of the libraries the programs name, as this machine's Debian
# calls them (the same names in Debian 11). Qt and the C++ runtime must be in the programs.
step "the packages of the programs' libraries"
root_packages=()
for soname in $(objdump -p "$work/$name/installed/bin/vomb" "$work/$name/bin/vomb-calc" |
    awk '$1 == "NEEDED" { print $2 }' | sort -u); do
    file=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ && !n++ { print $NF }')
    package=""
    # dpkg knows a library by the path it unpacked, which merged /usr may differ from.
    [ -z "$file" ] || package=$({ dpkg -S "$file" || dpkg -S "$(realpath "$file")"; } 2>/dev/null |
        sed -n '1s/:.*//p')
    case $package in
        "") fail "no package of this machine holds $soname" ;;
        libqt6* | libstdc++* | libgcc-s*)
            fail "the programs need $soname ($package), which they should carry themselves" ;;
        *) root_packages+=("$package") ;;
    esac
done
read -ra root_packages <<<"$(printf '%s\n' "${root_packages[@]}" | sort -u | tr '\n' ' ')"
ok "packages: ${root_packages[*]}"

step "a minimal Debian 11 with those packages (scripts/debian-root)"
mkdir -p "$base"
"$source_dir/scripts/debian-root" bullseye "$base/bullseye" "${root_packages[@]}" 2>"$base/debian-root.log" ||
    { cat "$base/debian-root.log"; fatal "scripts/debian-root"; }
# Each run works on a layer of its own over the kept system, in memory.
root=$base/root
layer=$base/layer
exit_hooks+=(unmount_all)
# A run that was killed outright (SIGKILL) may have left its mounts behind.
{ findmnt -rn -o TARGET | grep -E "^($root|$layer)(/|$)" || true; } | sort -r |
    while IFS= read -r m; do umount -l "$m"; done
mkdir -p "$root" "$layer"
mount -t tmpfs -o size=1g vomb-debian11-test "$layer" && mounts+=("$layer")
mkdir -p "$layer/upper" "$layer/work"
mount -t overlay -o "lowerdir=$base/bullseye,upperdir=$layer/upper,workdir=$layer/work" \
    vomb-debian11-test "$root" && mounts+=("$root")
mount -t proc proc "$root/proc" && mounts+=("$root/proc")

InRoot() { chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# As WHO COMMAND-LINE: a shell command line inside the system as that user, environment clean.
As() {
    local home=/home/$1
    [ "$1" != root ] || home=/root
    chroot --userspec="$1:$1" "$root" /usr/bin/env -i HOME="$home" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 /bin/sh -c "$2"
}

step "what the system lacks and has"
check "Debian release" 11 "$(cut -d. -f1 "$root/etc/debian_version")"
check "Qt libraries in the system" "" "$(cd "$root" && find usr -name 'libQt*' 2>/dev/null)"
check "DejaVu Sans Condensed in the system" "" "$(cd "$root" && find usr -iname '*condensed*' 2>/dev/null)"
present "the wider DejaVu Sans, which a missing font falls back to" \
    "$root/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
check "glibc of the system" 2.31 "$(InRoot dpkg-query -W -f="\${Version}" libc6 | cut -d- -f1)"
check "libstdc++ of the system, GCC's" 10 "$(InRoot dpkg-query -W -f="\${Version}" libstdc++6 | cut -d. -f1)"

step "install.sh as root, then as $user"
cp -a "$work/$name" "$root/tmp/"
InRoot sh "/tmp/$name/install.sh" >"$base/install.log" 2>&1 ||
    { cat "$base/install.log"; fatal "install.sh as root"; }
InRoot useradd --create-home --shell /bin/sh "$user"
cp "$root/usr/local/share/vomb/installed-files" "$work/root-list"
As "$user" "sh /tmp/$name/install.sh" >>"$base/install.log" 2>&1 ||
    { cat "$base/install.log"; fatal "install.sh as $user"; }
# listed_present LIST: every file the list names is there.
listed_present() {
    local f missing=""
    while IFS= read -r f; do [ -e "$root$f" ] || missing+=" $f"; done <"$root$1"
    check "every file of $1 is there" "" "$missing"
}
listed_present /usr/local/share/vomb/installed-files
listed_present "/home/$user/.local/share/vomb/installed-files"
check "root's install lists /usr/local's files alone" "" \
    "$(grep -v '^/usr/local/' "$root/usr/local/share/vomb/installed-files" || true)"
if cmp -s "$work/root-list" "$root/usr/local/share/vomb/installed-files"; then
    ok "the user's install left root's as it was"
else
    fail "root's list changed with the user's install"
fi
check "the user's files are the user's" "" \
    "$(find "$root/home/$user/.local" ! -user "$(stat -c %u "$root/home/$user")" -printf '%P\n')"

step "vomb-calc replays tests/fixtures/tax_examples.tsv"
grep -v '^#' "$source_dir/tests/fixtures/tax_examples.tsv" | cut -f2-12 >"$root/tmp/cases.tsv"
expected=$(grep -v '^#' "$source_dir/tests/fixtures/tax_examples.tsv" | cut -f13-)
# Exit status 1: the fixture holds cases that fail by design.
status=0
answers=$(As "$user" 'vomb-calc --batch < /tmp/cases.tsv' 2>"$work/calc.stderr") || status=$?
if [ "$status" -eq 1 ] && [ "$answers" = "$expected" ]; then
    ok "$(echo "$answers" | wc -l) cases, every answer as expected"
else
    fail "vomb-calc exit $status, $(cat "$work/calc.stderr"); differences: $(diff <(echo "$expected") <(echo "$answers") | head -5)"
fi

# The window on this machine's Xvfb, its socket shown inside the system.
use_xvfb
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
mkdir -p "$work/run"

# RunInRoot NAME WHO PROGRAM DATA FIRST: WHO's run of PROGRAM (a path in the system), whose inputs
# are DATA. FIRST typical: the typical inputs written there first must show in the window; FIRST
# empty: DATA is not there yet, and the window starts at 0,00. A new profit typed there must be
# in DATA after the end signal (which saves as closing the window does); every request Qt logs
# for the window's font must have found DejaVu Sans Condensed.
RunInRoot() {
    local who=$2 program=$3 data=$root$4 home=/home/$2 found refused
    [ "$who" != root ] || home=/root
    case $5 in
        typical)
            mkdir -p "$(dirname "$data")"
            # The typical case in ten-thousandths (profit 1000000,00, rates 24, 2 and 20,
            # contribution 20000,00 split 28/4/3,6); slot 3 (reserved) holds a pattern the
            # program carries along.
            write_slots "$data" 10000000000 240000 20000 $((0x0102030405060708)) 200000 0 0 0 \
                200000000 280000 40000 36000
            InRoot chown -R "$who:" "$home" ;;
        empty) absent "$who has no inputs before the first run" "$data" ;;
    esac
    log=$work/run/$1.stderr
    # exec all the way: the background job is the program's own process.
    chroot --userspec="$who:$who" "$root" /usr/bin/env -i HOME="$home" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        QT_LOGGING_RULES=qt.text.font.match=true "$program" 2>"$log" &
    app_pid=$!
    pids+=("$app_pid")
    await_ready "$app_pid" "$root$program"
    ok "$program shows its window in Debian 11 to $who"
    if [ "$5" = typical ]; then
        expect_field "1000000,00" "the loaded profit shows in the window"
    else
        expect_field "0,00" "the window starts empty"
    fi
    keys ctrl+a 2 0 0 0 0 0 0
    expect_field "2000000,00" "a new profit typed"
    kill -TERM "$app_pid"
    await_exit "$app_pid"
    check "$program ends on SIGTERM with exit status" 0 "$status"
    if [ "$5" = typical ]; then
        check "the saved inputs in $4, the new profit with them" \
            "20000000000 240000 20000 72623859790382856 200000 0 0 0 200000000 280000 40000 36000" \
            "$(slots "$data")"
    else
        check "the saved inputs in $4, the new profit alone" \
            "20000000000 0 0 0 0 0 0 0 0 0 0 0" "$(slots "$data")"
    fi
    # Each request for the family is followed, before the next request, by its outcome.
    found=$(awk '/^    family: / { asked = ($0 ~ /family: DejaVu Sans Condensed \[/) }
                 asked && /found a match/ { n++ } END { print n + 0 }' "$log")
    refused=$(awk '/^    family: / { asked = ($0 ~ /family: DejaVu Sans Condensed \[/) }
                   asked && /NO MATCH FOUND/ { n++ } END { print n + 0 }' "$log")
    if [ "$found" -gt 0 ] && [ "$refused" -eq 0 ]; then
        ok "every one of the window's $found font matches is DejaVu Sans Condensed, the embedded one"
    else
        fail "DejaVu Sans Condensed: found $found times, not found $refused times"
    fi
}

# Root may write /usr/local/bin: an installed vomb there must still keep root's inputs in root's
# own data folder, or every user would load them and could not save theirs.
step "root runs root's install; the inputs are in root's data folder"
RunInRoot system-root root /usr/local/bin/vomb /root/.local/share/vomb/vomb.dat typical
absent "nothing written beside /usr/local/bin/vomb" "$root/usr/local/bin/vomb.dat"
root_inputs=$(slots "$root/root/.local/share/vomb/vomb.dat")
step "the user runs root's install; the user's own inputs, empty at first"
RunInRoot system-user "$user" /usr/local/bin/vomb "/home/$user/.local/share/vomb/vomb.dat" empty
absent "still nothing beside /usr/local/bin/vomb" "$root/usr/local/bin/vomb.dat"
check "root's inputs as root saved them" "$root_inputs" "$(slots "$root/root/.local/share/vomb/vomb.dat")"
step "the user runs the own install; the inputs are in the same data folder"
RunInRoot user "$user" "/home/$user/.local/bin/vomb" "/home/$user/.local/share/vomb/vomb.dat" typical
absent "nothing written beside ~/.local/bin/vomb" "$root/home/$user/.local/bin/vomb.dat"

# A system without one of the libraries: the loader's message names it (the README shows it
# and the package that brings it).
step "a system without libxkbcommon-x11"
[ -n "$(find "$root/usr/lib" -name 'libxkbcommon-x11.so.0*' -print -delete)" ] ||
    fail "libxkbcommon-x11.so.0 was not in the system"
status=0
As "$user" "/home/$user/.local/bin/vomb" >"$work/missing.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -q 'libxkbcommon-x11\.so\.0: cannot open shared object file' "$work/missing.log"; then
    ok "without it vomb ends (exit $status) naming it: $(cat "$work/missing.log")"
else
    fail "without libxkbcommon-x11 vomb: exit $status, $(cat "$work/missing.log")"
fi

step "the user's uninstall, then root's"
As "$user" "/home/$user/.local/share/vomb/uninstall.sh" >"$base/uninstall.log" 2>&1 ||
    { cat "$base/uninstall.log"; fail "the user's uninstall.sh"; }
check "the user's files left: the inputs alone" share/vomb/vomb.dat \
    "$(cd "$root/home/$user/.local" && find . -type f -printf '%P\n' | LC_ALL=C sort)"
listed_present /usr/local/share/vomb/installed-files
InRoot /usr/local/share/vomb/uninstall.sh >>"$base/uninstall.log" 2>&1 ||
    { cat "$base/uninstall.log"; fail "root's uninstall.sh"; }
check "nothing of vomb left in /usr/local" "" "$(cd "$root/usr/local" && find . -name '*vomb*')"
check "root's inputs stay" "$root_inputs" "$(slots "$root/root/.local/share/vomb/vomb.dat")"

echo "Debian 11 test: $SECONDS s"
finish
