#!/usr/bin/env bash
# Another system's build against this machine's, its programs run through a runner (an emulator
# or Wine): vomb-calc --batch must answer the fixture and the seeded cases with this build's bytes
# and exit status, so must --explain of the fixture cases but for the working format's name, and a
# data file written on either side must load bit for bit on the other.
#
#   compare_builds.sh NAME HOST_BUILD OTHER_BUILD CASES RUNNER [PATHS]
#     NAME    the other build in the messages, e.g. aarch64-linux-gnu or Windows
#     CASES   how many seeded cases --batch answers
#     RUNNER  the command that runs the other build's programs: qemu-aarch64, wine
#     PATHS   the command that names a file of this machine for those programs (winepath -w);
#             without it, they name it alike
set -euo pipefail

name=$1 host_build=$2 other_build=$3 cases=$4
read -ra runner <<<"$5"
read -ra paths <<<"${6:-}"
here=$(dirname "$0")
fixture=$here/../fixtures/tax_examples.tsv
exe=""
[ ! -e "$other_build/tools/vomb-calc.exe" ] || exe=.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

other_path() {
    if [ ${#paths[@]} -eq 0 ]; then echo "$1"; else "${paths[@]}" "$1" 2>/dev/null; fi
}
# host PROGRAM ARGUMENT... and other PROGRAM ARGUMENT...: a program of either build by its path
# in the build folder, the other's through the runner.
host() { "$host_build/$1" "${@:2}"; }
other() { "${runner[@]}" "$other_build/$1$exe" "${@:2}"; }

# Every byte and the exit status; some cases fail by design, which exits 1.
compare_batch() {
    local what=$1 input=$2 host_status=0 other_status=0
    host tools/vomb-calc --batch <"$input" >"$work/host.out" || host_status=$?
    other tools/vomb-calc --batch <"$input" >"$work/other.out" || other_status=$?
    if [ "$host_status" != "$other_status" ] || ! cmp -s "$work/host.out" "$work/other.out"; then
        echo "compare_builds: vomb-calc --batch of the $name build on $what differs" \
             "(exit status $other_status, here $host_status)" >&2
        cmp "$work/host.out" "$work/other.out" >&2 || true
        diff <(paste "$input" "$work/host.out") <(paste "$input" "$work/other.out") | head -20 >&2 || true
        exit 1
    fi
    echo "compare_builds: vomb-calc --batch of the $name build on $what: byte-identical," \
         "exit status $host_status ($(grep -c '^error' "$work/host.out" || true) errors among them)"
}
grep -v '^#' "$fixture" | cut -f2-12 >"$work/examples"
compare_batch "the fixture's cases" "$work/examples"
host tests/cross/batch_cases "$cases" 20261215 >"$work/cases"
compare_batch "$cases seeded cases" "$work/cases"
echo "compare_builds: $(host tools/vomb-calc --version) here, $(other tools/vomb-calc --version | tr -d '\r')" \
     "on $name"

bash "$here/compare_explain.sh" "$fixture" "$host_build/tools/vomb-calc" \
    "$other_build/tools/vomb-calc$exe" "${runner[@]}"

# A data file from each side, loaded on the other; both files must be the same bytes. A Windows
# program ends its lines with CR LF.
host tests/cross/data_file_tool write "$work/host.dat"
other tests/cross/data_file_tool write "$(other_path "$work/other.dat")"
cmp "$work/host.dat" "$work/other.dat"
host tests/cross/data_file_tool read "$work/host.dat" >"$work/host.txt"
other tests/cross/data_file_tool read "$(other_path "$work/host.dat")" |
    tr -d '\r' >"$work/other-reads-host.txt"
host tests/cross/data_file_tool read "$work/other.dat" >"$work/host-reads-other.txt"
diff "$work/host.txt" "$work/other-reads-host.txt"
diff "$work/host.txt" "$work/host-reads-other.txt"
echo "compare_builds: a data file written by either build loads bit for bit in the other ($name)"
