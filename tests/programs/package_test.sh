#!/usr/bin/env bash
# The Debian package as a user of a fresh Debian 12 meets it: built from this tree, installed into
# a minimal system made by debootstrap with apt resolving its dependencies, run there by an
# unprivileged user, and purged again. Needs root (debootstrap, chroot) and the network: the
# archive is the one the machine's own apt sources name. Skips (77) without root.
# Usage: package_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$(realpath "$1")
base=$(realpath -m "$2")
suite=bookworm
user=tester
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
require debootstrap lintian appstreamcli desktop-file-validate

step() { echo "== $* ($SECONDS s)"; }

# The archive that the machine's own apt sources name.
mirror=$("$source_dir/scripts/debian-root" --archive) || fatal "no apt source for $suite"

root="$base/root"
mkdir -p "$base"
CleanUp() {
    unmount_all
    # Never remove a tree while anything is still mounted below it.
    if ! findmnt -rn -o TARGET | grep -q "^$root"; then
        rm -rf --one-file-system "$root"
    else
        echo "left $root in place: still mounted"
    fi
}
exit_hooks+=(CleanUp)
# A run that was killed outright (SIGKILL) may have left its mounts behind.
{ findmnt -rn -o TARGET | grep "^$root" || true; } | sort -r | while IFS= read -r m; do umount -l "$m"; done
MountIn() {  # MountIn TYPE SOURCE PATH-IN-ROOT [OPTIONS]
    mount -t "$1" -o "${4:-defaults}" "$2" "$root$3"
    mounts+=("$root$3")
}
# Runs a shell command line inside the system as the test user (or as root: As root ...), with a
# clean environment.
As() {
    local home="/home/$1"
    [ "$1" != root ] || home=/root
    chroot --userspec="$1:$1" "$root" /usr/bin/env -i HOME="$home" \
        PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen /bin/sh -c "$2"
}
AsUser() { As "$user" "$1"; }
InRoot() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive "$@"; }

step "building the package"
deb_out="$base/deb"
"$source_dir/scripts/build-deb" "$deb_out" >"$base/build-deb.log" 2>&1 ||
    { tail -30 "$base/build-deb.log"; fatal "the package did not build"; }
deb=$(ls "$deb_out"/vomb_*_amd64.deb)
ok "built $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
if [[ "$depends" == *libqt6widgets6* && "$depends" == *fonts-dejavu-extra* ]]; then
    ok "Depends: $depends"
else
    fail "Depends: $depends"
fi
check "Recommends" qt6-wayland "$recommends"

step "lintian, appstreamcli and desktop-file-validate"
# Lintian refuses nothing for root but says so on standard error.
if out=$(lintian --fail-on error,warning "$deb_out"/vomb*_*.deb 2>/dev/null); then
    ok "lintian: no error, no warning${out:+; $(echo "$out" | tr '\n' ' ')}"
else
    fail "lintian: $out"
fi
tree="$base/unpacked"
rm -rf "$tree" && dpkg-deb -x "$deb" "$tree"
if appstreamcli validate-tree --no-net --pedantic "$tree" >"$base/appstream.log" 2>&1; then
    ok "appstreamcli validate-tree: $(tail -1 "$base/appstream.log")"
else
    fail "appstreamcli: $(cat "$base/appstream.log")"
