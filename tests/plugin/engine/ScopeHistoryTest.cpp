#include "ScopeHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
juce::AudioBuffer<float> constant (int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.clear();
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, value);
    return buffer;
}

// One band-0 block of the given buffer, as the engine records it.
void record (ScopeHistory& scope, const juce::AudioBuffer<float>& buffer, bool triggered = false)
{
    scope.beginBlock (buffer.getNumSamples());
    scope.setDetectorValues (0, 0.5f, 0.25f, triggered);
    scope.captureInputPeaks (0, buffer);
    scope.captureOutputPeaks (0, buffer, 0.75f);
    scope.endBlock (nullptr);
}

ScopeFrame lastFrame (const ScopeHistory& scope)
{
    ScopeFrame frame;
    scope.read (&frame, 1);
    return frame;
}
} // namespace

TEST (ScopeHistory, DecimatesToAboutTwoHundredFiftyFramesASecond)
{
    auto scope = std::make_unique<ScopeHistory>();
    EXPECT_EQ (scope->getDecimation(), 176);
    scope->prepare (48000.0);
    EXPECT_EQ (scope->getDecimation(), 192);
    scope->prepare (-1.0);
    EXPECT_EQ (scope->getDecimation(), 176);

    scope->prepare (44100.0);
    const int start = scope->getWriteIndex();
    record (*scope, constant (512, 0.5f));
    EXPECT_EQ (scope->getWriteIndex() - start, 2);
    EXPECT_EQ (scope->getCarried(), 160);
}

TEST (ScopeHistory, PeaksCarryAcrossBlocks)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);

    // 100 samples of 0.9 complete no frame; the next block's first frame still shows them.
    record (*scope, constant (100, 0.9f));
    const int afterFirst = scope->getWriteIndex();
    record (*scope, constant (300, 0.1f));
    ASSERT_EQ (scope->getWriteIndex() - afterFirst, 2);

    std::vector<ScopeFrame> frames (2);
    scope->read (frames.data(), 2);
    EXPECT_EQ (frames[0].bands[0].inputPeak, 0.9f);
    EXPECT_EQ (frames[1].bands[0].inputPeak, 0.1f);
    EXPECT_EQ (frames[1].bands[0].gain, 0.75f);
    EXPECT_EQ (frames[1].bands[0].fluxPeak, 0.5f);
    EXPECT_EQ (frames[1].bands[0].threshold, 0.25f);

    // A band that did not run shows the rest values.
    EXPECT_EQ (frames[1].bands[2].inputPeak, 0.0f);
    EXPECT_EQ (frames[1].bands[2].gain, 1.0f);
}

TEST (ScopeHistory, TriggerMarksTheNextWrittenFrameOnly)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);

    record (*scope, constant (50, 0.2f), true); // no frame completes
    EXPECT_FALSE (lastFrame (*scope).bands[0].triggered);

    record (*scope, constant (400, 0.2f));
    std::vector<ScopeFrame> frames (2);
    scope->read (frames.data(), 2);
    EXPECT_TRUE (frames[0].bands[0].triggered);
    EXPECT_FALSE (frames[1].bands[0].triggered);

    record (*scope, constant (400, 0.2f));
    EXPECT_FALSE (lastFrame (*scope).bands[0].triggered);
}

TEST (ScopeHistory, ReadGivesAtMostTheRingOldestFirst)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);

    std::vector<ScopeFrame> frames (5000);
    EXPECT_EQ (scope->read (frames.data(), 5000), ScopeHistory::ringSize);
    EXPECT_EQ (scope->read (frames.data(), 0), 0);
    EXPECT_EQ (scope->read (nullptr, 10), 0);

    // Never-written entries hold the rest values.
    EXPECT_EQ (frames[0].bands[1].gain, 1.0f);
    EXPECT_EQ (frames[0].bands[1].outputPeak, 0.0f);

    for (int block = 1; block <= 3; ++block)
        record (*scope, constant (176, 0.1f * (float) block));
    scope->read (frames.data(), 3);
    EXPECT_FLOAT_EQ (frames[0].bands[0].inputPeak, 0.1f);
    EXPECT_FLOAT_EQ (frames[2].bands[0].inputPeak, 0.3f);

    // The write position survives a clear.
    const int index = scope->getWriteIndex();
    scope->clear();
    EXPECT_EQ (scope->getWriteIndex(), index);
}

TEST (ScopeHistory, OversizedBlocksAreNotRecorded)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (1000.0); // 4 samples a frame
    const int start = scope->getWriteIndex();
    record (*scope, constant (4 * 1025 + 2, 0.5f));
    EXPECT_EQ (scope->getWriteIndex(), start);
    EXPECT_EQ (scope->getCarried(), 2);
}
