// The gesture recorder on a real processor, and a slider dragged through the window's peer.
#include "GuiHarness.h"
#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

TEST (GestureRecorder, ListensToEveryParameter)
{
    PemoSkivProcessor processor;
    pemo::test::GestureRecorder gestures (processor);
    EXPECT_EQ (gestures.numParameters(), 332);
    EXPECT_TRUE (gestures.touched().isEmpty());

    // A click: one complete gesture.
    auto* depth = processor.getParameterTree().getParameter ("skiv_depth_mid");
    ASSERT_NE (depth, nullptr);
    depth->beginChangeGesture();
    depth->setValueNotifyingHost (0.25f);
    depth->endChangeGesture();
    const auto& counts = gestures.of ("skiv_depth_mid");
    EXPECT_EQ (counts.begins, 1);
    EXPECT_EQ (counts.ends, 1);
    EXPECT_EQ (counts.writes, 1);
    // The recorded value is the normalised one from 0 to 1, as passed to setValueNotifyingHost,
    // not the depth in plain units.
    EXPECT_FLOAT_EQ (counts.lastValue, 0.25f);
    EXPECT_TRUE (gestures.problems().empty());
    EXPECT_EQ (gestures.touched(), juce::StringArray ("skiv_depth_mid"));

    // A write outside any gesture and a gesture left open are what a host would trip over.
    auto* enabled = processor.getParameterTree().getParameter ("skiv_enabled_low");
    ASSERT_NE (enabled, nullptr);
    enabled->setValueNotifyingHost (0.0f);
    depth->beginChangeGesture();
    const auto problems = gestures.problems();
    // The counts run on from the click above: depth now has two begins against one end, while its
    // single write lay inside a gesture and is not listed as outside. The write to
    // skiv_enabled_low had no gesture around it at all.
    ASSERT_EQ (problems.size(), 2u);
    EXPECT_EQ (problems[0], "skiv_enabled_low: 0 begins, 0 ends, 1 writes outside a gesture");
    EXPECT_EQ (problems[1], "skiv_depth_mid: 2 begins, 1 ends, 0 writes outside a gesture");
    // Pairs the second begin, since JUCE's debug checks expect no gesture to be open when a
    // processor is destroyed.
    depth->endChangeGesture();

    gestures.reset();
    EXPECT_TRUE (gestures.touched().isEmpty());
    // An id that no parameter has reads as zero counts instead of failing.
    EXPECT_EQ (gestures.of ("no_such_parameter").writes, 0);
}

TEST (GestureRecorder, SliderDragThroughThePeer)
{
    PemoSkivProcessor processor;
    pemo::test::GestureRecorder gestures (processor);
    auto* depth = processor.getParameterTree().getParameter ("skiv_depth_mid");
    ASSERT_NE (depth, nullptr);

    juce::Component window;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // Declared after the slider so that it is destroyed first: it still needs the slider when it
    // detaches.
    juce::SliderParameterAttachment attachment (*dynamic_cast<juce::RangedAudioParameter*> (depth), slider);
    window.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 200, 30);
    window.setSize (200, 30);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    // The drag ends at x = 40 of 200, left of the middle, hence a normalised value below 0.5. It
    // writes several times on the way but has to stay one gesture, with one begin and one end.
    input.drag (slider, { 100, 15 }, { 40, 15 });
    const auto& counts = gestures.of ("skiv_depth_mid");
    EXPECT_EQ (counts.begins, 1);
    EXPECT_EQ (counts.ends, 1);
    EXPECT_GT (counts.writes, 1);
    EXPECT_LT (depth->getValue(), 0.5f);
    EXPECT_TRUE (gestures.problems().empty());
    EXPECT_EQ (gestures.touched(), juce::StringArray ("skiv_depth_mid"));
}