fi
# One id for the menu entry's file, the AppStream component, its launchable and the window (the
# program holds it as a UTF-16 string constant).
metainfo=$(ls "$tree"/usr/share/metainfo/*.metainfo.xml)
id=$(basename "$metainfo" .metainfo.xml)
entry="$tree/usr/share/applications/$id.desktop"
if grep -q "<id>$id</id>" "$metainfo" &&
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" &&
    [ -f "$entry" ] && strings -el "$tree/usr/bin/vomb" | grep -qx "$id"; then
    ok "menu entry, AppStream component and the program's app id agree: $id"
else
    fail "the ids of $metainfo, its launchable, the menu entry and the program differ"
fi
# The package's version comes from debian/changelog, the release in the metainfo from CMake.
version=$(dpkg-deb -f "$deb" Version)
if grep -q "<release version=\"$version\"" "$metainfo"; then
    ok "package and AppStream release agree on version $version"
else
    fail "package version $version, metainfo: $(grep -o '<release [^>]*>' "$metainfo")"
fi
if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] &&
    grep -qx 'Exec=vomb' "$entry" && grep -qx 'StartupWMClass=vomb' "$entry"; then
    ok "desktop-file-validate passes the menu entry; Exec=vomb"
else
    fail "menu entry: $out"
fi

step "debootstrap --variant=minbase $suite from $mirror"
rm -rf --one-file-system "$root"
mkdir -p "$root" "$base/debs"
# In memory: dpkg syncs every file it unpacks, which on a disk takes most of the time.
MountIn tmpfs vomb-package-test "" mode=755,size=3g
debootstrap --variant=minbase --cache-dir="$base/debs" "$suite" "$root" "$mirror" \
    >"$base/debootstrap.log" 2>&1 ||
    { tail -30 "$base/debootstrap.log"; fatal "debootstrap"; }
MountIn proc proc /proc

step "apt installs the package and its dependencies"
cp "$deb" "$root/tmp/"
if ! { InRoot apt-get -q update >"$base/apt.log" 2>&1 &&
    InRoot apt-get -q install -y --no-install-recommends "/tmp/$(basename "$deb")" \
        >>"$base/apt.log" 2>&1; }; then
    tail -30 "$base/apt.log"
    fatal "apt-get install"
fi
ok "installed with $(grep -c '^Unpacking' "$base/apt.log") packages"
InRoot useradd --create-home --shell /bin/sh "$user"

step "vomb-calc replays tests/fixtures/tax_examples.tsv"
grep -v '^#' "$source_dir/tests/fixtures/tax_examples.tsv" | cut -f2-12 >"$root/tmp/cases.tsv"
expected=$(grep -v '^#' "$source_dir/tests/fixtures/tax_examples.tsv" | cut -f13-)
# Exit status 1: the fixture holds cases that fail by design.
status=0
answers=$(AsUser 'vomb-calc --batch < /tmp/cases.tsv') || status=$?
if [ "$status" -eq 1 ] && [ "$answers" = "$expected" ]; then
    ok "$(echo "$answers" | wc -l) cases, every answer as expected"
else
    fail "vomb-calc exit $status; differences: $(diff <(echo "$expected") <(echo "$answers") | head -5)"
fi

# RunAndEnd [WHO]: starts the program as the test user (or WHO), waits until it catches SIGTERM
# (its end signals are set up), and ends it with SIGTERM, which saves like closing the window.
# Fails unless it exits with 0.
data="$root/home/$user/.local/share/vomb/vomb.dat"
root_data="$root/root/.local/share/vomb/vomb.dat"
started_pid() {
    pid=$(cat "$root/tmp/vomb.pid" 2>/dev/null) && [ -n "$pid" ] && catches_term "$pid"
}
RunAndEnd() {
    As "${1:-$user}" 'vomb & echo $! > /tmp/vomb.pid; wait $!' >"$base/vomb.log" 2>&1 &
    local shell=$! pid="" status=0
    if ! wait_for 20 started_pid; then
        rm -f "$root/tmp/vomb.pid"
        echo "vomb never set up its end signals"
        [ -z "$pid" ] || kill -KILL "$pid"
        wait "$shell" || true
        return 1
    fi
    rm -f "$root/tmp/vomb.pid"
    kill -TERM "$pid"
    wait "$shell" || status=$?
    [ "$status" -eq 0 ] || { cat "$base/vomb.log"; return 1; }
}

# Root may write /usr/bin, yet its inputs go to its own home like everyone's: a file there would
# be found by every user, who could not write it.
step "root starts and ends vomb: its inputs go to /root, nothing beside /usr/bin/vomb"
if RunAndEnd root; then ok "vomb run by root ended with exit status 0"; else fail "root's run"; fi
check "/root/.local/share/vomb/vomb.dat, in bytes" 96 "$(stat -c %s "$root_data" 2>/dev/null || echo none)"
absent "root's run wrote nothing beside /usr/bin/vomb" "$root/usr/bin/vomb.dat"

step "vomb starts, is ended, and keeps its inputs in the user's data folder"
if RunAndEnd; then ok "vomb started and ended with exit status 0"; else fail "vomb's first run"; fi
check "the user's data file, in bytes" 96 "$(stat -c %s "$data" 2>/dev/null || echo none)"
folder=$(InRoot stat -c '%a %U' "/home/$user/.local/share/vomb" 2>&1 || true)
check "its folder is the user's, mode 700" "700 $user" "$folder"
absent "nothing written beside /usr/bin/vomb" "$root/usr/bin/vomb.dat"

step "a second start loads the file; a stray /usr/bin/vomb.dat changes nothing"
# What an older build run as root left beside the program: root's, readable by all.
stray_counts=()
for _ in $(seq 12); do stray_counts+=(77770000); done
write_slots "$root/usr/bin/vomb.dat" "${stray_counts[@]}"
chmod 644 "$root/usr/bin/vomb.dat"
cp "$root/usr/bin/vomb.dat" "$base/stray.dat"
# The typical case in ten-thousandths: profit 1000000,00, rates 24, 2 and 20, contribution
# 20000,00 split 28/4/3,6; slot 3 (reserved) holds a pattern the program must carry along.
write_slots "$data" 10000000000 240000 20000 $((0x0102030405060708)) 200000 0 0 0 200000000 \
    280000 40000 36000
cp "$data" "$base/typical.dat"
inode=$(stat -c %i "$data")
if RunAndEnd; then ok "vomb started and ended again"; else fail "vomb's second run"; fi
# Loaded, the inputs go back unchanged, by a fresh file; not loaded, the zeros of empty fields
# would replace them.
if cmp -s "$data" "$base/typical.dat" && [ "$(stat -c %i "$data")" != "$inode" ]; then
    ok "the second run loaded the inputs and saved them back unchanged"
else
    fail "after the second run: $(od -An -tx1 "$data" | head -3 | tr -s ' \n' ' ')"
fi
# Root's second run loads its own file, not the stray one, and leaves the stray one alone.
cp "$base/typical.dat" "$root_data"
inode=$(stat -c %i "$root_data")
if RunAndEnd root; then ok "vomb run by root again"; else fail "root's second run"; fi
if cmp -s "$root_data" "$base/typical.dat" && [ "$(stat -c %i "$root_data")" != "$inode" ]; then
    ok "root's second run loaded its own inputs and saved them back"
else
    fail "root's file after its second run: $(od -An -tx1 "$root_data" | head -3 | tr -s ' \n' ' ')"
fi
if cmp -s "$root/usr/bin/vomb.dat" "$base/stray.dat"; then
    ok "the stray /usr/bin/vomb.dat is byte for byte as it was"
else
    fail "the stray /usr/bin/vomb.dat changed"
fi
rm "$root/usr/bin/vomb.dat"

step "purge"
package_files=$(InRoot dpkg-query -L vomb | sort)
InRoot apt-get -q purge -y vomb >>"$base/apt.log" 2>&1 || fail "apt-get purge"
left=""
while IFS= read -r f; do
    # Folders such as /usr/share/icons belong to other packages too and stay.
    if [ -e "$root$f" ] && [ ! -d "$root$f" ]; then left+=" $f"; fi
done <<<"$package_files"
stray=$(cd "$root" && find usr -name '*vomb*')
check "purge leaves no vomb file in /usr" "" "$left$stray"
present "the user's saved inputs stay in the home folder" "$data"

echo "package test: $SECONDS s"
finish
