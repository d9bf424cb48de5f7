#include "XConnection.h"

#include <windows.h>

// The same questions asked of Win32, whose windows Wine maps onto its own X windows: whether a
// window is shown, has the focus, and a nudge that wakes its message loop. Pictures of the
// screen come from ScreenCapture.h (Linux's import) instead.
namespace pemo::test
{
namespace
{
HWND windowOf (void* window)
{
    return static_cast<HWND> (window);
}
} // namespace

XConnection::XConnection() : display (this) {}
XConnection::~XConnection() = default;

bool XConnection::isViewable (void* window)
{
    return IsWindowVisible (windowOf (window)) != 0;
}

bool XConnection::hasInputFocus (void* window)
{
    return GetFocus() == windowOf (window);
}

bool XConnection::focus (void* window)
{
    if (! isViewable (window))
        return false;
    SetForegroundWindow (windowOf (window));
    SetFocus (windowOf (window));
    return hasInputFocus (window);
}

void XConnection::nudge (void* window)
{
    PostMessageW (windowOf (window), WM_NULL, 0, 0);
}

std::vector<std::uint32_t> XConnection::capture (int, int, int, int)
{
    return {};
}
} // namespace pemo::test
