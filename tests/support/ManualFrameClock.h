#pragma once

#include "FrameClock.h"

#include <map>
#include <memory>

namespace pemo::test
{
// A frame clock the test drives, for animations (ButtonPopAnimation and any other that runs on
// pemo::ui::FrameClock). While it lives it is the installed clock: its time starts at 0 and
// moves only in advance() and run(), and every animation made meanwhile gets its frames from
// them, window or not. Make it before the components whose animations it drives.
class ManualFrameClock final : public pemo::ui::FrameClock
{
public:
    ManualFrameClock();
    ~ManualFrameClock() override;

    double nowMs() override { return now; }
    std::unique_ptr<Attachment> attach (juce::Component& component, std::function<void()> onFrame) override;

    // Moves the time on by milliseconds, then delivers one frame to every attachment.
    void advance (double milliseconds);
    // Frames every frameMs for a total of milliseconds: what a display would deliver.
    void run (double milliseconds, double frameMs = 1000.0 / 60.0);

    int numAttachments() const { return (int) state->callbacks.size(); }

private:
    struct State
    {
        std::map<int, std::function<void()>> callbacks;
        int nextId = 0;
    };

    double now = 0.0;
    std::shared_ptr<State> state = std::make_shared<State>();
    pemo::ui::FrameClock* previous;
};
} // namespace pemo::test
