; The Windows installer: makensis -DVERSION=... -DBUILD=... -DPRESETS=... -DOUTFILE=... installer.nsi
; (tools/windows/installer passes them). Installs for all users:
;   $PROGRAMFILES64\Ostra Tolvane              the standalone app, ostra.exe, the presets as states
;   $COMMONFILES64\VST3\Ostra Tolvane.vst3     the VST3 bundle, where every VST3 host looks
;   $APPDATA\VST3 Presets\Halden Studio\Ostra Tolvane   the .vstpreset files (C:\ProgramData\...)
;   a Start menu entry, and an uninstaller registered with Windows that removes all of it.
; /S installs (and uninstall.exe /S removes) without a window.

; A 64-bit installer for 64-bit software: it needs no 32-bit layer (nor does Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Ostra Tolvane"
!define COMPANY "Halden Studio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OstraTolvane"
!define VST3_PRESETS "$APPDATA\VST3 Presets\${COMPANY}\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!include "MUI2.nsh"
!define MUI_ICON "${BUILD}\ostra-tolvane.ico"
!define MUI_UNICON "${BUILD}\ostra-tolvane.ico"

!insertmacro MUI_PAGE_LICENSE "${BUILD}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${BUILD}\${PRODUCT}.exe"
    File "${BUILD}\ostra.exe"
    File "${BUILD}\LICENSE.txt"
    File "${BUILD}\README.md"
    File "${BUILD}\CHANGELOG.md"
    SetOutPath "$INSTDIR\Presets"
    File "${PRESETS}\states\*.ostrastate"

    ; The bundle as a whole: a host reads its folder layout, not just the DLL.
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${BUILD}\${PRODUCT}.vst3"

    SetOutPath "${VST3_PRESETS}"
    File "${PRESETS}\vst3\*.vstpreset"

    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Named one by one: the install folder may have been chosen to hold other things too.
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\ostra.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\CHANGELOG.md"
    Delete "$INSTDIR\Presets\*.ostrastate"
    RMDir "$INSTDIR\Presets"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    Delete "${VST3_PRESETS}\*.vstpreset"
    RMDir "${VST3_PRESETS}"
    RMDir "$APPDATA\VST3 Presets\${COMPANY}"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
