/*
 * Talks to the X server over a connection that lasts as long as the object: opened in the
 * constructor, closed in the destructor. Every query first makes sure that the connection exists,
 * itself or through a method it calls, so an object that got none answers false or an empty
 * vector. Handles arrive as void pointers and go through two small casts before Xlib sees them.
 * Setting the focus relies on the query after it to push the request out, whereas a nudge has no
 * reply to wait for and flushes by itself.
 */
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace pemo::test
{
namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// An X window is an integer id, so the handle's pointer value is itself the id and is never
// dereferenced.
Window asWindow (void* window)
{
    return (Window) reinterpret_cast<std::uintptr_t> (window);
}

// A colour channel of a pixel, by the visual's mask, as 0..255.
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // With no bit set, the loop below would find no end and the division would be by zero.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // For mask 0xf800 the shift is 11 and the maximum 31, so pixel 0x8000 gives 16 * 255 / 31 =
    // 131, and a full channel gives 255 whatever its width.
    const auto maximum = mask >> shift;
    return (std::uint32_t) (((pixel & mask) >> shift) * 255 / maximum);
}

void addWindowAndInside (Display* display, Window window, std::vector<Window>& windows)
{
    // The window goes in before its children are asked for, so it stays in the list even when the
    // query fails.
    windows.push_back (window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        addWindowAndInside (display, children[i], windows);
    // Xlib allocates the list and leaves it to the caller to free; each level of the recursion
    // frees its own.
    if (children != nullptr)
        XFree (children);
}
} // namespace

XConnection::XConnection()
{
    if (auto* opened = XOpenDisplay (nullptr))
    {
        display = opened;
        // False makes the server create the atom when no client has done so yet.
        nudgeType = XInternAtom (opened, "PEMO_TEST_NUDGE", False);
    }
}

XConnection::~XConnection()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool XConnection::isViewable (void* window)
{
    XWindowAttributes attributes {};
    // IsViewable requires every ancestor to be mapped too; a mapped window inside a hidden one
    // does not count.
    return display != nullptr && XGetWindowAttributes (asDisplay (display), asWindow (window), &attributes) != 0
        && attributes.map_state == IsViewable;
}

bool XConnection::hasInputFocus (void* window)
{
    if (display == nullptr)
        return false;
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (asDisplay (display), &focused, &revertTo);
    return focused == asWindow (window);
}

bool XConnection::focus (void* window)
{
    if (hasInputFocus (window))
        return true;
    // Asked only of a viewable window: anything else is an X error.
    if (! isViewable (window))
        return false;
    XSetInputFocus (asDisplay (display), asWindow (window), RevertToParent, CurrentTime);
    // The focus request may still sit in Xlib's buffer; this query sends it, and the server
    // handles one connection's requests in order, so the answer comes after the change.
    return hasInputFocus (window);
}

void XConnection::nudge (void* window)
{
    if (display == nullptr)
        return;
    std::vector<Window> windows;
    addWindowAndInside (asDisplay (display), asWindow (window), windows);
    for (auto w : windows)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = nudgeType;
        event.xclient.format = 32;
        // No event mask: it goes to the client that made the window.
        XSendEvent (asDisplay (display), w, False, NoEventMask, &event);
    }
    // Without a flush the events could wait in the output buffer until this connection's next
    // request.
    XFlush (asDisplay (display));
}

std::vector<std::uint32_t> XConnection::capture (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    if (display == nullptr || width <= 0 || height <= 0)
        return pixels;
    auto* d = asDisplay (display);
    const int screen = DefaultScreen (d);
    // XGetImage raises an X error for an area that leaves the root window. On a screen 1920 wide,
    // x 1900 with width 20 passes and width 21 does not.
    if (x < 0 || y < 0 || x + width > DisplayWidth (d, screen) || y + height > DisplayHeight (d, screen))
        return pixels;
    auto* image = XGetImage (d, RootWindow (d, screen), x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image, column, row);
            pixels.push_back (0xff000000u | (channel (pixel, image->red_mask) << 16) | (channel (pixel, image->green_mask) << 8)
                              | channel (pixel, image->blue_mask));
        }
    // Frees the pixel data along with the image structure.
    XDestroyImage (image);
    return pixels;
}
} // namespace pemo::test
