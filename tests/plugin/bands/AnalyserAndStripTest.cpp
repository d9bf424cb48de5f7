// What the editor relies on of the scope, the spectrum analyser and the shape strip, on a real
// processor: the scope picks the band under a press, the analyser alone drains the analyser
// FIFO, the strip takes the palette's colours.
#include "GuiHarness.h"
#include "PemoSkivProcessor.h"
#include "ScopeComponent.h"
#include "ShapeStrip.h"
#include "SkivPalette.h"
#include "SpectrumAnalyzerComponent.h"

#include <gtest/gtest.h>

TEST (Scope, APressOnABandsLanePicksThatBand)
{
    PemoSkivProcessor processor;
    ScopeComponent scope (processor.getEngine().scopeHistory());
    scope.setSize (996, 100);
    EXPECT_EQ (scope.getSelectedBand(), 1);
    EXPECT_FALSE (scope.isBandActive (0));
    EXPECT_TRUE (scope.isBandActive (1));
    EXPECT_FALSE (scope.isBandActive (2));
    EXPECT_TRUE (scope.isBandEnabled (0));
    EXPECT_EQ (scope.plotArea(), juce::Rectangle<int> (4, 4, 984, 88));

    std::vector<int> picked;
    scope.onBandClicked = [&] (int band) { picked.push_back (band); };
    const bool active[3] = { true, true, true }, transient[3] = { false, true, false }, enabled[3] = { true, false, true };
    scope.setBandStates (active, transient, enabled);
    EXPECT_TRUE (scope.isBandTransient (1));
    EXPECT_FALSE (scope.isBandEnabled (1));
    pemo::test::saveScreenshot (pemo::test::paintComponent (scope), "scope-frame");

    pemo::test::ShownOnDesktop shown (scope);
    pemo::test::PeerInput input (scope);
    // Three lanes of 328 px side by side in the plot; the frame around them picks nothing.
    for (const float x : { 10.0f, 500.0f, 980.0f, 1.0f })
        input.click (scope, { x, 50.0f });
    EXPECT_EQ (picked, (std::vector<int> { 0, 1, 2 }));

    // With the low and high bands off the mid band's lane is the whole plot.
    const bool midOnly[3] = { false, true, false };
    scope.setBandStates (midOnly, transient, enabled);
    scope.repaint();
    pemo::test::runPendingMessages();
    (void) pemo::test::paintComponent (scope);
    input.click (scope, { 10.0f, 50.0f });
    EXPECT_EQ (picked.back(), 1);

    // Without a callback a press does nothing.
    scope.onBandClicked = nullptr;
    input.click (scope, { 10.0f, 50.0f });
    EXPECT_EQ (picked.size(), 4u);
}

TEST (SpectrumAnalyzer, EachTickTakesEverySampleTheAudioThreadWrote)
{
    PemoSkivProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    SpectrumAnalyzerComponent analyser (processor.getAnalyserFifo(), processor.getAnalyserBuffer(),
                                        PemoSkivProcessor::analyserCapacity, skiv::palette::bandMid);
    EXPECT_EQ (analyser.accentColour, skiv::palette::bandMid);
    EXPECT_EQ (analyser.parameters, nullptr);
    EXPECT_EQ (analyser.selectedBand, 1);
    EXPECT_TRUE (analyser.getWantsKeyboardFocus());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int written = 0;
    // 1.5 blocks' worth of samples at a time, around the FIFO's end several times.
    for (int round = 0; round < 20; ++round)
    {
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            written += 512;
        }
        EXPECT_GE (processor.getAnalyserFifo().getNumReady(), 1536);
        analyser.timerCallback();
        EXPECT_EQ (processor.getAnalyserFifo().getNumReady(), 0) << "all of it, in one go";
        EXPECT_EQ (analyser.getFrameFill(), written % SpectrumAnalyzerComponent::fftSize);
    }
    analyser.timerCallback();
    EXPECT_EQ (analyser.getFrameFill(), written % SpectrumAnalyzerComponent::fftSize) << "nothing new, nothing taken";

    processor.releaseResources();
}

TEST (ShapeStrip, TakesThePalettesColoursAndTheBandsColour)
{
    PemoSkivProcessor processor;
    CurveEditor curveEditor (processor);
    int applied = 0;
    ShapeStrip strip (curveEditor, processor.getUndoManager(), [&] { ++applied; });
    strip.setSize (996, 38);
    EXPECT_EQ (strip.getBandColour(), juce::Colour (0xFFFF2D78u));
    EXPECT_EQ (strip.getSaveButton().getButtonText(), "SAVE");
    EXPECT_EQ (strip.getLoadButton().getButtonText(), "LOAD");
    EXPECT_EQ (strip.getSaveButton().findColour (juce::TextButton::buttonColourId), skiv::palette::card);
    EXPECT_EQ (strip.getLoadButton().findColour (juce::TextButton::textColourOffId), skiv::palette::cardText);

    strip.setBandColour (skiv::palette::bandLow);
    EXPECT_EQ (strip.getBandColour(), skiv::palette::bandLow);
    EXPECT_EQ (strip.getLoadButton().getRight(), 996) << "SAVE and LOAD at the right end";
    EXPECT_LT (strip.getSaveButton().getRight(), strip.getLoadButton().getX());
    EXPECT_EQ (applied, 0);
}
