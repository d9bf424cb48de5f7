#include "ButtonPopAnimation.h"
#include "ManualFrameClock.h"
#include "PeerInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double property (const juce::Button& button, const juce::Identifier& id)
{
    return static_cast<double> (button.getProperties()[id]);
}
} // namespace

TEST (ButtonPopAnimation, EasesOnTheTestClock)
{
    pemo::test::ManualFrameClock clock;
    juce::TextButton button;
    pemo::ui::ButtonPopAnimation animation (button);
    ASSERT_EQ (clock.numAttachments(), 1);
    const auto& hoverId = pemo::ui::ButtonPopAnimation::hoverPropertyId();
    const auto& pressId = pemo::ui::ButtonPopAnimation::pressPropertyId();
    EXPECT_EQ (hoverId.toString(), "neoPopHover");
    EXPECT_EQ (pressId.toString(), "neoPopPress");

    // A long pause counts as one 0.05 s frame: hover moves 1 - exp(-0.9), about 59 %.
    button.setState (juce::Button::buttonOver);
    clock.advance (1000.0);
    EXPECT_NEAR (property (button, hoverId), 1.0 - std::exp (-0.9), 1.0e-6);
    EXPECT_NEAR (pemo::ui::popHoverAmount (button), 0.5934, 1.0e-4);
    EXPECT_EQ (property (button, pressId), 0.0);

    // One 60 Hz frame at rate 18: 1 - exp(-0.3) of what is left.
    const double before = property (button, hoverId);
    clock.advance (1000.0 / 60.0);
    EXPECT_NEAR (property (button, hoverId), before + (1.0 - before) * (1.0 - std::exp (-0.3)), 1.0e-5);

    // It comes to rest exactly on the target (snapped within 0.005).
    clock.run (500.0);
    EXPECT_EQ (property (button, hoverId), 1.0);

    // Pressing eases at 40 per second: one frame of 16.7 ms moves it 1 - exp(-0.667), about 49 %.
    button.setState (juce::Button::buttonDown);
    clock.advance (1000.0 / 60.0);
    EXPECT_NEAR (property (button, pressId), 1.0 - std::exp (-40.0 / 60.0), 1.0e-5);
    clock.run (300.0);
    EXPECT_EQ (property (button, pressId), 1.0);

    button.setState (juce::Button::buttonNormal);
    clock.run (1000.0);
    EXPECT_EQ (property (button, hoverId), 0.0);
    EXPECT_EQ (property (button, pressId), 0.0);
}

TEST (ButtonPopAnimation, WritesNothingAtRest)
{
    pemo::test::ManualFrameClock clock;
    juce::TextButton button;
    pemo::ui::ButtonPopAnimation animation (button);

    // Nothing moves, so nothing is written (and nothing repainted).
    clock.run (1000.0);
    EXPECT_FALSE (button.getProperties().contains (pemo::ui::ButtonPopAnimation::hoverPropertyId()));

    button.setState (juce::Button::buttonOver);
    clock.advance (16.0);
    EXPECT_TRUE (button.getProperties().contains (pemo::ui::ButtonPopAnimation::hoverPropertyId()));
}

TEST (ButtonPopAnimation, DestroyingRemovesBothProperties)
{
    pemo::test::ManualFrameClock clock;
    juce::TextButton button;
    button.setButtonText ("kept");
    button.getProperties().set ("other", 3);
    auto animation = std::make_unique<pemo::ui::ButtonPopAnimation> (button);
    button.setState (juce::Button::buttonDown);
    clock.advance (16.0);
    ASSERT_TRUE (button.getProperties().contains (pemo::ui::ButtonPopAnimation::hoverPropertyId()));
    ASSERT_TRUE (button.getProperties().contains (pemo::ui::ButtonPopAnimation::pressPropertyId()));

    animation.reset();
    EXPECT_FALSE (button.getProperties().contains (pemo::ui::ButtonPopAnimation::hoverPropertyId()));
    EXPECT_FALSE (button.getProperties().contains (pemo::ui::ButtonPopAnimation::pressPropertyId()));
    EXPECT_EQ (clock.numAttachments(), 0) << "its frames ended";
    // Nothing else on the button changed, and it now reads its state directly.
    EXPECT_EQ (button.getButtonText(), "kept");
    EXPECT_EQ ((int) button.getProperties()["other"], 3);
    EXPECT_EQ (pemo::ui::popPressAmount (button), 1.0f);

    // More frames reach no destroyed animation.
    clock.run (100.0);
}

TEST (ButtonPopAnimation, DisplayClockDrivesAButtonOnScreen)
{
    // Without a test clock the animation runs on the display's refresh of a real window.
    juce::Component window;
    juce::TextButton button;
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 80, 30);
    window.setSize (100, 50);
    pemo::ui::ButtonPopAnimation animation (button);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.moveTo (button, { 40, 15 });
    ASSERT_EQ (button.getState(), juce::Button::buttonOver);
    pemo::test::runMessageLoopUntil ([&] { return property (button, pemo::ui::ButtonPopAnimation::hoverPropertyId()) >= 1.0; });
    EXPECT_EQ (property (button, pemo::ui::ButtonPopAnimation::hoverPropertyId()), 1.0);
}
