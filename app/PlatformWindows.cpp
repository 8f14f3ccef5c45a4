#include "app/Platform.h"

#include <windows.h>

// Windows' own user-interface services; built without Qt.
class PlatformWindows : public Platform
{
public:
    void setSaverRunning(bool running) override;
    void setParent(std::uintptr_t child, std::uintptr_t host) override;
    bool getClientSize(std::uintptr_t host, int &width, int &height) override;
    bool isWindowVisible(std::uintptr_t host) override;
};

namespace {
HWND toWindow(std::uintptr_t handle)
{
    return reinterpret_cast<HWND>(handle);
}
} // namespace

Platform &Platform::instance()
{
    static PlatformWindows platform;
    return platform;
}

void PlatformWindows::setSaverRunning(bool running)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, nullptr, 0);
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
