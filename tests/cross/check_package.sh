#!/usr/bin/env bash
# The Debian package cross-built for another processor (scripts/build-deb OUT ARCH): of that
# architecture, its programs built for the cross build's processor, held to the very Qt of that
# architecture it was built against, lintian-clean; and its vomb-calc, run through the runner on
# the libraries of that architecture, answers the fixture cases with this machine's bytes.
#
#   check_package.sh DEB ARCH HOST_BUILD CROSS_BUILD RUNNER    e.g. ... arm64 build build-arm64 qemu-aarch64
set -euo pipefail

deb=$1 arch=$2 host_build=$3 cross_build=$4
read -ra runner <<<"$5"
fixture=$(dirname "$0")/../fixtures/tax_examples.tsv
# shellcheck source=../programs/lib/test_lib.sh
source "$(dirname "$0")/../programs/lib/test_lib.sh"
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }

field=$(dpkg-deb -f "$deb" Architecture)
[ "$field" = "$arch" ] || fail "Architecture: $field, not $arch"
qt=$(dpkg-query -W -f='${Version}' "qt6-base-private-dev:$arch" | sed 's/[+-].*//')
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *"qt6-base-abi (= $qt)"* ]] || fail "Depends has no qt6-base-abi (= $qt): $depends"

dpkg-deb -x "$deb" "$work/root"
expected=$(machine "$cross_build/tools/vomb-calc")
for program in vomb vomb-calc; do
    actual=$(machine "$work/root/usr/bin/$program")
    [ "$actual" = "$expected" ] || fail "usr/bin/$program is built for $actual, not $expected"
done

grep -v '^#' "$fixture" | cut -f2-12 >"$work/cases"
host_status=0 package_status=0
"$host_build/tools/vomb-calc" --batch <"$work/cases" >"$work/host.out" || host_status=$?
"${runner[@]}" "$work/root/usr/bin/vomb-calc" --batch <"$work/cases" >"$work/package.out" 2>&1 ||
    package_status=$?
if [ "$host_status" != "$package_status" ] || ! cmp -s "$work/host.out" "$work/package.out"; then
    fail "the package's vomb-calc --batch (exit status $package_status) differs from this build's" \
        "(exit status $host_status): $(diff "$work/host.out" "$work/package.out" | head -n 5)"
fi

# Lintian refuses nothing for root but says so on standard error.
if ! out=$(lintian --fail-on error,warning "$deb" 2>/dev/null); then
    fail "lintian: $out"
fi

[ "$failures" -ne 0 ] ||
    echo "check_package: $(basename "$deb"): $arch, $expected, Qt $qt, lintian clean;" \
        "vomb-calc answers $(wc -l <"$work/cases") cases as this build's${out:+ (lintian: $out)}"
finish
