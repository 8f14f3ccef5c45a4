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

void PlatformWindows::setParent(std::uintptr_t child, std::uintptr_t host)
{
    SetParent(toWindow(child), toWindow(host));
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
