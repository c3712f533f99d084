#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the programs and the licences into
# Program Files, a Start-menu entry for all users and an uninstaller registered in Apps &
# features; the program started from that entry keeps its inputs in %APPDATA%\vomb and writes
# nothing into its own folder; while it runs, a silent install or uninstall ends with a non-zero
# exit status and changes nothing, the interactive install asks for it to be closed and its
# Cancel changes nothing, and both succeed once it has ended; a silent uninstall removes
# the program, the entry and the registration, and keeps the user's inputs.
# With tests/programs/helpers/version_info.cpp's program, also the version information of the installer and of
# the installed programs.
# Usage: windows_installer_test.sh SETUP_EXE [VERSION_INFO_EXE], with WINEPREFIX (a prepared
# prefix) in the environment.
set -euo pipefail

setup=$1
version_info=${2:-}
version=$("$(dirname "$0")/../../scripts/project-version")
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"
# shellcheck source=lib/version_info_lib.sh
source "$(dirname "$0")/lib/version_info_lib.sh"

drive_c=$WINEPREFIX/drive_c
program_dir="$drive_c/Program Files/vomb"
entry="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Расчёт налогов ИП.lnk"
user_data="$drive_c/users/$(id -un)/AppData/Roaming/vomb/vomb.dat"
# A value of the uninstall key as Wine's registry file stores it (non-ASCII as \x escapes).
registered() {
    sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\vomb\]/,/^$/p' \
        "$WINEPREFIX/system.reg" | sed -n "s/^\"$1\"=//p"
}

# The uninstall key as the programs read it now: Wine writes its registry file only later.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vomb'
registered_now() {
    wine reg query "$uninstall_key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_SZ *//p"
}

# Everything the install made, dated back, so that whatever a later run writes, replaces or removes
# there shows as changed (the folders' dates change with their entries).
date_back_install() {
    find "$program_dir" "$entry" -exec touch -d '2020-01-01 00:00' {} + 2>/dev/null || true
}
changed_in_install() { find "$program_dir" "$entry" -newermt '2020-01-02' 2>/dev/null; }

# The uninstaller started as Apps & features starts it hands over to a copy of itself in a
# temporary folder and returns at once.
uninstaller_copy_ended() { ! pgrep -f 'nsu[^\\]*\.tmp\\Un\.exe' >/dev/null; }

# While the installed program runs, neither a silent install nor a silent uninstall may start:
# each ends with a non-zero exit status before it has written or removed anything.
check_refused_while_running() {
    local status short_dir
    date_back_install
    # An older version stands installed: a run that went ahead would write its own.
    wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 0.9.0 /f /reg:64 >/dev/null 2>&1
    check "the installed version stands at 0.9.0" "0.9.0" "$(registered_now DisplayVersion)"

    status=0
    wine "$setup" /S || status=$?
    if [ "$status" -ne 0 ]; then
        ok "a silent install while the program runs ends with exit status $status"
    else
        fail "a silent install while the program runs ended with exit status 0"
    fi
    check "the refused install changed no file" "" "$(changed_in_install)"
    check "the refused install left the registration" "0.9.0" "$(registered_now DisplayVersion)"

    wine 'C:\Program Files\vomb\uninstall.exe' /S
    wait_for 60 uninstaller_copy_ended || fail "the uninstaller's copy never ended"
    check "the uninstaller started as Apps & features starts it removed nothing" "" \
        "$(changed_in_install)"
    # Run in place (_?=, with the folder's short name: the argument takes no quotes), the
    # uninstaller gives its own exit status.
    short_dir=$(winepath -s 'C:\Program Files\vomb' 2>/dev/null | tr -d '\r')
    status=0
    wine 'C:\Program Files\vomb\uninstall.exe' /S "_?=$short_dir" || status=$?
    if [ "$status" -ne 0 ]; then
        ok "a silent uninstall while the program runs ends with exit status $status"
    else
        fail "a silent uninstall while the program runs ended with exit status 0"
    fi
    check "the refused uninstall removed no file" "" "$(changed_in_install)"
    present "the refused uninstall left the program" "$program_dir/vomb.exe"
    present "the refused uninstall left the Start-menu entry" "$entry"
    check "the refused uninstall left the registration" "0.9.0" "$(registered_now DisplayVersion)"
}

