; Ending every Tellorin that runs (the saver, a preview, the settings dialog) before the setup
; replaces its file or the uninstaller removes it. Windows keeps the file of a running program
; locked, so it could be neither written nor deleted, and a settings dialog left open could write
; its settings file again after the uninstaller.
;
; The close request comes first, a WM_CLOSE to each of its windows, as a user's closing one
; sends it: the program then ends as it always does, a settings dialog as by Escape. A process
; that is still there after a while (a preview, whose only window lives inside its host's) is
; ended by force.

!include LogicLib.nsh
!include WinMessages.nsh

!define TELLORIN_IMAGE "Tellorin.scr"
!define TH32CS_SNAPPROCESS 0x2
!define PROCESS_TERMINATE_SYNCHRONIZE 0x100001
!define PROCESSENTRY32W_SIZE 568 ; as a 64-bit program has it
!define CLOSE_ROUND_MS 250
!define CLOSE_ROUNDS 60 ; 15 s for a clean end
!define TERMINATE_WAIT_MS 5000

!macro EndTellorin UN
; Posts a close request to every visible top-level window of the process $R6.
Function ${UN}CloseWindowsOfProcess
    Push $0
    Push $1
    System::Call 'user32::FindWindowExW(p 0, p 0, p 0, p 0) p .r0'
    ${DoWhile} $0 P<> 0
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
        ${If} $1 = $R6
            System::Call 'user32::IsWindowVisible(p r0) i .r1'
            ${If} $1 <> 0
                System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
            ${EndIf}
        ${EndIf}
        System::Call 'user32::FindWindowExW(p 0, p r0, p 0, p 0) p .r0'
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd

; Ends the process $R6 by force and waits for it to be gone.
Function ${UN}EndProcessByForce
    Push $0
    System::Call 'kernel32::OpenProcess(i ${PROCESS_TERMINATE_SYNCHRONIZE}, i 0, i R6) p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::TerminateProcess(p r0, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p r0, i ${TERMINATE_WAIT_MS})'
        System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
    Pop $0
FunctionEnd

; Counts the Tellorin processes into $R8 and, for each, calls the function at the address $R9
; (none if it is empty) with the process id in $R6.
Function ${UN}VisitTellorin
    Push $0
    Push $1
    Push $2
    Push $3
    Push $R6
    StrCpy $R8 0
    System::Call 'kernel32::CreateToolhelp32Snapshot(i ${TH32CS_SNAPPROCESS}, i 0) p .r0'
    System::Alloc ${PROCESSENTRY32W_SIZE}
    Pop $1
    System::Call '*$1(i ${PROCESSENTRY32W_SIZE})'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${DoWhile} $2 <> 0
        ; Packed: the int after the process id pads the 64-bit heap id to its place.
        System::Call '*$1(i, i, i .R6, i, p, i, i, i, i, i, &w260 .r3)'
        ${If} $3 == "${TELLORIN_IMAGE}"
            IntOp $R8 $R8 + 1
            ${IfThen} $R9 != "" ${|} Call $R9 ${|}
        ${EndIf}
        System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${Loop}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
    Pop $R6
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Ends every running Tellorin, asking first unless silent; aborts, with nothing changed, where
; the user would rather not or where it cannot be ended.
Function ${UN}EndTellorin
    Push $R7
    Push $R8
    Push $R9
    StrCpy $R9 ""
    Call ${UN}VisitTellorin
    ${If} $R8 > 0
        MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Tellorin is running: the screen saver, its preview or its settings.$\n$\nOK ends it and goes on; Cancel stops here, changing nothing." /SD IDOK IDOK +2
            Abort "Tellorin is running."
        DetailPrint "Ending Tellorin"
    ${EndIf}
    ; $R7 counts the rounds: close requests first, then one end by force.
    StrCpy $R7 0
    ${DoWhile} $R8 > 0
        ${If} $R7 < ${CLOSE_ROUNDS}
            GetFunctionAddress $R9 ${UN}CloseWindowsOfProcess
        ${Else}
            GetFunctionAddress $R9 ${UN}EndProcessByForce
        ${EndIf}
        Call ${UN}VisitTellorin
        StrCpy $R9 ""
        Sleep ${CLOSE_ROUND_MS}
        Call ${UN}VisitTellorin
        ${If} $R8 > 0
        ${AndIf} $R7 >= ${CLOSE_ROUNDS}
            MessageBox MB_RETRYCANCEL|MB_ICONSTOP "Tellorin could not be ended.$\n$\nRetry tries again; Cancel stops here, changing nothing." /SD IDCANCEL IDRETRY +2
                Abort "Tellorin could not be ended."
            StrCpy $R7 -1
        ${EndIf}
        IntOp $R7 $R7 + 1
    ${Loop}
    Pop $R9
    Pop $R8
    Pop $R7
FunctionEnd
!macroend
