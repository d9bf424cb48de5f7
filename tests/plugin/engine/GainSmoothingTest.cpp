#include "CycleRate.h"
#include "GainSmoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

TEST (GainSmoother, LandsExactlyOnItsTarget)
{
    // In float the two stages would stop a few steps short of a target, where each step rounds
    // away; unity would stay a hair below 0 dB for good. Down to -16 dB and back up to unity, at
    // every rate and smoothing time up to the longest (a whole cycle of the lowest note), the
    // gain ends exactly on the target, with a last step far below anything audible, and stays.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        for (const float ms : { 0.01f, 0.15f, 1.5f, 30.0f, 61.2f })
        {
            GainSmoother smoother;
            smoother.setTime (rate, ms);
            const int samples = (int) (40.0f / smoother.getCoefficient());
            std::vector<float> targets ((size_t) samples), gains ((size_t) samples);

            for (const float target : { 0.15848932f, 1.0f })
            {
                const auto where = ::testing::Message() << rate << " Hz, " << ms << " ms, target " << target;
                std::fill (targets.begin(), targets.end(), target);
                const float smallest = smoother.smooth (targets.data(), gains.data(), samples, 1.0f);
                EXPECT_EQ (smallest, std::min (*std::min_element (gains.begin(), gains.end()), 1.0f)) << where;

                const auto landed = std::find (gains.begin(), gains.end(), target);
                ASSERT_NE (landed, gains.end()) << where;
                EXPECT_TRUE (std::all_of (landed, gains.end(), [=] (float g) { return g == target; })) << where;
                if (landed != gains.begin())
                {
                    EXPECT_LT (std::abs (decibels (*(landed - 1) / target)), 0.01f) << where;
                }
                EXPECT_EQ (smoother.next (target), target) << where;
            }
        }
    }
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
