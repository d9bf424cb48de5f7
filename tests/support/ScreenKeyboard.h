#pragma once

#include <string>

namespace pemo::test
{
// The X server's own keyboard, typed on through its XTEST extension as a user types: each key
// goes to the window that holds the X input focus (or to the one under the pointer, when the
// focus is on an ancestor of it), as real keys do, whichever program owns that window. The
// events are only queued here; run the message loop afterwards so the windows handle them.
class ScreenKeyboard
{
public:
    // Opens its own connection to the display in $DISPLAY.
    ScreenKeyboard();
    ~ScreenKeyboard();

    ScreenKeyboard (const ScreenKeyboard&) = delete;
    ScreenKeyboard& operator= (const ScreenKeyboard&) = delete;

    // False when there is no display or it lacks XTEST; then nothing is sent.
    bool isAvailable() const noexcept { return display != nullptr; }

    // One press and release per character, with Shift held for the characters that need it.
    // Printable ASCII only.
    void type (const std::string& text);
    // A key by its X name ("Tab", "Return", "Escape", "BackSpace"), with Shift and Ctrl held
    // around it when asked.
    void press (const std::string& keyName, bool shift = false, bool ctrl = false);

    // The window that holds the X input focus now; 0 for none (or the pointer's root).
    unsigned long focusedWindow() const;

private:
    void tap (unsigned int keycode, bool shift, bool ctrl);

    void* display = nullptr;   // the Xlib Display, kept out of this header with its macros
};

// A top-level window of another program (a host's own window, say) at a place on the screen,
// mapped for the life of this object, that takes the X input focus when asked, as a host's
// windows take it when the user clicks them or the window manager gives it to them.
class ForeignWindow
{
public:
    ForeignWindow (int x, int y, int width, int height);
    ~ForeignWindow();

    ForeignWindow (const ForeignWindow&) = delete;
    ForeignWindow& operator= (const ForeignWindow&) = delete;

    bool isAvailable() const noexcept { return display != nullptr && window != 0; }
    unsigned long id() const noexcept { return window; }

    // Sets the X input focus on this window; it holds it once this returns.
    void takeFocus();

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace pemo::test
