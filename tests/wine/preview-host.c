/* A preview host as Windows' display settings are one: a window with a preview pane, in which
 * it starts a screen saver with "/p <decimal handle of the pane>".
 *
 *     preview-host.exe <saver program> <pane width> <pane height> [<switch>]
 *
 * <switch> replaces "/p"; one that ends in a colon takes the handle right after it, as in
 * "/p:1234", as some hosts write it.
 *
 * It prints, one line each, flushed:
 *     pane <handle> <screen x> <screen y> <client width> <client height>
 *     saver <process id>
 *     exit <saver's exit status>            once the saver has ended
 * and answers commands on its standard input, one a line:
 *     children   "child <handle> <process id> <x> <y> <width> <height> <visible>" for every
 *                window inside the pane, placed in the pane's client area, then "end"
 *     toplevels  "toplevel <handle> <process id> <x> <y> <width> <height> <visible>" for
 *                every top-level window of the saver's process, on the screen, then "end"
 *     hide       hides the pane, then "hidden"
 *     destroy    destroys the pane, then "destroyed"
 *     quit       ends the host
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

enum { HostCommand = WM_APP + 1, SaverEnded };

static HWND hostWindow;
static HWND pane;
static PROCESS_INFORMATION saver;
static char command[64];

static void say(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    printf("\n");
    fflush(stdout);
}

static BOOL CALLBACK reportChild(HWND child, LPARAM unused)
{
    DWORD process = 0;
    RECT client;
    POINT origin = {0, 0};
    (void)unused;
    GetWindowThreadProcessId(child, &process);
    GetClientRect(child, &client);
    MapWindowPoints(child, pane, &origin, 1);
    say("child %llu %lu %ld %ld %ld %ld %d", (unsigned long long)(ULONG_PTR)child, process,
        origin.x, origin.y, client.right, client.bottom, IsWindowVisible(child) ? 1 : 0);
    return TRUE;
}

static BOOL CALLBACK reportTopLevel(HWND window, LPARAM unused)
{
    DWORD process = 0;
    RECT frame;
    (void)unused;
    GetWindowThreadProcessId(window, &process);
    if (process != saver.dwProcessId)
        return TRUE;
    GetWindowRect(window, &frame);
    say("toplevel %llu %lu %ld %ld %ld %ld %d", (unsigned long long)(ULONG_PTR)window, process,
        frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
        IsWindowVisible(window) ? 1 : 0);
    return TRUE;
}

static void runCommand(void)
{
    if (strcmp(command, "children") == 0) {
        if (IsWindow(pane))
            EnumChildWindows(pane, reportChild, 0);
        say("end");
    } else if (strcmp(command, "toplevels") == 0) {
        EnumWindows(reportTopLevel, 0);
        say("end");
    } else if (strcmp(command, "hide") == 0) {
        ShowWindow(pane, SW_HIDE);
        say("hidden");
    } else if (strcmp(command, "destroy") == 0) {
        DestroyWindow(pane);
        say("destroyed");
    } else if (strcmp(command, "quit") == 0) {
        DestroyWindow(hostWindow);
    } else {
        say("unknown %s", command);
    }
}

static LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HostCommand:
        runCommand();
        return 0;
    case SaverEnded: {
        DWORD status = 0;
        GetExitCodeProcess(saver.hProcess, &status);
        say("exit %lu", status);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

/* Commands are read on a thread of their own and run on the window's thread, one at a time. */
static DWORD WINAPI readCommands(LPVOID unused)
{
    char line[sizeof command];
    (void)unused;
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        strcpy(command, line);
        SendMessageW(hostWindow, HostCommand, 0, 0);
    }
    return 0;
}

static DWORD WINAPI waitForSaver(LPVOID unused)
{
    (void)unused;
    WaitForSingleObject(saver.hProcess, INFINITE);
    PostMessageW(hostWindow, SaverEnded, 0, 0);
    return 0;
}

static HWND makeWindows(HINSTANCE instance, int paneWidth, int paneHeight)
{
    WNDCLASSW hostClass = {0};
    WNDCLASSW paneClass = {0};
    RECT frame = {0, 0, paneWidth + 80, paneHeight + 80};
    POINT origin = {0, 0};
    RECT client;

    hostClass.lpfnWndProc = hostProcedure;
    hostClass.hInstance = instance;
    hostClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    hostClass.lpszClassName = L"TellorinPreviewHost";
    RegisterClassW(&hostClass);
    /* The pane is plain magenta, so that whatever covers it shows. */
    paneClass.lpfnWndProc = DefWindowProcW;
    paneClass.hInstance = instance;
    paneClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    paneClass.lpszClassName = L"TellorinPreviewPane";
    RegisterClassW(&paneClass);

    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    hostWindow = CreateWindowW(L"TellorinPreviewHost", L"Preview host", WS_OVERLAPPEDWINDOW,
                               40, 40, frame.right - frame.left, frame.bottom - frame.top, NULL,
                               NULL, instance, NULL);
    pane = CreateWindowW(L"TellorinPreviewPane", L"", WS_CHILD | WS_VISIBLE, 40, 40, paneWidth,
                         paneHeight, hostWindow, NULL, instance, NULL);
    ShowWindow(hostWindow, SW_SHOWNORMAL);
    UpdateWindow(hostWindow);

    ClientToScreen(pane, &origin);
    GetClientRect(pane, &client);
    say("pane %llu %ld %ld %ld %ld", (unsigned long long)(ULONG_PTR)pane, origin.x, origin.y,
        client.right, client.bottom);
    return pane;
}

static BOOL startSaver(const wchar_t *program, const wchar_t *previewSwitch)
{
    STARTUPINFOW startup = {0};
    wchar_t commandLine[1024];
    const size_t length = wcslen(previewSwitch);
    const wchar_t *separator = length && previewSwitch[length - 1] == L':' ? L"" : L" ";
    startup.cb = sizeof startup;
    swprintf(commandLine, sizeof commandLine / sizeof *commandLine, L"\"%ls\" %ls%ls%llu", program,
             previewSwitch, separator, (unsigned long long)(ULONG_PTR)pane);
    if (!CreateProcessW(program, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &saver))
        return FALSE;
    say("saver %lu", saver.dwProcessId);
    return TRUE;
}

int main(void)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    MSG message;
    if (!arguments || count < 4 || count > 5) {
        fprintf(stderr, "usage: preview-host <saver program> <pane width> <pane height> [<switch>]\n");
        return 2;
    }
    makeWindows(GetModuleHandleW(NULL), _wtoi(arguments[2]), _wtoi(arguments[3]));
    if (!startSaver(arguments[1], count == 5 ? arguments[4] : L"/p")) {
        fprintf(stderr, "cannot start the saver: %lu\n", GetLastError());
        return 1;
    }
    CreateThread(NULL, 0, waitForSaver, NULL, 0, NULL);
    CreateThread(NULL, 0, readCommands, NULL, 0, NULL);
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
