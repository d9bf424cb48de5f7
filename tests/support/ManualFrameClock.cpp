/*
 * Installs itself as the frame clock and restores the previous one on destruction, so nested
 * clocks must end in reverse order. Attachments register callbacks in shared state, and advance
 * calls them in the order they were attached.
 */
#include "ManualFrameClock.h"

#include <vector>

namespace pemo::test
{
ManualFrameClock::ManualFrameClock() : previous (pemo::ui::FrameClock::install (this))
{
}

ManualFrameClock::~ManualFrameClock()
{
    pemo::ui::FrameClock::install (previous);
}

std::unique_ptr<pemo::ui::FrameClock::Attachment> ManualFrameClock::attach (juce::Component&, std::function<void()> onFrame)
{
    // The attachment may outlive the clock: it holds the callbacks weakly.
    struct Subscription final : Attachment
    {
        Subscription (std::weak_ptr<State> s, int i) : state (std::move (s)), id (i) {}
        ~Subscription() override
        {
            if (auto s = state.lock())
                s->callbacks.erase (id);
        }
        std::weak_ptr<State> state;
        int id;
    };

    const int id = state->nextId++;
    state->callbacks[id] = std::move (onFrame);
    return std::make_unique<Subscription> (state, id);
}

void ManualFrameClock::advance (double milliseconds)
{
    now += milliseconds;

    // A frame may destroy other animations (or its own): call only those still attached.
    std::vector<int> ids;
    for (const auto& entry : state->callbacks)
        ids.push_back (entry.first);
    for (const int id : ids)
        if (auto it = state->callbacks.find (id); it != state->callbacks.end())
        {
            // Copied, because the callback may erase its own map entry while it runs.
            auto callback = it->second;
            callback();
        }
}

void ManualFrameClock::run (double milliseconds, double frameMs)
{
    // Only whole frames run: 50 ms at 20 ms gives two and moves the time by 40. The tolerance
    // keeps rounding from losing the last frame.
    for (double elapsed = 0.0; elapsed + frameMs <= milliseconds + 1.0e-9; elapsed += frameMs)
        advance (frameMs);
}
} // namespace pemo::test
