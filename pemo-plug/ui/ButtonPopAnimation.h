#pragma once

#include "FrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pemo::ui
{
// A button "pops": its face lifts off its hard shadow while hovered and sinks into it while
// pressed. The amounts 0..1 live in the button's properties "neoPopHover" and "neoPopPress",
// where NeoLookAndFeel reads them; a ButtonPopAnimation eases them frame by frame. A button
// without one reads 1 or 0 at once from its state.

// Hover amount: the property, else 1 while the mouse is over or down on the button, else 0.
float popHoverAmount (const juce::Button& button);
// Press amount: the property, else 1 while the button is down, else 0.
float popPressAmount (const juce::Button& button);

// Where the button's face is drawn for its current amounts: the local bounds less 4 px of
// shadow on the right and bottom, at rest shrunk by 2 and moved 2 down and right, fully
// hovered the whole area, fully pressed shrunk by 3 and moved 4 into the shadow.
juce::Rectangle<float> popFaceBounds (const juce::Button& button);

// Eases one button's hover amount at 18 per second and its press amount at 40 per second
// towards the button's state, on the frames of the FrameClock current when it was made. The
// owner keeps one per button (std::vector<std::unique_ptr<ButtonPopAnimation>>) and destroys
// them before the buttons.
class ButtonPopAnimation
{
public:
    explicit ButtonPopAnimation (juce::Button& button);
    // Removes both amounts from the button, so it draws from its state again.
    ~ButtonPopAnimation();

    // One frame: moves both amounts by the time since the last frame (at most 0.05 s, so a
    // stall does not make the button jump), snaps them within 0.005 of their targets, and
    // writes them and repaints only when one moved.
    void tick();

    static const juce::Identifier& hoverPropertyId();
    static const juce::Identifier& pressPropertyId();

private:
    juce::Button& button;
    FrameClock& clock;
    std::unique_ptr<FrameClock::Attachment> frames;
    float hover = 0.0f;
    float press = 0.0f;
    double lastTickMs;

    JUCE_DECLARE_NON_COPYABLE (ButtonPopAnimation)
};
} // namespace pemo::ui
