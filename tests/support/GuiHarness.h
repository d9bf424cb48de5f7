#pragma once

// The GUI test harness: what a UI test needs to build, show, drive, look at and check
// components. Link `pemo_test_gui` and `pemo_test_main_gui` (the GoogleTest main that starts
// JUCE's GUI side with a temporary HOME) and declare the program with
// `pemo_add_test (name GUI SOURCES ... LIBRARIES ...)`: CTest then runs it on an X display of
// its own (tests/support/own-display, a fresh Xvfb), so programs running side by side never
// share a pointer or a keyboard focus. Run by hand, a program uses the current display
// (`bash tests/support/own-display build/tests/ui/pemo_ui_tests` gives it one of its own, as
// CTest does). `bash scripts/stress-window-tests 14 2` runs every such program 14 at a time,
// twice: what a window test waits for must hold on a machine that busy.
//
//   Images (ComponentImages.h)
//     paintComponent (c, background)  the component and its children as an image, no window needed
//     saveScreenshot (image, "name")  writes <build>/screenshots/name.png; open it and look
//     pixelAt, countPixels, boundsOfColour, describeRow / describeColumn  pixel probes; a row
//                                     reads "bg 2, outline 1, face 76" for one-line expectations
//     ContactSheet                    many captioned images on one PNG; a sheet's test still
//                                     checks what each of its pictures must show
//     captureScreen (area)            the X server's own pixels, other clients' windows included
//                                     (a hosted plug-in's editor)
//
//   Input through the window's peer (PeerInput.h)
//     ShownOnDesktop shown (c);       c becomes a window at the screen's top left; it returns
//                                     once the X server has mapped and focused the window and
//                                     the window has painted, as a desktop shows one
//     PeerInput input (c);            then input.moveTo / press / dragTo / release / click /
//                                     doubleClick / drag / wheel (target, local position) and
//                                     input.key (KeyPress) / type (text); the framework does hit
//                                     testing, enter and exit, click counting and focus routing
//     paintPendingRepaints (window)   paints what the window was asked to repaint, now: for tests
//                                     that count repaints
//
//   The message loop (MessageLoop.h): timers, async updates, repaints and window events
//     runMessageLoopUntil (condition) runs it until the condition holds, within a bound that only
//                                     a hanging test reaches: how a test waits for anything (a
//                                     repaint, a worker's result). Never wait a fixed time for it.
//     runPendingMessages ()           runs what is already waiting
//     runMessageLoopFor (ms)          lets time pass, where that is the point (a timer that must
//                                     not fire again)
//
//   Parameters (GestureRecorder.h)
//     GestureRecorder gestures (processor);  counts begins, ends and writes per parameter id;
//                                     gestures.problems() is empty when every gesture pairs up
//                                     and no write came outside one
//
//   Time (ManualFrameClock.h)
//     ManualFrameClock clock;         made before the components: animations (the kit's button
//                                     pop) take their time and frames from it; clock.advance (ms)
//                                     or clock.run (ms) moves them on
//
//   Folders (TemporaryHome.h)         every test program already runs with HOME and
//                                     XDG_CONFIG_HOME in a temporary folder
//
// Example: hover a button for a second of frames, look at it, click it.
//
//   pemo::test::ManualFrameClock clock;
//   Panel panel;                                    // owns a button with a ButtonPopAnimation
//   pemo::test::ShownOnDesktop shown (panel);
//   pemo::test::PeerInput input (panel);
//   input.moveTo (panel.button, { 10, 10 });
//   clock.run (1000);
//   pemo::test::saveScreenshot (pemo::test::paintComponent (panel), "panel-hovered");
//   input.click (panel.button);

#include "ComponentImages.h"
#include "GestureRecorder.h"
#include "ManualFrameClock.h"
#include "MessageLoop.h"
#include "PeerInput.h"
#include "TemporaryHome.h"
