; The Windows installer, made by Debian's makensis (scripts/build-windows passes the defines):
; the program in Program Files, a Start-menu entry for all users, and an uninstaller registered
; in Apps & features. /S installs and uninstalls silently. The user's inputs, in %APPDATA%\vomb,
; stay when the program is removed.
;
; Defines: VERSION (major.minor.patch), OUTFILE, PROGRAM (the installed build's vomb.exe), CALC
; (vomb-calc.exe), LICENSES (a folder of licence files), PROGRAM_ICON (windows/vomb.ico).
Unicode true
; 64-bit only: Windows on which vomb runs is 64-bit, and the x86 stub would need WoW64.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS Win10

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define APPNAME "Расчёт налогов ИП"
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
VIAddVersionKey /LANG=1049 "ProductName" "vomb"
VIAddVersionKey /LANG=1049 "FileDescription" "${APPNAME}: установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "CompanyName" "vomb maintainers"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 vomb maintainers, лицензия MIT"
VIAddVersionKey /LANG=1033 "ProductName" "vomb"
VIAddVersionKey /LANG=1033 "FileDescription" "vomb, taxes of an individual entrepreneur: setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "vomb maintainers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 vomb maintainers, MIT License"

!define MUI_ICON "${PROGRAM_ICON}"
!define MUI_UNICON "${PROGRAM_ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "vomb"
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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "vomb maintainers"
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
