#include "platform/Platform.h"

// The power-setting GUIDs are defined here, not only declared.
#include <initguid.h>
#include <windows.h>
#include <dwmapi.h>

// Windows' own user-interface services; built without Qt.
class PlatformWindows : public Platform
{
public:
    void setSaverRunning(bool running) override;
    void keepDisplayPowerTimeouts(bool keep) override;
    void setParent(std::uintptr_t child, std::uintptr_t host) override;
    bool getClientSize(std::uintptr_t host, int &width, int &height) override;
    bool isWindowVisible(std::uintptr_t host) override;
    bool isWindowSeen(std::uintptr_t window) override;
    bool isDisplayPowered() override;
    void takeOffScreen(std::uintptr_t window) override;

private:
    static bool covers(HWND window);
    static LRESULT CALLBACK receivePower(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool bPowerAsked = false;
};

namespace {
HWND toWindow(std::uintptr_t handle)
{
    return reinterpret_cast<HWND>(handle);
}

// The console display as Windows last announced it: 0 off, 1 on, 2 dimmed.
DWORD displayState = 1;
} // namespace

Platform &Platform::instance()
{
    static PlatformWindows platform;
    return platform;
}

// Tellorin.scr is a windowed program, so that no console opens beside the saver: it has none.
bool Platform::hasStandardOutput()
{
    return false;
}

bool Platform::namesNoWindow(std::uintptr_t handle)
{
    return !IsWindow(toWindow(handle));
}

// Windows has no Wayland.
bool Platform::isWaylandSession()
{
    return false;
}

void PlatformWindows::setSaverRunning(bool running)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, nullptr, 0);
}

// Windows goes on powering the display down by its own timeouts while a saver runs.
void PlatformWindows::keepDisplayPowerTimeouts(bool)
{
}

// Windows wants a window that goes inside another to be a child window, not a pop-up, before it
// moves: a pop-up inside the host would keep its own place on the screen and take the focus.
void PlatformWindows::setParent(std::uintptr_t child, std::uintptr_t host)
{
    const HWND window = toWindow(child);
    const HWND parent = toWindow(host);
    if (!IsWindow(parent))
        return;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
    SetParent(window, parent);
}

bool PlatformWindows::getClientSize(std::uintptr_t host, int &width, int &height)
{
    RECT client;
    if (!GetClientRect(toWindow(host), &client))
        return false;
    // A client rectangle starts at (0, 0): its far corner is the size.
    width = client.right;
    height = client.bottom;
    return true;
}

bool PlatformWindows::isWindowVisible(std::uintptr_t host)
{
    return IsWindowVisible(toWindow(host)) != FALSE;
}

// Whether window, stacked above another, hides what lies under it. Windows keeps windows that
// are shown but not drawn (cloaked ones: apps of another virtual desktop, suspended store apps),
// and a layered or click-through window may let what is under it show. This program's own
// windows do not hide one another as it lays them out (one a screen); leaving them out also
// keeps a window that is still on its way to its screen from counting as hidden by its
// neighbour.
bool PlatformWindows::covers(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() || !IsWindowVisible(window) || IsIconic(window))
        return false;
    BOOL cloaked = FALSE;
    if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked)
        return false;
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (extended & WS_EX_TRANSPARENT)
        return false;
    if (extended & WS_EX_LAYERED) {
        BYTE alpha = 0;
        DWORD flags = 0;
        // Without attributes the window draws itself with UpdateLayeredWindow, alpha per pixel.
        return GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && !(flags & LWA_COLORKEY)
            && (!(flags & LWA_ALPHA) || alpha == 255);
    }
    return true;
}

// Windows tells no window whether it is covered: the answer is worked out from the windows
// themselves. The window's rectangle on the screen, clipped by its ancestors' client areas, less
// the windows of other programs stacked above it and above each ancestor.
bool PlatformWindows::isWindowSeen(std::uintptr_t handle)
{
    const HWND window = toWindow(handle);
    if (!IsWindowVisible(window) || IsIconic(GetAncestor(window, GA_ROOT)))
        return false;
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    const HRGN seen = CreateRectRgnIndirect(&rect);
    const HRGN part = CreateRectRgn(0, 0, 0, 0);
    int kind = GetRgnBox(seen, &rect);
    for (HWND level = window; level && kind != NULLREGION && kind != ERROR;) {
        for (HWND above = GetWindow(level, GW_HWNDPREV); above && kind != NULLREGION;
             above = GetWindow(above, GW_HWNDPREV)) {
            if (!covers(above) || !GetWindowRect(above, &rect))
                continue;
            SetRectRgn(part, rect.left, rect.top, rect.right, rect.bottom);
            kind = CombineRgn(seen, seen, part, RGN_DIFF);
        }
        const HWND parent = (GetWindowLongPtrW(level, GWL_STYLE) & WS_CHILD) ? GetParent(level) : nullptr;
        if (parent && kind != NULLREGION && GetClientRect(parent, &rect)) {
            MapWindowPoints(parent, nullptr, reinterpret_cast<POINT *>(&rect), 2);
            SetRectRgn(part, rect.left, rect.top, rect.right, rect.bottom);
            kind = CombineRgn(seen, seen, part, RGN_AND);
        }
        level = parent;
    }
    DeleteObject(part);
    DeleteObject(seen);
    return kind != NULLREGION && kind != ERROR;
}

LRESULT CALLBACK PlatformWindows::receivePower(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
        const auto *setting = reinterpret_cast<const POWERBROADCAST_SETTING *>(lParam);
        if (IsEqualGUID(setting->PowerSetting, GUID_CONSOLE_DISPLAY_STATE)
            && setting->DataLength == sizeof(DWORD))
            displayState = *reinterpret_cast<const DWORD *>(setting->Data);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Windows announces the display's state, on registration and at every change, to a window
// that asked: a hidden top-level one of this program's own (Windows does not promise these
// announcements to a message-only window), whose messages the GUI thread's event loop
// dispatches. Until an announcement, and where none comes, the display counts as on.
bool PlatformWindows::isDisplayPowered()
{
    if (!bPowerAsked) {
        bPowerAsked = true;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW type = {};
        type.lpfnWndProc = receivePower;
        type.hInstance = instance;
        type.lpszClassName = L"TellorinPower";
        RegisterClassW(&type);
        const HWND receiver = CreateWindowExW(0, type.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                              nullptr, nullptr, instance, nullptr);
        if (receiver)
            RegisterPowerSettingNotification(receiver, &GUID_CONSOLE_DISPLAY_STATE,
                                             DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    return displayState != 0;
}

// Under Wine, hiding a window is what takes the time: Wine hands a full-screen or activated window
// to the window manager, and before it unmaps one it waits for the manager to have taken it, two
// seconds at most. On an X server without a window manager each saver window stayed on its
// screen that long as Qt hid it, one after the other, and DestroyWindow hides a window first too.
// An empty window region takes the window off the screen at once, Windows repainting what lies
// under it and Wine shaping its X window to nothing; with WS_VISIBLE cleared after it, the window
// counts as hidden already, so that neither Qt nor DestroyWindow hides it again, and Wine
// destroys its X window without waiting.
void PlatformWindows::takeOffScreen(std::uintptr_t handle)
{
    const HWND window = toWindow(handle);
    // The system owns the region from here on.
    SetWindowRgn(window, CreateRectRgn(0, 0, 0, 0), TRUE);
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR(WS_VISIBLE));
}
