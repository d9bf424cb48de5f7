#include "CycleRate.h"
#include "GainSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float decibels (float gain) { return 20.0f * std::log10 (gain); }
} // namespace

TEST (GainLaw, DepthScalesTheCurveInDecibels)
{
    // Depth 0 leaves every curve value at exactly unity.
    for (float value : { 0.0f, 0.3f, 0.999f, 1.0f })
        EXPECT_EQ (gainForCurveValue (value, 0.0f), 1.0f) << value;

    EXPECT_EQ (gainForCurveValue (1.0f, 1.0f), 1.0f);
    EXPECT_EQ (gainForCurveValue (0.0f, 1.0f), 0.0f);
    EXPECT_NEAR (decibels (gainForCurveValue (0.0f, 0.5f)), -25.0f, 0.001f);
    EXPECT_NEAR (gainForCurveValue (0.0f, 0.5f), 0.0562f, 0.0001f);
    EXPECT_NEAR (decibels (gainForCurveValue (0.0f, 0.4f)), -16.0f, 0.001f); // the default floor
    EXPECT_NEAR (decibels (gainForCurveValue (0.5f, 1.0f)), -50.0f, 0.001f);
    EXPECT_EQ (gainForCurveValue (0.0f, 3.0f), 0.0f); // depth is clamped to 1
}

TEST (GainSmoother, ReachesNinetyPercentInTheSmoothingTime)
{
    GainSmoother smoother;
    smoother.setTime (48000.0, 1.5f);
    EXPECT_NEAR (smoother.getCoefficient(), 0.0526f, 0.0001f);

    // A unit step down from unity: 90 % of the way after 1.5 ms, that is 72 samples.
    int samples = 0;
    while (smoother.next (0.0f) > 0.1f)
        ++samples;
    EXPECT_NEAR (samples + 1, 72, 1);

    // A rate of 0 or less keeps the old coefficient; tiny times are held at 0.01 ms.
    smoother.setTime (0.0, 20.0f);
    EXPECT_NEAR (smoother.getCoefficient(), 0.0526f, 0.0001f);
    smoother.setTime (48000.0, 0.0f);
    const float fastest = smoother.getCoefficient();
    smoother.setTime (48000.0, 0.01f);
    EXPECT_EQ (smoother.getCoefficient(), fastest);
}

TEST (GainSmoother, SmoothingFollowsTheCycleInNoteAndAudioModes)
{
    EXPECT_NEAR (effectiveSmoothingMs (audioRate, 30.0f, 1000.0f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (effectiveSmoothingMs (audioRate, 0.15f, 1000.0f), 0.01f, 1.0e-6f);
    EXPECT_NEAR (effectiveSmoothingMs (noteRate, 30.0f, 0.0f), 1.0e6f, 1.0f); // 0.001 cycles a second
    EXPECT_EQ (effectiveSmoothingMs (hzRate, 7.0f, 1000.0f), 7.0f);
    EXPECT_EQ (effectiveSmoothingMs (syncRate, 7.0f, 1000.0f), 7.0f);

    EXPECT_EQ (smoothSliderPosition (0.15f), 0.0f);
    EXPECT_EQ (smoothSliderPosition (30.0f), 1.0f);
    EXPECT_NEAR (smoothPeriodFraction (30.0f), 1.0f, 1.0e-6f);
}

TEST (DepthSmoother, RampsOverFiveMilliseconds)
{
    DepthSmoother depth;
    depth.prepare (48000.0, 0.4f);
    EXPECT_EQ (depth.next (0.4f), 0.4f);

    // 240 samples from 0.4 to 1.0 in equal steps, then it stays.
    float value = 0.0f;
    for (int i = 0; i < 120; ++i)
        value = depth.next (1.0f);
    EXPECT_NEAR (value, 0.7f, 1.0e-4f);
    for (int i = 0; i < 120; ++i)
        value = depth.next (1.0f);
    EXPECT_EQ (value, 1.0f);
    EXPECT_EQ (depth.next (1.0f), 1.0f);
}
