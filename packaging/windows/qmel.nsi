; The QMel installer: qmel.exe in a folder of the user's own, a Start-menu
; shortcut that starts it in that folder (so its two settings files live
; beside it), and an uninstaller that takes everything away again.
;
;   makensis -DQMEL_EXE=<qmel.exe> [-DQMEL_EXE32=<32-bit qmel.exe>] -DOUTFILE=<setup.exe> -DVERSION=1.2.3.4 qmel.nsi
;
; With the 32-bit program the installer is a 32-bit program itself, so that
; it runs on 32-bit Windows, and installs the program that fits the system.

!ifndef QMEL_EXE | OUTFILE | VERSION
  !error "Define QMEL_EXE, OUTFILE and VERSION"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QMel"

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifdef QMEL_EXE32
Target x86-unicode
!include "x64.nsh"
!else
; Only the 64-bit program: so is its installer.
Target amd64-unicode
!endif
Name "QMel ${VERSION}"
OutFile "${OUTFILE}"
; Per user: the program writes its settings beside itself, which a folder
; under Program Files would not allow.
InstallDir "$LOCALAPPDATA\Programs\QMel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel user
SetCompressor /SOLID lzma
ShowInstDetails nevershow

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1045 "ProductName" "Qmel"
VIAddVersionKey /LANG=1045 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "FileDescription" "QMel setup"
VIAddVersionKey /LANG=1045 "LegalCopyright" ""

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "QMel"
    SetShellVarContext current
    ; The install folder's parent ("Programs") is the user's when it is
    ; there already; made here, the uninstaller takes it away when empty.
    ${GetParent} "$INSTDIR" $0
    ${IfNot} ${FileExists} "$0\*.*"
        WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolder" "$0"
    ${EndIf}
    SetOutPath "$INSTDIR"
!ifdef QMEL_EXE32
    ${If} ${RunningX64}
        File "/oname=qmel.exe" "${QMEL_EXE}"
    ${Else}
        File "/oname=qmel.exe" "${QMEL_EXE32}"
    ${EndIf}
!else
    File "/oname=qmel.exe" "${QMEL_EXE}"
!endif
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; A shortcut starts in the output path at the time it is made: the install folder.
    CreateDirectory "$SMPROGRAMS\QMel"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\QMel\QMel.lnk" "$INSTDIR\qmel.exe" "" "$INSTDIR\qmel.exe" 0
    CreateShortcut "$SMPROGRAMS\QMel\Uninstall QMel.lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "QMel"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\qmel.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\QMel\QMel.lnk"
    Delete "$SMPROGRAMS\QMel\Uninstall QMel.lnk"
    RMDir "$SMPROGRAMS\QMel"
    Delete "$INSTDIR\qmel.exe"
    ; The settings the program wrote beside itself.
    Delete "$INSTDIR\QMel_DBoyPath.ini"
    Delete "$INSTDIR\Qmel_DBoyRoms.ini"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "MadeFolder"
    ${If} $0 != ""
        RMDir "$0"
    ${EndIf}
    ; The DOSBox settings the program wrote for its DOSBox starts, and any
    ; left half-written; whatever else the folder holds stays with it.
    Delete "$LOCALAPPDATA\QMel\dosbox.conf"
    Delete "$LOCALAPPDATA\QMel\dosbox.conf.*.new"
    RMDir "$LOCALAPPDATA\QMel"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
