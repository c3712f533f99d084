#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the programs and the licences into
# Program Files, a Start-menu entry for all users and an uninstaller registered in Apps &
# features; the program started from that entry keeps its inputs in %APPDATA%\vomb and writes
# nothing into its own folder; a silent uninstall removes the program, the entry and the
# registration, and keeps the user's inputs.
# Usage: windows_installer_test.sh SETUP_EXE, with WINEPREFIX (a prepared prefix) in the
# environment.
set -euo pipefail

setup=$1
# shellcheck source=test_lib.sh
source "$(dirname "$0")/test_lib.sh"

present() { if [ -e "$2" ]; then ok "$1"; else fail "$1: no $2"; fi; }
absent() { if [ ! -e "$2" ]; then ok "$1"; else fail "$1: $2 is there"; fi; }

drive_c=$WINEPREFIX/drive_c
program_dir="$drive_c/Program Files/vomb"
entry="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Расчёт налогов ИП.lnk"
user_data="$drive_c/users/$(id -un)/AppData/Roaming/vomb/vomb.dat"
# A value of the uninstall key as Wine's registry file stores it (non-ASCII as \x escapes).
registered() {
    sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\vomb\]/,/^$/p' \
        "$WINEPREFIX/system.reg" | sed -n "s/^\"$1\"=//p"
}

# ---------------------------------------------------------------------------------------------
wine "$setup" /S
wineserver -w
for file in vomb.exe vomb-calc.exe uninstall.exe licenses/vomb-LICENSE.txt \
    licenses/Qt/LGPL-3.0-only.txt licenses/Qt/copyright licenses/DejaVu-fonts-copyright.txt; do
    present "installed: $file" "$program_dir/$file"
done
present "the Start-menu entry for all users" "$entry"
check "registered name" '"\x420\x430\x441\x447\x451\x442 \x43d\x430\x43b\x43e\x433\x43e\x432 \x418\x41f"' \
    "$(registered DisplayName)"
check "registered version" "\"$("$(dirname "$0")/../scripts/project-version")\"" \
    "$(registered DisplayVersion)"
check "registered publisher" '"vomb maintainers"' "$(registered Publisher)"
check "registered icon" '"C:\\Program Files\\vomb\\vomb.exe,0"' "$(registered DisplayIcon)"
check "registered quiet uninstall" '"\"C:\\Program Files\\vomb\\uninstall.exe\" /S"' \
    "$(registered QuietUninstallString)"
size=$(registered EstimatedSize | sed -n 's/^dword://p')
if [ -n "$size" ] && [ $((16#$size)) -gt 1000 ]; then
    ok "registered size $((16#$size)) KiB"
else
    fail "registered size: '$size'"
fi

# ---------------------------------------------------------------------------------------------
# The program from its Start-menu entry, on an Xvfb: a typed profit is saved at the close.
use_xvfb

wine start /unix "$entry"
if wid=$(wait_for 120 visible_window "^$title\$"); then
    ok "the Start-menu entry starts the program"
    wait_for 20 activated "$wid" || fail "the window $wid never became active"
    keys ctrl+a 5 0 0 0
    # Read back, so that the keys are known to be handled before the program is ended.
    expect_field "5000,00" "the profit typed into the installed program"
    wine taskkill /im vomb.exe >/dev/null 2>&1
    wineserver -w
    present "the installed program keeps the inputs in %APPDATA%\\vomb" "$user_data"
    check "the saved profit" 50000000 "$(od -An -t d8 -N 8 "$user_data" 2>/dev/null | tr -d ' ')"
    absent "nothing written into the program's folder" "$program_dir/vomb.dat"
else
    fail "no window after starting the Start-menu entry"
fi

# ---------------------------------------------------------------------------------------------
# The uninstaller copies itself to a temporary folder and returns at once: wait for its work.
wine "$program_dir/uninstall.exe" /S
wineserver -w
absent "the uninstaller removes the program's folder" "$program_dir"
absent "the uninstaller removes the Start-menu entry" "$entry"
check "the uninstaller removes the registration" "" "$(registered DisplayName)"
present "the user's inputs stay" "$user_data"

finish
