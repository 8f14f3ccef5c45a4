/* A window over the whole screen, above every other, as a lock screen or a program raised over
 * the saver would be: the saver's windows stay shown but nobody can see them.
 *
 *     cover.exe <milliseconds>
 *
 * It prints "covered" once its window is shown, keeps it there for the time given, then ends,
 * taking the window with it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static LRESULT CALLBACK receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const HINSTANCE instance = GetModuleHandleW(NULL);
    WNDCLASSW type = {0};
    type.lpfnWndProc = receive;
    type.hInstance = instance;
    type.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    type.lpszClassName = L"TellorinTestCover";
    if (!RegisterClassW(&type))
        return 1;
    const HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, type.lpszClassName, L"cover",
                                       WS_POPUP | WS_VISIBLE, GetSystemMetrics(SM_XVIRTUALSCREEN),
                                       GetSystemMetrics(SM_YVIRTUALSCREEN),
                                       GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                       GetSystemMetrics(SM_CYVIRTUALSCREEN), NULL, NULL, instance, NULL);
    if (!cover)
        return 1;
    SetWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(cover);
    printf("covered\n");
    fflush(stdout);
    SetTimer(cover, 1, (UINT)atoi(argv[1]), NULL);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0)
        DispatchMessageW(&message);
    DestroyWindow(cover);
    return 0;
}
