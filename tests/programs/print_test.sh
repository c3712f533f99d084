#!/usr/bin/env bash
# Printing the report through a real CUPS: a private cupsd from a folder of the test's own, with
# a cups-pdf queue as the default printer. Ctrl+P in the real program opens Qt's print dialog,
# Enter prints to that printer, and the job must reach the queue and complete. What the program
# handed to CUPS (the job's document, kept in the spool) must be a PDF whose text holds every
# caption and figure; cups-pdf's own output is re-rendered, its text not extractable.
# Usage: print_test.sh PROGRAM. Skips (77) without Xvfb, CUPS or cups-pdf.
set -euo pipefail

program=$1
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
require cupsd lpadmin lpstat pdftotext pdffonts
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [ ! -x /usr/lib/cups/backend/cups-pdf ] || [ ! -f "$ppd" ]; then
    skip "cups-pdf is not installed (scripts/setup installs it)"
fi
id lp >/dev/null 2>&1 || skip "no user lp for cupsd to run its filters as"
use_xvfb

# cupsd refuses to run its filters as root: they run as lp, which must reach its folders.
cups=$work/cups
mkdir -p "$cups"/{etc/ppd,spool/tmp,cache,state,log}
chmod 755 "$work" "$cups"
chown -R lp:lp "$cups"/{spool,cache,log}
cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
LogLevel info
PreserveJobFiles Yes
PreserveJobHistory Yes
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$cups/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
Printcap $cups/printcap
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
CONF
# cups-pdf names its file after the job's title and number, in a folder that every run of this
# test as the same user shares: the job's number is this script's process id, which no run
# beside it has, instead of 1 in every private cupsd. cupsd takes it from its job cache, newer
# than the spool folder.
job=$$
printf '# Job cache file for CUPS\nNextJobId %d\n' "$job" >"$cups/cache/job.cache"
chown lp:lp "$cups/cache/job.cache"
cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >"$work/cupsd.stderr" 2>&1 &
pids+=("$!")
export CUPS_SERVER=$cups/cups.sock
wait_for 20 lpstat -r >/dev/null 2>&1 || fatal "cupsd did not start: $(cat "$work/cupsd.stderr")"
# A cupsd that answers may still refuse administration for a moment: asked again until it takes it.
add_printer() { lpadmin -p vomb-test -v cups-pdf:/ -P "$ppd" -E 2>"$work/lpadmin.stderr"; }
wait_for 20 add_printer || fatal "no printer added: $(cat "$work/lpadmin.stderr")"
wait_for 20 lpadmin -d vomb-test || fatal "the printer was not made the default"
check "the default printer" "system default destination: vomb-test" "$(lpstat -d)"

# cups-pdf writes its copy into the PDF folder in the job owner's home (from the user database,
# whatever HOME says), named after the job; the test removes what it made there.
pdf_folder=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
started=$(date +%s)
made_here() { find "$pdf_folder" -maxdepth 1 -name "*-job_$job.pdf" -newermt "@$started" 2>/dev/null; }
made() { [ -n "$(made_here)" ]; }
remove_made() { made_here | xargs -r -d '\n' rm -f; rmdir "$pdf_folder" 2>/dev/null || true; }
exit_hooks+=(remove_made)
start_program
main_window=$wid
type_typical_case

keys ctrl+p
dialog=$(window_named 'Печать' "$app_pid") || fatal "no print dialog"
wait_for 10 has_focus "$dialog" || fail "the print dialog did not take the focus"
keys Return
job_completed() { lpstat -W completed -o vomb-test 2>/dev/null | grep -q "^vomb-test-$job "; }
wait_for 60 job_completed ||
    fail "the job did not complete: $(lpstat -W all -o 2>&1) $(tail -n 5 "$cups/log/error_log" 2>&1)"
wait_for 10 has_focus "$main_window" || fail "the main window did not get the focus back"

document=$cups/spool/$(printf 'd%05d-001' "$job")
[ -s "$document" ] || fatal "no document of job $job in the spool: $(ls "$cups/spool")"
check "the job's document is a PDF" "%PDF" "$(head -c 4 "$document")"
text=$(pdftotext "$document" -)
expected=("Расчёт налогов ИП" "1000000,00" "24,00" "2,00" "20,00" "50000,00" "1800,00" "600,00"
    "20000,00" "28,00" "4,00" "3,60" "240000,00" "220000,00" "22,00" "126666,67" "633333,33"
    "76666,67" "339066,67" "33,91" "15730,34" "2247,19" "2022,47" Прибыль "Итого налогов"
    "Как получены результаты")
missing=()
for item in "${expected[@]}"; do
    grep -qF -- "$item" <<<"$text" || missing+=("$item")
done
check "every figure in the printed document" "" "${missing[*]}"
wait_for 10 made || fail "cups-pdf wrote no file into $pdf_folder"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
finish
