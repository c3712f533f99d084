#!/usr/bin/env bash
# vomb-calc --explain as a script meets it: the exit status of a calculation, of a failed one and
# of a bad argument; JSON that a parser reads, with the results in the order of the batch answers.
#
#   explain_cli_test.sh VOMB_CALC
set -uo pipefail
# shellcheck source=lib/test_lib.sh
. "$(dirname "$0")/lib/test_lib.sh"

calc=$1
typical=(pribil=1000000 np=24 mb=2 nds=20 vicheti=50000 scpf=1800 ncpf=600 esv=20000 c1p=28 c2p=4
         "c3p=3,6")

# run NAME ARGS...: the program's standard output, error output and exit status in $work/NAME.*
run() {
    local name=$1
    shift
    "$calc" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
status() { cat "$work/$1.status"; }

# The keys of a JSON object in order, or of each result, as one line: what the parser read.
json_keys() {
    python3 -c '
import json, sys
account = json.load(open(sys.argv[1]))
if sys.argv[2] == "top":
    print(" ".join(account))
elif sys.argv[2] == "names":
    print(" ".join(r["name"] for r in account["results"]))
else:
    print(sorted({" ".join(r) for r in account["results"]}))
' "$work/$1.out" "$2"
}

run text --explain "${typical[@]}"
check "exit status of the account as text" 0 "$(status text)"
check "its first line" "Как получены результаты" "$(head -n 1 "$work/text.out")"
check "the text's last check" "  15730,34 + 2247,19 + 2022,47 = 20000,00 — верно" \
    "$(sed -n '$p' "$work/text.out")"

run json --explain --json "${typical[@]}"
check "exit status of the account as JSON" 0 "$(status json)"
if python3 -m json.tool "$work/json.out" >/dev/null; then
    ok "the account is well-formed JSON"
else
    fail "the account is no JSON: $(head -c 300 "$work/json.out")"
fi
check "one line of JSON" 1 "$(wc -l <"$work/json.out")"
check "the account's keys" "inputs results x s checks format" "$(json_keys json top)"
check "the results in the batch answers' order" "npr mbr bmor bmop snds nb ndsr inr inp c1r c2r c3r" \
    "$(json_keys json names)"
check "every result's keys" "['name caption unit value working count halfway_count halfway_kopecks plain exact difference_kopecks stage zero_by_rule formula figures']" \
    "$(json_keys json keys)"
check "snds" '"snds", "caption": "Сумма НДС", "unit": "р.", "value": "126666,67"' \
    "$(grep -o '"snds", "caption": "[^"]*", "unit": "[^"]*", "value": "[^"]*"' "$work/json.out")"

# A calculation that fails: exit status 1, and the step and message in place of the account.
run failed --explain --json pribil=100 nds=-100
check "exit status of a failed calculation" 1 "$(status failed)"
check "its JSON" '{"error": "Floating point division by zero", "step": "snds"}' "$(cat "$work/failed.out")"
python3 -m json.tool "$work/failed.out" >/dev/null || fail "the failure is no JSON"
run failed_text --explain pribil=100 nds=-100
check "exit status of a failed calculation as text" 1 "$(status failed_text)"
check "its last line but one" "  Floating point division by zero." "$(tail -n 2 "$work/failed_text.out" | head -n 1)"

# A bad argument: exit status 2 and the message the plain mode gives, nothing on the output.
for args in "pribil=abc" "profit=5" "np=1 np=2"; do
    read -ra arguments <<<"$args"
    run plain "${arguments[@]}"
    for form in --explain "--explain --json"; do
        read -ra options <<<"$form"
        run bad "${options[@]}" "${arguments[@]}"
        check "exit status of $form $args" 2 "$(status bad)"
        check "message of $form $args" "$(cat "$work/plain.err")" "$(cat "$work/bad.err")"
        check "output of $form $args" "" "$(cat "$work/bad.out")"
    done
done
check "the plain mode's exit status for a bad argument" 2 "$(status plain)"
finish
