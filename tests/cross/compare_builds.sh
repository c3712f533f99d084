#!/usr/bin/env bash
# Another system's build against this machine's, its programs run through a runner (an emulator
# or Wine): vomb-calc --batch must answer the fixture and the seeded cases with this build's bytes
# and exit status, in UTF-16 of either byte order as in UTF-8, and malformed UTF-16 with the same
# message and exit status 2; so must --explain of the fixture cases but for the working format's
# name, and a data file written on either side must load bit for bit on the other.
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

# Every byte and the exit status; some cases fail by design, which exits 1. With OTHER_INPUT the
# other build reads that file instead: the same cases in another encoding.
compare_batch() {
    local what=$1 input=$2 other_input=${3:-$2} host_status=0 other_status=0
    host tools/vomb-calc --batch <"$input" >"$work/host.out" || host_status=$?
    other tools/vomb-calc --batch <"$other_input" >"$work/other.out" || other_status=$?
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
# UTF-8 text as Windows tools write it: UTF-16 LE after its mark with CR LF line ends, or BE.
utf16() {
    if [ "$1" = LE ]; then
        printf '\xFF\xFE'
        sed 's/$/\r/' "$2" | iconv -f UTF-8 -t UTF-16LE
    else
        printf '\xFE\xFF'
        iconv -f UTF-8 -t UTF-16BE "$2"
    fi
}
grep -v '^#' "$fixture" | cut -f2-12 >"$work/examples"
compare_batch "the fixture's cases" "$work/examples"
host tests/cross/batch_cases "$cases" 20261215 >"$work/cases"
compare_batch "$cases seeded cases" "$work/cases"

# The answers to UTF-16 input are this build's answers to the same cases in UTF-8. Beside the
# fixture's cases, texts that the error answers quote: Cyrillic, and a character beyond the
# 16-bit range, which UTF-16 writes as a surrogate pair.
zeros=$(printf '\t0%.0s' {1..10})
{
    cat "$work/examples"
    printf '%s\n' "рубль$zeros" "100€$zeros" "1😀$zeros"
} >"$work/texts"
for order in LE BE; do
    utf16 "$order" "$work/texts" >"$work/texts.utf16"
    compare_batch "the fixture's cases and quoted texts in UTF-16$order, against UTF-8 here" \
        "$work/texts" "$work/texts.utf16"
done
# At most 100,000 of the seeded cases: an emulator's run of the million takes long.
head -n 100000 "$work/cases" >"$work/some-cases"
utf16 LE "$work/some-cases" >"$work/cases.utf16"
compare_batch "$(wc -l <"$work/some-cases") seeded cases in UTF-16LE with CR LF, against UTF-8 here" \
    "$work/some-cases" "$work/cases.utf16"
# Malformed UTF-16, a lone surrogate in the second line: the first line's answer, then one line
# on the error stream and exit status 2 on both sides.
{
    utf16 LE <(head -1 "$work/examples")
    printf '1\0\0\xD8\n\0'
} >"$work/malformed"
host_status=0 other_status=0
host tools/vomb-calc --batch <"$work/malformed" >"$work/host.out" 2>"$work/host.err" || host_status=$?
other tools/vomb-calc --batch <"$work/malformed" >"$work/other.out" 2>"$work/other.err" ||
    other_status=$?
if [ "$host_status" != 2 ] || [ "$other_status" != 2 ] || ! cmp -s "$work/host.out" "$work/other.out" ||
    ! cmp -s "$work/host.err" "$work/other.err" || [ "$(wc -l <"$work/other.err")" != 1 ]; then
    echo "compare_builds: vomb-calc --batch of the $name build on malformed UTF-16 differs" \
         "(exit status $other_status, here $host_status)" >&2
    cat "$work/host.err" "$work/other.err" >&2
    exit 1
fi
echo "compare_builds: vomb-calc --batch of the $name build on malformed UTF-16: exit status 2," \
     "the same answers and message: $(cat "$work/other.err")"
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
