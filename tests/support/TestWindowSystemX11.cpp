#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "TestWindowSystem.h"

#include "MessageLoop.h"
#include "XConnection.h"

// A see-through X11 window is an ordinary one; the window only stops asking for the pointer's
// moves and crossings. JUCE's warp of the pointer is not even sent until its connection next
// flushes, and the event the server answers it with may then sit in Xlib's queue until the
// socket next has something to read.
namespace pemo::test
{
namespace
{
// JUCE's own connection to the server, or null before it has one.
::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

TestWindowSystem::TestWindowSystem (juce::Component& w) : window (w), wasOpaque (w.isOpaque()) {}

TestWindowSystem::~TestWindowSystem() = default;

void TestWindowSystem::onDesktop (juce::ComponentPeer& peer)
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    const auto handle = (::Window) peer.getNativeHandle();

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (x->xGetWindowAttributes (display, handle, &attributes) == 0)
        return;
    // Requests go out in order: every warp after this one finds the window no longer asking.
    x->xSelectInput (display, handle, attributes.your_event_mask & ~(PointerMotionMask | EnterWindowMask | LeaveWindowMask));
    x->xFlush (display);
}

void handleWindowSystemEvents (juce::Component& window)
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    {
        // A round trip: the server has handled every request before it, and Xlib has read
        // every event sent before its reply.
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSync (display, False);
    }
    // JUCE reads the queue only when the socket has something new: a nudge gives it that.
    XConnection server;
    runMessageLoopUntil ([&] {
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            if (x->xEventsQueued (display, QueuedAlready) == 0)
                return true;
        }
        server.nudge (window.getWindowHandle());
        return false;
    });
}
} // namespace pemo::test
