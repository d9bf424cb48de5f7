#include "TestWindowSystem.h"

#include "MessageLoop.h"

#include <windows.h>

namespace pemo::test
{
namespace
{
// A hook on this thread's mouse messages that swallows them all while a test window is shown:
// returning non-zero from a WH_MOUSE hook keeps the message from its window.
struct PointerMessagesDropped
{
    int windows = 0;
    HHOOK hook = nullptr;
};

PointerMessagesDropped& dropped()
{
    static PointerMessagesDropped state;
    return state;
}

LRESULT CALLBACK swallowMouseMessage (int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0)
        return 1;
    return CallNextHookEx (nullptr, code, wParam, lParam);
}
} // namespace

TestWindowSystem::TestWindowSystem (juce::Component& w) : window (w), wasOpaque (w.isOpaque())
{
    window.setOpaque (true);
    auto& state = dropped();
    if (state.windows++ == 0)
        state.hook = SetWindowsHookExW (WH_MOUSE, swallowMouseMessage, nullptr, GetCurrentThreadId());
}

void TestWindowSystem::onDesktop (juce::ComponentPeer&) {}

void handleWindowSystemEvents (juce::Component&)
{
    // The thread's message queue holds everything Win32 has posted.
    runPendingMessages();
}

TestWindowSystem::~TestWindowSystem()
{
    auto& state = dropped();
    if (--state.windows == 0 && state.hook != nullptr)
    {
        UnhookWindowsHookEx (state.hook);
        state.hook = nullptr;
    }
    window.setOpaque (wasOpaque);
}
} // namespace pemo::test
