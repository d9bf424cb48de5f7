// The X focus of an editor embedded in a host's window, through JUCE's own connection to the X
// server and its loaded Xlib.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowFocus.h"

#include <algorithm>
#include <vector>

namespace skiv
{
namespace
{
// How long after a press the host's toolkit may still take the X focus for the click.
constexpr juce::uint32 watchMs = 750;
constexpr int checkEveryMs = 15;

// The windows that hold this one, up to the top-level one, and the windows beside each of them:
// where a host keeps its own focus (its top-level window, a focus window of its toolkit). Only
// windows that hold the editor's are asked about, so none of them can go away meanwhile.
std::vector<::Window> hostWindowsAround (::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    std::vector<::Window> found;
    for (auto current = window;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (display, current, &root, &parent, &children, &count) == 0)
            break;
        if (current != window)
            found.insert (found.end(), children, children + count);
        if (children != nullptr)
            x->xFree (children);
        if (parent == 0 || parent == root)
            break;
        found.push_back (parent);
        current = parent;
    }
    found.erase (std::remove (found.begin(), found.end(), window), found.end());
    return found;
}

class X11HostWindowFocus final : public HostWindowFocus, private juce::Timer
{
public:
    explicit X11HostWindowFocus (juce::Component& editorToWatch) : editor (editorToWatch) {}
    ~X11HostWindowFocus() override { stopTimer(); }

    void pressed() override
    {
        watchUntil = juce::Time::getMillisecondCounter() + watchMs;
        startTimer (checkEveryMs);
    }

private:
    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounter() > watchUntil || ! stillWatching())
            stopTimer();
    }

    // False once the X focus is where it will stay: taken back, or with another program.
    bool stillWatching()
    {
        auto* peer = editor.getPeer();
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr)
            return false;
        if (! editor.getScreenBounds().contains (juce::Desktop::getMousePosition()))
            return false;

        const auto window = (::Window) peer->getNativeHandle();
        if (system->isFocused (window))
            return true;

        auto* display = system->getDisplay();
        ::Window focused = 0;
        int revertTo = 0;
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
            const auto host = hostWindowsAround (display, window);
            if (std::find (host.begin(), host.end(), focused) == host.end())
                return false;
        }
        system->grabFocus (window);
        return false;
    }

    juce::Component& editor;
    juce::uint32 watchUntil = 0;
};
} // namespace

std::unique_ptr<HostWindowFocus> HostWindowFocus::create (juce::Component& editor)
{
    return std::make_unique<X11HostWindowFocus> (editor);
}
} // namespace skiv
