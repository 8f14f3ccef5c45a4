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
; Both end a running Tellorin first (asking, unless silent), and both fail, with the exit code
; 2 when silent, rather than leave a file unwritten or not removed: a setup that says it is done
; has put every file in place.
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
!include EndTellorin.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tellorin"
!define DESKTOP_KEY "Control Panel\Desktop"
!define USER_FOLDER "Programs\Tellorin" ; under %LOCALAPPDATA%

Name "Tellorin"
OutFile "${OUTFILE}"
BrandingText "Tellorin ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
; A file that cannot be written offers Retry or Cancel, never Ignore; silently, it cancels.
AllowSkipFiles off

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Tellorin"
VIAddVersionKey /LANG=1033 "FileDescription" "Tellorin setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

Var AllUsers ; 1 for an install for all users, 0 for the current user's
Var Saver    ; where Tellorin.scr goes
Var UserSaver ; where the install for the current user puts it, whichever this one is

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
        StrCpy $INSTDIR "$LOCALAPPDATA\${USER_FOLDER}"
        StrCpy $Saver "$INSTDIR\Tellorin.scr"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro UseLayout ""
!insertmacro UseLayout "un."
!insertmacro EndTellorin ""
!insertmacro EndTellorin "un."

Section "Tellorin" SecProgram
    SectionIn RO
    Call EndTellorin
    ; The program first, before anything else has changed: its file is the one most likely held.
    ${If} $AllUsers == 1
        SetOutPath "$SYSDIR"
    ${Else}
        SetOutPath "$INSTDIR"
    ${EndIf}
    File "${STAGE}/Tellorin.scr"
    SetOutPath "$INSTDIR"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/CREDITS.txt"
    File "${STAGE}/user-guide.html"
    ClearErrors
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    ${If} ${Errors}
        MessageBox MB_ICONSTOP "$INSTDIR\Uninstall.exe could not be written." /SD IDOK
        Abort "$INSTDIR\Uninstall.exe could not be written."
    ${EndIf}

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

; The uninstall key keeps the saver state that Tellorin replaced, for the uninstaller to give
; back: SCRNSAVE.EXE as PreviousScreenSaver and ScreenSaveActive as PreviousScreenSaveActive,
; each there only if the value was. Neither there is a state too: no saver chosen and the
; system's default for the rest.

; Copies the value NAME of the key KEY under ROOT into the record as RECORD, or removes RECORD
; where there is no such value.
!macro RecordValue ROOT KEY NAME RECORD
    ClearErrors
    ReadRegStr $0 ${ROOT} "${KEY}" "${NAME}"
    ${If} ${Errors}
        DeleteRegValue SHCTX "${UNINSTALL_KEY}" "${RECORD}"
    ${Else}
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "${RECORD}" $0
    ${EndIf}
!macroend

; $1 is 1 if the uninstall key under ROOT holds a record, 0 otherwise.
!macro HasRecord ROOT
    StrCpy $1 0
    ClearErrors
    ReadRegStr $0 ${ROOT} "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${IfNot} ${Errors}
        StrCpy $1 1
    ${EndIf}
    ClearErrors
    ReadRegStr $0 ${ROOT} "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
    ${IfNot} ${Errors}
        StrCpy $1 1
    ${EndIf}
!macroend

; The install for the other layout, when it has a record, gives this one its record.
!macro RecordOfLayout ROOT
    !insertmacro HasRecord ${ROOT}
    ${If} $1 = 1
        !insertmacro RecordValue ${ROOT} "${UNINSTALL_KEY}" "PreviousScreenSaver" "PreviousScreenSaver"
        !insertmacro RecordValue ${ROOT} "${UNINSTALL_KEY}" "PreviousScreenSaveActive" "PreviousScreenSaveActive"
    ${EndIf}
!macroend

; The state found is recorded, unless the current saver is already Tellorin's, installed before
; for either layout: what it replaced is then kept in the record of that earlier install, this
; layout's or else the other's, and a saver of Tellorin's is never what Tellorin replaced. Where
; there is no record at all, nothing but Tellorin is known to have been there.
Function RememberSaver
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $0 == "$SYSDIR\Tellorin.scr"
    ${OrIf} $0 == $UserSaver
        !insertmacro HasRecord SHCTX
        ${If} $1 = 0
            ${If} $AllUsers == 1
                !insertmacro RecordOfLayout HKCU
            ${Else}
                !insertmacro RecordOfLayout HKLM
            ${EndIf}
        ${EndIf}
    ${Else}
        !insertmacro RecordValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "PreviousScreenSaver"
        !insertmacro RecordValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "PreviousScreenSaveActive"
    ${EndIf}
FunctionEnd

Section "Make Tellorin the current screen saver" SecCurrent
    Call RememberSaver
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $Saver
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The screen saver, its licence, credits and user guide, and the uninstaller."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecCurrent} "Choose Tellorin in the Screen Saver settings now. Installed for you alone, it is listed there only while it is the chosen one."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    StrCpy $UserSaver "$LOCALAPPDATA\${USER_FOLDER}\Tellorin.scr"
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

; Deletes a file, offering Retry or Cancel where it cannot (silently, it cancels).
Function un.RemoveFile
    Exch $0
    ClearErrors
    Delete "$0"
    ${While} ${Errors}
        MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$0 could not be removed.$\n$\nRetry tries again; Cancel stops the uninstall." /SD IDCANCEL IDRETRY +2
            Abort "$0 could not be removed."
        ClearErrors
        Delete "$0"
    ${EndWhile}
    Pop $0
FunctionEnd

Section "un.Tellorin" UnSecProgram
    SectionIn RO
    Call un.EndTellorin
    ; The files first: an uninstall that stops on one of them leaves Tellorin registered, as it
    ; still is, to be removed again.
    Push "$Saver"
    Call un.RemoveFile
    Push "$INSTDIR\LICENSE.txt"
    Call un.RemoveFile
    Push "$INSTDIR\CREDITS.txt"
    Call un.RemoveFile
    Push "$INSTDIR\user-guide.html"
    Call un.RemoveFile
    ; Run in place (_?=) it cannot remove itself; whoever ran it so removes it afterwards.
    ${If} $EXEPATH != "$INSTDIR\Uninstall.exe"
        Push "$INSTDIR\Uninstall.exe"
        Call un.RemoveFile
    ${EndIf}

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
    ; Kept while the user's settings file is in it.
    RMDir "$INSTDIR"
SectionEnd

; Beside the program when its folder could be written, else the user's own copy.
Section /o "un.Your settings" UnSecSettings
    ${GetParent} $Saver $0
    Push "$0\Tellorin.ini"
    Call un.RemoveFile
    SetShellVarContext current
    Push "$LOCALAPPDATA\Tellorin\Tellorin.ini"
    Call un.RemoveFile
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
