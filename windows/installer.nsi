; The Windows installer, made by Debian's makensis (scripts/build-windows passes the defines):
; the program in Program Files, a Start-menu entry for all users, and an uninstaller registered
; in Apps & features. /S installs and uninstalls silently. The user's inputs, in %APPDATA%\vomb,
; stay when the program is removed.
;
; Defines: PRODUCT (the product's facts, product.nsh made from windows/product.nsh.in: VERSION,
; APPNAME, PUBLISHER, ...), OUTFILE, PROGRAM (the installed build's vomb.exe), CALC
; (vomb-calc.exe), LICENSES (a folder of licence files), PROGRAM_ICON (windows/vomb.ico).
Unicode true
; 64-bit only: Windows on which vomb runs is 64-bit, and the x86 stub would need WoW64.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS Win10

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!include "${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vomb"

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\vomb"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
; Windows numbers a version in four parts: VERSION's three and a build number, not used.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
; The file's properties in Russian and, for an English Windows, in English.
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "${APPNAME}: установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 ${PUBLISHER}, лицензия MIT"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "FileDescription" "vomb, taxes of an individual entrepreneur: setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

!define MUI_ICON "${PROGRAM_ICON}"
!define MUI_UNICON "${PROGRAM_ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; A program of the install folder that is running cannot be replaced or removed: the installer
; and the uninstaller look for one before they write or remove anything, and either the user
; closes it and retries or the run ends with nothing changed. Windows keeps a running program's
; file from being opened for writing (Wine too), which finds it whoever started it.

; $R1: FILE when $INSTDIR\FILE is there and cannot be opened for writing, else "".
!macro FIND_RUNNING FILE
  ${If} $R1 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
    ClearErrors
    FileOpen $R2 "$INSTDIR\${FILE}" a
    ${If} ${Errors}
      StrCpy $R1 "${FILE}"
    ${Else}
      FileClose $R2
    ${EndIf}
  ${EndIf}
!macroend

; Returns once no program of the install folder runs. Otherwise a silent run ends at once with
; exit status 2; the user is asked to close the program, and Cancel ends the run with status 1.
!macro CLOSE_PROGRAMS_FUNCTION UN WHAT
Function ${UN}ClosePrograms
  check:
    StrCpy $R1 ""
    !insertmacro FIND_RUNNING "vomb.exe"
    !insertmacro FIND_RUNNING "vomb-calc.exe"
    StrCmp $R1 "" done
    IfSilent 0 ask
    SetErrorLevel 2
    Quit
  ask:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Программа «${APPNAME}» сейчас запущена ($INSTDIR\$R1).$\r$\n$\r$\nЗакройте её и нажмите «Повторить» или нажмите «Отмена», чтобы прервать ${WHAT}." \
      IDRETRY check
    SetErrorLevel 1
    Quit
  done:
FunctionEnd
!macroend
!insertmacro CLOSE_PROGRAMS_FUNCTION "" "установку"
!insertmacro CLOSE_PROGRAMS_FUNCTION "un." "удаление"

Section "vomb"
  Call ClosePrograms
  SetShellVarContext all
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "/oname=vomb.exe" "${PROGRAM}"
  File "/oname=vomb-calc.exe" "${CALC}"
  SetOutPath "$INSTDIR\licenses"
  File /r "${LICENSES}/*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\vomb.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vomb.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Call un.ClosePrograms
  SetShellVarContext all
  SetRegView 64
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  Delete "$INSTDIR\vomb.exe"
  Delete "$INSTDIR\vomb-calc.exe"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
