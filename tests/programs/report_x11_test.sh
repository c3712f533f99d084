#!/usr/bin/env bash
# The account window and the report from the keyboard, in the real program on a real X server:
# Shift+F1 opens "Как получено" at the top or at the focused result and Esc closes it, its text
# is the account that vomb-calc --explain gives for the same inputs; Ctrl+Shift+C leaves a plain
# and an HTML table on the clipboard; Ctrl+Shift+S through Qt's save dialog writes a PDF whose
# text holds every caption and figure, in embedded fonts, all of them DejaVu Sans Condensed.
# With --no-condensed-font, the system shows the program no DejaVu Sans Condensed, only DejaVu
# Sans: a program that carries the font must still set the report in it.
# Usage: report_x11_test.sh PROGRAM VOMB-CALC [--no-condensed-font]. Skips (77) only when Xvfb
# cannot start.
set -euo pipefail

program=$1
calc=$2
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
require pdftotext pdffonts fc-list
if [ "${3:-}" = --no-condensed-font ]; then
    # fontconfig of the test's own, over a folder with DejaVu Sans alone.
    mkdir -p "$work/fonts"
    for face in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
        ln -s "/usr/share/fonts/truetype/dejavu/$face" "$work/fonts/$face"
    done
    cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$work/fonts</dir><cachedir>$work/fontconfig-cache</cachedir></fontconfig>
EOF
    export FONTCONFIG_FILE=$work/fonts.conf
    ! fc-list | grep -q Condensed || fatal "the test's fontconfig still shows a condensed font"
fi
use_xvfb
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
start_program
main_window=$wid

type_typical_case
typical=(pribil=1000000 np=24 mb=2 nds=20 vicheti=50000 scpf=1800 ncpf=600 esv=20000 c1p=28
    c2p=4 "c3p=3,6")
"$calc" --explain "${typical[@]}" >"$work/account.txt"
account=$(cat "$work/account.txt")
# Typed after the calculation: the account stays that of the results shown.
keys 7

# From the profit field: the account from its first line.
keys shift+F1
account_window=$(window_named 'Как получено' "$app_pid") || fatal "no account window"
wait_for 10 has_focus "$account_window" || fail "the account window did not take the focus"
check "Shift+F1 from an input: the account of the calculation shown" \
    "$account" "$(field_text "$(head -n 1 <<<"$account")")"
keys Escape
account_closed() { ! visible_window 'Как получено' "$app_pid"; }
wait_for 5 account_closed || fail "Esc did not close the account"
wait_for 10 has_focus "$main_window" || fail "the main window did not get the focus back"

# From the total in roubles: the caret at the first line of its block.
keys Tab Tab
keys shift+F1
account_window=$(window_named 'Как получено' "$app_pid") || fatal "no account window"
wait_for 10 has_focus "$account_window" || fail "the account window did not take the focus"
keys shift+End ctrl+c
inr_line=$(grep -m 1 '^Итого налогов (inr)' "$work/account.txt")
wait_for 5 clipboard_holds "$inr_line" || true
check "Shift+F1 from inr: the caret at its block" "$inr_line" "$clipboard"
keys Escape
wait_for 10 has_focus "$main_window" || fail "the main window did not get the focus back"

# The table: both formats, the figures with their locale-free numbers.
keys ctrl+shift+c
html_offered() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx 'text/html'; }
wait_for 5 html_offered || fail "no text/html on the clipboard"
xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx 'text/plain' ||
    fail "no text/plain on the clipboard"
html=$(xclip -o -selection clipboard -t text/html 2>/dev/null || true)
[[ "$html" == *'sdval="339066.67" sdnum="1049;0;0,00" x:num="339066.67">339066,67</td>'* ]] ||
    fail "the HTML table lacks inr's number: $html"
plain=$(xclip -o -selection clipboard -t text/plain 2>/dev/null || true)
check "text/plain: the first input" $'Прибыль\t1000000,00\tр.' "$(head -n 1 <<<"$plain")"
check "text/plain: 23 rows" 23 "$(wc -l <<<"$plain")"

# The PDF through Qt's own save dialog: the path typed over the suggested name.
keys ctrl+shift+s
dialog=$(window_named 'Экспорт в PDF' "$app_pid") || fatal "no save dialog"
wait_for 10 has_focus "$dialog" || fail "the save dialog did not take the focus"
pdf=$work/report.pdf
keys ctrl+a
xdotool type --delay 20 "$pdf"
keys Return
wait_for 20 test -s "$pdf" || fatal "no PDF written"
wait_for 10 has_focus "$main_window" || fail "the main window did not get the focus back"
text=$(pdftotext "$pdf" -)
expected=("Расчёт налогов ИП" "1000000,00" "24,00" "2,00" "20,00" "50000,00" "1800,00" "600,00"
    "20000,00" "28,00" "4,00" "3,60" "240000,00" "220000,00" "22,00" "126666,67" "633333,33"
    "76666,67" "339066,67" "33,91" "15730,34" "2247,19" "2022,47" Прибыль НП "Местн. бюджет" "Бюджет муниц. обр." "Сумма НДС"
    "Налоговая база" НДС Вычеты "Страховая ч. ПФ" "Накопит. ч. ПФ" "Единый соц. взнос"
    "Часть 1 соц. взноса" "Часть 2 соц. взноса" "Часть 3 соц. взноса" "Итого налогов"
    "$(head -n 1 <<<"$account")")
missing=()
for item in "${expected[@]}"; do
    grep -qF -- "$item" <<<"$text" || missing+=("$item")
done
check "every caption and figure in the PDF's text" "" "${missing[*]}"
not_embedded=$(pdffonts "$pdf" | tail -n +3 | awk '$(NF-4) != "yes"')
check "every font of the PDF embedded" "" "$not_embedded"
other_fonts=$(pdffonts "$pdf" | tail -n +3 | awk '$1 !~ /^([A-Z]{6}\+)?DejaVuSansCondensed(-Bold)?$/')
check "every font of the PDF DejaVu Sans Condensed" "" "$other_fonts"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
finish
