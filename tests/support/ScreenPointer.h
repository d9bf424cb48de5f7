#pragma once

namespace pemo::test
{
// The X server's own pointer, moved and clicked through its XTEST extension as a user's mouse
// would be: for windows this process does not own the components of, such as a hosted
// plug-in's editor embedded in a host window. Positions are screen coordinates. The events are
// only queued here; run the message loop afterwards so the windows handle them.
class ScreenPointer
{
public:
    // Opens its own connection to the display in $DISPLAY.
    ScreenPointer();
    ~ScreenPointer();

    ScreenPointer (const ScreenPointer&) = delete;
    ScreenPointer& operator= (const ScreenPointer&) = delete;

    // False when there is no display or it lacks XTEST; then nothing is sent.
    bool isAvailable() const noexcept { return display != nullptr; }

    void moveTo (int x, int y);
    // Left button down and up at the position.
    void click (int x, int y);

private:
    void* display = nullptr;   // the Xlib Display, kept out of this header with its macros
};
} // namespace pemo::test
