/*
 * Eases two amounts for a button and turns them into the place of its face. A tick takes its
 * targets from the button's state, moves the amounts and stores them as properties of the button.
 * The drawing functions read them back from there, so they need no access to the animation.
 */
#include "ButtonPopAnimation.h"

#include <cmath>

namespace pemo::ui
{
namespace
{
float amountOr (const juce::Button& button, const juce::Identifier& id, float fallback)
{
    if (const auto* value = button.getProperties().getVarPointer (id))
        return (float) static_cast<double> (*value);
    return fallback;
}

float easedTowards (float value, float target, float rate, float dt)
{
    // Covers a share of the remaining way that grows with the elapsed time, so the pace does not
    // hang on the frame rate: at rate 18, 0.05 s covers 1 - exp (-0.9), about 59 %.
    const float next = value + (1.0f - std::exp (-rate * dt)) * (target - value);
    // The exponential alone only creeps up on its target; the snap ends the motion, and with it
    // the repaints.
    return std::abs (target - next) <= 0.005f ? target : next;
}
} // namespace

float popHoverAmount (const juce::Button& button)
{
    return amountOr (button, ButtonPopAnimation::hoverPropertyId(),
                     button.getState() != juce::Button::buttonNormal ? 1.0f : 0.0f);
}

float popPressAmount (const juce::Button& button)
{
    return amountOr (button, ButtonPopAnimation::pressPropertyId(), button.isDown() ? 1.0f : 0.0f);
}

juce::Rectangle<float> popFaceBounds (const juce::Button& button)
{
    const float hover = popHoverAmount (button);
    const float press = popPressAmount (button);
    const auto area = button.getLocalBounds().toFloat().withTrimmedRight (4.0f).withTrimmedBottom (4.0f);
    const float lift = 2.0f * (1.0f - hover);
    const float inset = 3.0f * press + lift;
    // Runs from lift to 4, so a full press ends at 4 whatever the hover: hovered and half pressed
    // gives inset 1.5 and shift 2.
    const float shift = lift + (4.0f - lift) * press;
    return area.reduced (inset).translated (shift, shift);
}

ButtonPopAnimation::ButtonPopAnimation (juce::Button& b)
    : button (b), clock (FrameClock::current()), lastTickMs (clock.nowMs())
{
    frames = clock.attach (button, [this] { tick(); });
}

ButtonPopAnimation::~ButtonPopAnimation()
{
    button.getProperties().remove (hoverPropertyId());
    button.getProperties().remove (pressPropertyId());
    frames.reset();
}

void ButtonPopAnimation::tick()
{
    const double now = clock.nowMs();
    const float dt = juce::jlimit (0.0f, 0.05f, (float) ((now - lastTickMs) / 1000.0));
    lastTickMs = now;

    // A button held down is not buttonNormal either, so it keeps its hover while pressed.
    const float hoverTarget = button.getState() != juce::Button::buttonNormal ? 1.0f : 0.0f;
    const float pressTarget = button.isDown() ? 1.0f : 0.0f;
    const float newHover = easedTowards (hover, hoverTarget, 18.0f, dt);
    const float newPress = easedTowards (press, pressTarget, 40.0f, dt);

    if (std::abs (newHover - hover) <= 1.0e-6f && std::abs (newPress - press) <= 1.0e-6f)
        return;

    hover = newHover;
    press = newPress;
    button.getProperties().set (hoverPropertyId(), (double) hover);
    button.getProperties().set (pressPropertyId(), (double) press);
    button.repaint();
}

const juce::Identifier& ButtonPopAnimation::hoverPropertyId()
{
    static const juce::Identifier id { "neoPopHover" };
    return id;
}

const juce::Identifier& ButtonPopAnimation::pressPropertyId()
{
    static const juce::Identifier id { "neoPopPress" };
    return id;
}
} // namespace pemo::ui
