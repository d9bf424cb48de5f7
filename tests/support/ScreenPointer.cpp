/*
 * Moves and clicks the X server's pointer through XTEST, over a connection that the object opens
 * and closes itself. A click is a move followed by button events, with a sync after each step.
 */
#include "ScreenPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pemo::test
{
namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

ScreenPointer::ScreenPointer()
{
    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        return;
    }
    // Stored only once XTEST is confirmed, so a null display covers both failures and turns the
    // other methods into no-ops.
    display = opened;
}

ScreenPointer::~ScreenPointer()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void ScreenPointer::moveTo (int x, int y)
{
    if (display == nullptr)
        return;
    // Screen -1 means the one the pointer is on now.
    XTestFakeMotionEvent (asDisplay (display), -1, x, y, CurrentTime);
    XSync (asDisplay (display), False);
}

void ScreenPointer::click (int x, int y)
{
    if (display == nullptr)
        return;
    // Button events carry no position: they land where the pointer is, so it has to be moved
    // first.
    moveTo (x, y);
    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    XSync (asDisplay (display), False);
    XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
    XSync (asDisplay (display), False);
}
} // namespace pemo::test
