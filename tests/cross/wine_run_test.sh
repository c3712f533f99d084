#!/usr/bin/env bash
# The Windows build's test runner (wine_run.sh) against a stand-in for Wine that answers from a
# script: a run that lost Wine's server is repeated and gives the next run's verdict and output
# alone, while a program's own failure, with whatever exit status and output, is passed on after
# one run, and a server that keeps failing ends as a failure after three runs.
set -euo pipefail

# shellcheck source=../programs/lib/test_lib.sh
source "$(dirname "$0")/../programs/lib/test_lib.sh"
runner="$(dirname "$0")/wine_run.sh"

# The stand-in: run N answers with line N of $work/answers, "STATUS|STDOUT|STDERR".
cat >"$work/wine" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$WORK/calls"
IFS='|' read -r status out err < <(sed -n "$(wc -l <"$WORK/calls")p" "$WORK/answers")
[ -z "$out" ] || echo "$out"
[ -z "$err" ] || echo "$err" >&2
exit "$status"
EOF
chmod +x "$work/wine"
lost='wine client error:0: recvmsg: Connection reset by peer'

# case: answers, expected exit status, expected standard output, expected runs, repeat noted
cases=(
    "1|partial|$lost;0|[  PASSED  ] 1 test.|"           0 "[  PASSED  ] 1 test." 2 yes
    "1|[  FAILED  ] 1 test.|boom"                        1 "[  FAILED  ] 1 test." 1 no
    "3|out|err"                                          3 "out"                  1 no
    "0|listed|$lost"                                     0 "listed"               1 no
    "1||$lost;1||$lost;1||$lost;0|never reached|"        1 ""                     3 yes
    "1||the program says wine client error: itself"      1 ""                     1 no
)
for ((i = 0; i < ${#cases[@]}; i += 5)); do
    answers=${cases[i]} status=${cases[i + 1]} out=${cases[i + 2]} runs=${cases[i + 3]}
    noted=${cases[i + 4]}
    tr ';' '\n' <<<"$answers" >"$work/answers"
    rm -f "$work/calls"
    actual_status=0
    WORK=$work WINE=$work/wine "$runner" prog.exe --gtest_filter=X >"$work/stdout" 2>"$work/stderr" ||
        actual_status=$?
    check "[$answers] exit status" "$status" "$actual_status"
    check "[$answers] standard output" "$out" "$(cat "$work/stdout")"
    check "[$answers] runs" "$runs" "$(wc -l <"$work/calls")"
    check "[$answers] arguments passed on" "prog.exe --gtest_filter=X" "$(head -1 "$work/calls")"
    if grep -q 'wine_run.sh: Wine lost its server' "$work/stderr"; then
        check "[$answers] repeat noted" "$noted" yes
    else
        check "[$answers] repeat noted" "$noted" no
    fi
done
finish
