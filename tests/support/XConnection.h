#pragma once

#include <cstdint>
#include <vector>

namespace pemo::test
{
// A connection of the test's own to the X server (the display in $DISPLAY), for what JUCE's
// connection cannot be asked without side effects: whether a window is mapped and focused, a
// nudge that makes the window's own connection read its events, and the screen's pixels. Windows are native handles
// (ComponentPeer::getNativeHandle); each must exist while it is asked about.
class XConnection
{
public:
    XConnection();
    ~XConnection();

    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

    // False when there is no display; then every question answers false and nothing is sent.
    bool isAvailable() const noexcept { return display != nullptr; }

    bool isViewable (void* window);
    bool hasInputFocus (void* window);
    // Gives the window the keyboard focus, as a window manager does; true once the server has
    // (false while it is not viewable yet).
    bool focus (void* window);

    // Sends the window and every window inside it an event that means nothing to them. The
    // connection that made a window reads its events off the socket only when there is
    // something to read there: events that arrived while it waited for an answer to a request
    // sit unread in Xlib's queue until the next one comes. This is the next one.
    void nudge (void* window);

    // The screen's pixels in the area as the root window shows them, windows of every client
    // included, row by row as opaque 0xAARRGGBB; empty when the area is not on the screen.
    std::vector<std::uint32_t> capture (int x, int y, int width, int height);

private:
    void* display = nullptr;   // the Xlib Display, kept out of this header with its macros
    unsigned long nudgeType = 0;
};
} // namespace pemo::test
