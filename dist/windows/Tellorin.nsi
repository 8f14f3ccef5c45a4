; The setup program of Tellorin for Windows, made by makensis from the folder that also makes the
; zip (dist/windows/CMakeLists.txt gives VERSION, PUBLISHER, STAGE, ICON and OUTFILE).
;
; Run with administrator rights it installs for all users: Tellorin.scr into the system folder,
; where the Screen Saver settings list every saver, the documents and the uninstaller into
; Program Files\Tellorin, the uninstaller registered under HKLM. Otherwise, or with /CurrentUser,
; it installs for the current user into %LOCALAPPDATA%\Programs\Tellorin, registered under HKCU.
; /S runs it, and the uninstaller, without a window; the uninstaller's /RemoveSettings also
; removes the user's settings file, which it keeps otherwise.
;
; Tellorin.scr is a 64-bit program, so the setup program is one too: it sees the real System32
; and the registry's 64-bit view, where a 32-bit one would be redirected to SysWOW64 and
; WOW6432Node.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel highest

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tellorin"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "Tellorin"
OutFile "${OUTFILE}"
BrandingText "Tellorin ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Tellorin"
VIAddVersionKey /LANG=1033 "FileDescription" "Tellorin setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

Var AllUsers ; 1 for an install for all users, 0 for the current user's
Var Saver    ; where Tellorin.scr goes

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the Screen Saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The two layouts. SetShellVarContext also points SHCTX, the registry root of the uninstall
; key, at HKLM or HKCU.
!macro UseLayout UN
Function ${UN}UseLayout
    ${If} $AllUsers == 1
        SetShellVarContext all
        StrCpy $INSTDIR "$PROGRAMFILES64\Tellorin"
        StrCpy $Saver "$SYSDIR\Tellorin.scr"
    ${Else}
        SetShellVarContext current
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Tellorin"
        StrCpy $Saver "$INSTDIR\Tellorin.scr"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro UseLayout ""
!insertmacro UseLayout "un."

Section "Tellorin" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/CREDITS.txt"
    File "${STAGE}/user-guide.html"
    ${If} $AllUsers == 1
        SetOutPath "$SYSDIR"
    ${EndIf}
    File "${STAGE}/Tellorin.scr"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Tellorin"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$Saver,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${If} $AllUsers == 1
        ${GetSize} "$SYSDIR" "/M=Tellorin.scr /S=0K /G=0" $1 $2 $3
        IntOp $0 $0 + $1
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The saver that was current goes into the uninstall key, so that removing Tellorin brings it back.
Section "Make Tellorin the current screen saver" SecCurrent
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
    ${AndIf} $0 != $Saver
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
    ${EndIf}
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaveActive" $0
    ${EndIf}
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $Saver
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The screen saver, its licence, credits and user guide, and the uninstaller."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecCurrent} "Choose Tellorin in the Screen Saver settings now. Installed for you alone, it is listed there only while it is the chosen one."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ; An administrator may still want Tellorin for himself alone.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CurrentUser" $1
    ${If} ${Errors}
        UserInfo::GetAccountType
        Pop $1
        ${If} $1 == "Admin"
            StrCpy $AllUsers 1
        ${EndIf}
    ${EndIf}
    ${If} $AllUsers != 1
        StrCpy $AllUsers 0
        ; The settings list a saver outside the system folder only while it is the current one.
        !insertmacro SetSectionFlag ${SecCurrent} ${SF_RO}
    ${EndIf}
    Call UseLayout
FunctionEnd

Function OpenScreenSaverSettings
    Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Section "un.Tellorin" UnSecProgram
    SectionIn RO
    ; Tellorin stops being the current saver; the one it replaced comes back.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $0 == $Saver
        ClearErrors
        ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver"
        ${If} ${Errors}
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${Else}
            WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
        ${EndIf}
        ClearErrors
        ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
        ${If} ${Errors}
            DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
        ${Else}
            WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $0
        ${EndIf}
    ${EndIf}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"

    Delete "$Saver"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\CREDITS.txt"
    Delete "$INSTDIR\user-guide.html"
    Delete "$INSTDIR\Uninstall.exe"
    ; Kept while the user's settings file is in it.
    RMDir "$INSTDIR"
SectionEnd

; Beside the program when its folder could be written, else the user's own copy.
Section /o "un.Your settings" UnSecSettings
    ${GetParent} $Saver $0
    Delete "$0\Tellorin.ini"
    SetShellVarContext current
    Delete "$LOCALAPPDATA\Tellorin\Tellorin.ini"
    RMDir "$LOCALAPPDATA\Tellorin"
    RMDir "$INSTDIR"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${UnSecProgram} "The screen saver, its documents and its entry in Apps."
    !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Your display settings of Tellorin, kept unless you tick this."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

; The uninstaller was written for one layout: the one whose key names its folder.
Function un.onInit
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        UserInfo::GetAccountType
        Pop $1
        ${If} $1 != "Admin"
            MessageBox MB_ICONSTOP "Tellorin was installed for all users: run the uninstaller as an administrator." /SD IDOK
            Abort
        ${EndIf}
        StrCpy $AllUsers 1
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/RemoveSettings" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecSettings}
    ${EndIf}
    Call un.UseLayout
FunctionEnd
