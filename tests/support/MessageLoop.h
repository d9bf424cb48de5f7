#pragma once

#include <functional>

namespace pemo::test
{
// JUCE's message loop run by a test, on the message thread: timers, async updates, repaints
// and window events happen only in here.
//
// A test that needs something to have happened (a window mapped, a repaint delivered, a
// worker's result posted) waits for exactly that with runMessageLoopUntil. It never lets a
// fixed time pass and assumes the thing is done by then: on a busy machine it may not be.

// How long runMessageLoopUntil waits by default. Only a test that would otherwise hang ever
// reaches it; a busy machine does not.
constexpr int defaultWaitMs = 30000;

// Runs the messages that are already waiting, and returns.
void runPendingMessages();

// Runs the message loop until the condition holds (checked before each batch of messages) or
// the time is up, and returns the condition's last value.
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = defaultWaitMs);

// Runs the message loop for a while. For letting time pass where that is the point (timers
// that must not fire again, a drag held for a moment), never as a wait for something.
void runMessageLoopFor (int milliseconds);
} // namespace pemo::test
