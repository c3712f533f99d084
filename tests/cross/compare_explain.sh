#!/usr/bin/env bash
# vomb-calc --explain, as text and as JSON, of two programs on every case of the fixture: the
# same exit status and the same bytes, but for the name of the working format each computes in.
# The other program may run under a runner: wine, an emulator, valgrind.
#
#   compare_explain.sh FIXTURE VOMB_CALC OTHER_VOMB_CALC [RUNNER ...]
#   e.g. compare_explain.sh tests/fixtures/tax_examples.tsv build/tools/vomb-calc \
#            build-windows/tools/vomb-calc.exe wine
set -euo pipefail

fixture=$1 calc=$2 other=$3
shift 3
runner=("$@")
names=(pribil np mb nds vicheti scpf ncpf esv c1p c2p c3p)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

format=$("$calc" --version | cut -d' ' -f3)
other_format=$("${runner[@]}" "$other" --version | tr -d '\r' | cut -d' ' -f3)
# The one place each form names the format: the text's second line, the JSON's last key.
same_format=(-e "2s/^Рабочий формат: $format (/Рабочий формат: $other_format (/"
             -e "s/, \"format\": \"$format\"}\$/, \"format\": \"$other_format\"}/")

cases=0
failures=0
while IFS=$'\t' read -r -a fields; do
    [[ ${#fields[@]} -eq 0 || ${fields[0]} == \#* ]] && continue
    arguments=()
    for i in "${!names[@]}"; do arguments+=("${names[i]}=${fields[i + 1]}"); done
    for form in --explain "--explain --json"; do
        read -ra options <<<"$form"
        status=0
        other_status=0
        "$calc" "${options[@]}" "${arguments[@]}" >"$work/out" 2>/dev/null || status=$?
        sed "${same_format[@]}" "$work/out" >"$work/expected"
        "${runner[@]}" "$other" "${options[@]}" "${arguments[@]}" >"$work/other" 2>/dev/null ||
            other_status=$?
        if [ "$status" != "$other_status" ] || ! cmp -s "$work/expected" "$work/other"; then
            echo "compare_explain: vomb-calc $form on '${fields[0]}' differs" \
                 "(exit status $other_status, $format $status)" >&2
            diff "$work/expected" "$work/other" | cut -c1-300 | head -20 >&2 || true
            failures=$((failures + 1))
        fi
    done
    cases=$((cases + 1))
done <"$fixture"

if [ "$cases" -lt 10 ]; then
    echo "compare_explain: only $cases cases in $fixture" >&2
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    echo "compare_explain: $failures of $((2 * cases)) accounts differ" >&2
    exit 1
fi
echo "compare_explain: vomb-calc --explain and --explain --json on $cases cases:" \
     "byte-identical but for the format ($format and $other_format)"