# The installer with its pages, while the program runs: past the folder page a box asks for the
# program to be closed; Retry with the program still running asks again, Cancel ends the install
# with exit status 1 and nothing changed. The box has the installer's caption.
installer_window() {  # installer_window KNOWN_ID...: a window of the installer not among those
    local id
    for id in $(xdotool search --onlyvisible --name "^Установка $title" 2>/dev/null); do
        [[ " $* " == *" $id "* ]] || { echo "$id" && return 0; }
    done
    return 1
}
check_box_while_running() {
    local setup_pid page box again status
    date_back_install
    wine "$setup" >/dev/null 2>&1 &
    setup_pid=$!
    pids+=("$setup_pid")
    if ! page=$(wait_for 60 installer_window); then
        fail "no installer window"
    elif ! wait_for 20 activated "$page"; then
        fail "the installer's window $page never became active"
    else
        # The folder page is the last before the files: Return is its Install button.
        keys Return
        if ! box=$(wait_for 30 installer_window "$page"); then
            fail "no box about the running program"
        else
            ok "the installer asks for the running program to be closed"
            wait_for 20 activated "$box" || fail "the box $box never became active"
            keys Return
            if again=$(wait_for 30 installer_window "$page" "$box"); then
                ok "Retry while the program still runs asks again"
                wait_for 20 activated "$again" || fail "the box $again never became active"
            else
                fail "Retry while the program still runs: no box again"
            fi
            keys Escape
        fi
    fi
    # A failure above leaves the installer open: it is killed after the wait.
    await_exit "$setup_pid" 30 "Cancel in the box"
    check "Cancel in the box: exit status" 1 "$status"
    check "the cancelled install changed no file" "" "$(changed_in_install)"
}

# ---------------------------------------------------------------------------------------------
wine "$setup" /S
wineserver -w
for file in vomb.exe vomb-calc.exe uninstall.exe licenses/vomb-LICENSE.txt \
    licenses/Qt/LGPL-3.0-only.txt licenses/Qt/copyright licenses/DejaVu-fonts-copyright.txt; do
    present "installed: $file" "$program_dir/$file"
done
present "the Start-menu entry for all users" "$entry"
if [ -n "$version_info" ]; then
    check_version_info "$version_info" "$version" "$setup" "Расчёт налогов ИП: установка" \
        "vomb, taxes of an individual entrepreneur: setup"
    check_version_info "$version_info" "$version" "$program_dir/vomb.exe" \
        "Налоги и взносы индивидуального предпринимателя" \
        "Taxes and contributions of an individual entrepreneur"
fi
check "registered name" '"\x420\x430\x441\x447\x451\x442 \x43d\x430\x43b\x43e\x433\x43e\x432 \x418\x41f"' \
    "$(registered DisplayName)"
check "registered version" "\"$version\"" "$(registered DisplayVersion)"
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
# The program from its Start-menu entry, on an Xvfb: a typed profit is saved at the close. The
# version checks above ran Wine without a display: their session ends first, or the program's
# window would open on that session's desktop, not on this Xvfb.
wineserver -w
use_xvfb

wine start /unix "$entry"
if wid=$(wait_for 120 visible_window "^$title\$"); then
    ok "the Start-menu entry starts the program"
    wait_for 20 activated "$wid" || fail "the window $wid never became active"
    keys ctrl+a 5 0 0 0
    # Read back, so that the keys are known to be handled before the program is ended.
    expect_field "5000,00" "the profit typed into the installed program"
    check_refused_while_running
    check_box_while_running
    wine taskkill /im vomb.exe >/dev/null 2>&1
    wineserver -w
    present "the installed program keeps the inputs in %APPDATA%\\vomb" "$user_data"
    check "the saved profit" 50000000 "$(od -An -t d8 -N 8 "$user_data" 2>/dev/null | tr -d ' ')"
    absent "nothing written into the program's folder" "$program_dir/vomb.dat"
else
    fail "no window after starting the Start-menu entry"
fi

# ---------------------------------------------------------------------------------------------
# The program has ended: the same install now goes ahead and writes its own version again.
status=0
wine "$setup" /S || status=$?
wineserver -w
check "a silent install after the program ended: exit status" 0 "$status"
check "the install after the program ended registers its version" "\"$version\"" \
    "$(registered DisplayVersion)"
if [ -n "$(changed_in_install)" ]; then
    ok "the install after the program ended wrote the files"
else
    fail "the install after the program ended wrote no file"
fi

# The uninstaller in place, for its exit status: all but itself and its folder go.
status=0
wine 'C:\Program Files\vomb\uninstall.exe' /S "_?=$(winepath -s 'C:\Program Files\vomb' | tr -d '\r')" ||
    status=$?
wineserver -w
check "a silent uninstall in place after the program ended: exit status" 0 "$status"
absent "the uninstall in place removes the program" "$program_dir/vomb.exe"
check "the uninstall in place removes the registration" "" "$(registered DisplayName)"

# As Apps & features runs it: it copies itself to a temporary folder and returns at once, so the
# test waits for its work; it also removes the uninstaller the run in place had to leave.
wine "$program_dir/uninstall.exe" /S
wineserver -w
absent "the uninstaller removes the program's folder" "$program_dir"
absent "the uninstaller removes the Start-menu entry" "$entry"
check "the uninstaller removes the registration" "" "$(registered DisplayName)"
present "the user's inputs stay" "$user_data"

finish
