/*
 * Sends key events to the X server through XTEST and puts up a bare X window that can take the
 * input focus away from other windows. Text and named keys are both translated to keycodes and end
 * in tap(), which syncs with the server after every key. A keyboard or window object holds a
 * display connection of its own; without one it sends nothing.
 */
#include "ScreenKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pemo::test
{
namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// A connection whose server lacks XTEST is closed again, so a non-null result means that keys can
// be sent.
Display* openWithXTest()
{
    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        return nullptr;
    }
    return opened;
}
} // namespace

ScreenKeyboard::ScreenKeyboard() : display (openWithXTest())
{
}

ScreenKeyboard::~ScreenKeyboard()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

// The callers have checked the display. Modifiers go down before the key and come up after it,
// because the server marks a key event with the modifiers held at that moment; one left down would
// change the keys that follow.
void ScreenKeyboard::tap (unsigned int keycode, bool shift, bool ctrl)
{
    auto* d = asDisplay (display);
    const auto shiftCode = XKeysymToKeycode (d, XK_Shift_L);
    const auto ctrlCode = XKeysymToKeycode (d, XK_Control_L);
    if (ctrl)
        XTestFakeKeyEvent (d, ctrlCode, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent (d, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent (d, keycode, True, CurrentTime);
    XTestFakeKeyEvent (d, keycode, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent (d, shiftCode, False, CurrentTime);
    if (ctrl)
        XTestFakeKeyEvent (d, ctrlCode, False, CurrentTime);
    // Without this the requests could sit in Xlib's output buffer while the test already waits for
    // their effect.
    XSync (d, False);
}

void ScreenKeyboard::type (const std::string& text)
{
    if (display == nullptr)
        return;
    auto* d = asDisplay (display);
    for (const char c : text)
    {
        // The Latin-1 keysyms are the characters' own codes.
        const auto keysym = (KeySym) (unsigned char) c;
        const auto keycode = XKeysymToKeycode (d, keysym);
        // The keyboard layout has no key for this character: it is left out and the rest is still
        // typed.
        if (keycode == 0)
            continue;
        // Index 0 is the key's unshifted symbol. For 'A' the key gives 'a', which differs, so
        // Shift is held; for 'a' it is equal and Shift stays up.
        const bool shifted = XkbKeycodeToKeysym (d, keycode, 0, 0) != keysym;
        tap (keycode, shifted, false);
    }
}

void ScreenKeyboard::press (const std::string& keyName, bool shift, bool ctrl)
{
    if (display == nullptr)
        return;
    const auto keysym = XStringToKeysym (keyName.c_str());
    if (keysym == NoSymbol)
        return;
    if (const auto keycode = XKeysymToKeycode (asDisplay (display), keysym); keycode != 0)
        tap (keycode, shift, ctrl);
}

unsigned long ScreenKeyboard::focusedWindow() const
{
    if (display == nullptr)
        return 0;
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (asDisplay (display), &focused, &revertTo);
    // PointerRoot is a mode, not a window id, so it is reported as 0, just as no focus is.
    return focused == PointerRoot ? 0 : (unsigned long) focused;
}

//==============================================================================
ForeignWindow::ForeignWindow (int x, int y, int width, int height)
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    display = d;
    const auto screen = DefaultScreen (d);
    window = XCreateSimpleWindow (d, RootWindow (d, screen), x, y, (unsigned int) width, (unsigned int) height, 0,
                                  BlackPixel (d, screen), WhitePixel (d, screen));
    // Selected before mapping: a MapNotify sent earlier would not be delivered, and the loop below
    // would block for ever.
    XSelectInput (d, window, StructureNotifyMask);
    XMapWindow (d, window);
    // Mapped once the server says so: only a viewable window can take the focus.
    for (XEvent event;;)
    {
        XNextEvent (d, &event);
        if (event.type == MapNotify && event.xmap.window == window)
            break;
    }
}

ForeignWindow::~ForeignWindow()
{
    if (display == nullptr)
        return;
    if (window != 0)
        XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
}

void ForeignWindow::takeFocus()
{
    if (! isAvailable())
        return;
    XSetInputFocus (asDisplay (display), window, RevertToParent, CurrentTime);
    XSync (asDisplay (display), False);
}
} // namespace pemo::test
