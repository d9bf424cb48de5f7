#include "BandState.h"
#include "EngineParameters.h"
#include "GainSmoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using pemo::test::EngineParameters;

namespace
{
constexpr double sampleRate = 48000.0;

// One band on its own, with a flat buffer so that the output is the gain.
struct BandRig
{
    EngineParameters parameters;
    BandState band;
    juce::AudioBuffer<float> buffer { 1, 4096 };

    BandRig()
    {
        band.attachParameters (parameters.lookup(), Band::Mid);
    }

    void set (const char* base, float value) { parameters.setForBand (base, Band::Mid, value); }

    void prepare (double rate = sampleRate) { band.prepare (rate); }

    // Runs one block of ones through the band and returns the gains it applied.
    const float* run (int numSamples)
    {
        buffer.setSize (1, numSamples, false, false, true);
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (0, i, 1.0f);
        band.process (buffer);
        return buffer.getReadPointer (0);
    }

    float phase() const { return band.liveState().phase; }
};

double fraction (double x) { return x - std::floor (x); }
} // namespace

TEST (CycleRate, RatesOfTheFourModes)
{
    struct Row { int mode; float rate; double tempo; float cyclesPerSecond; float tolerance; };
    const Row rows[] = {
        { hzRate, 0.0f, 120.0, 0.01f, 1.0e-7f },
        { hzRate, 1.0f, 120.0, 50.0f, 1.0e-4f },
        { hzRate, 8.0f / 17.0f, 120.0, 0.5504f, 1.0e-4f },
        { syncRate, 8.0f / 17.0f, 120.0, 2.0f, 0.0f },       // "1/4"
        { syncRate, 0.0f, 120.0, 0.03125f, 0.0f },           // "16 bars": a 32-second cycle
        { syncRate, 1.0f, 90.0, 12.0f, 0.0f },               // "1/32" at 90 BPM
        { noteRate, 0.5f, 120.0, 369.994f, 0.001f },         // note 66
        { audioRate, 0.5f, 120.0, 632.456f, 0.001f },
        { audioRate, 1.0f, 120.0, 20000.0f, 0.01f },
        { 7, 0.5f, 120.0, 632.456f, 0.001f },                // modes are clamped
    };
    for (const auto& row : rows)
        EXPECT_NEAR (cycleRateFor (row.mode, row.rate, row.tempo).cyclesPerSecond, row.cyclesPerSecond, row.tolerance)
            << "mode " << row.mode << " rate " << row.rate;

    EXPECT_EQ (syncIndex (8.0f / 17.0f), 8);
    EXPECT_STREQ (syncDivisionName (8), "1/4");
    EXPECT_EQ (syncCyclesPerBeat (6), 1.0 / 3.0);
    EXPECT_EQ (syncCyclesPerBeat (18), 1.0);
    EXPECT_EQ (noteNumberForRate (0.5f), 66);
    EXPECT_EQ (noteNumberForRate (0.0f), 12);
    EXPECT_EQ (noteNumberForRate (1.0f), 119);
    EXPECT_TRUE (cycleRateFor (syncRate, 0.5f, 120.0).synced);
    EXPECT_TRUE (cycleRateFor (noteRate, 0.5f, 120.0).noteOrAudio);
    EXPECT_FALSE (cycleRateFor (hzRate, 0.5f, 120.0).noteOrAudio);
}

TEST (CycleStepping, FreeCycleAdvancesAtItsRate)
{
    BandRig rig;
    rig.set ("skiv_depth", 0.0f);
    rig.prepare();

    // The default "1/4" at 120 BPM: two cycles a second.
    rig.run (1000);
    EXPECT_NEAR (rig.phase(), 1000.0 * 2.0 / sampleRate, 1.0e-7);
    EXPECT_NEAR (rig.band.periodSeconds(), 0.5, 1.0e-9);

    // The period follows the tempo, the rate and the rate mode.
    rig.band.hostTempo = 60.0;
    EXPECT_NEAR (rig.band.periodSeconds(), 1.0, 1.0e-9);
    rig.set ("skiv_rate", 1.0f); // "1/32": eight cycles a beat
    EXPECT_NEAR (rig.band.periodSeconds(), 0.125, 1.0e-9);
    rig.set ("skiv_rate_mode", (float) hzRate); // 50 Hz
    EXPECT_NEAR (rig.band.periodSeconds(), 0.02, 1.0e-6);
}

TEST (CycleStepping, SlowCyclesKeepTime)
{
    // 0.01 Hz for ten seconds is a tenth of a cycle, however small each step is.
    for (const double rate : { 48000.0, 384000.0 })
    {
        BandRig rig;
        rig.set ("skiv_depth", 0.0f);
        rig.set ("skiv_rate_mode", (float) hzRate);
        rig.set ("skiv_rate", 0.0f);
        rig.prepare (rate);

        const int total = (int) rate * 10;
        for (int done = 0; done < total; done += 4096)
            rig.run (std::min (4096, total - done));
        EXPECT_NEAR (rig.phase(), 0.1, 1.0e-5) << rate << " Hz";
    }
}

TEST (CycleStepping, HostLockFollowsThePosition)
{
    BandRig rig;
    rig.set ("skiv_depth", 0.0f);
    rig.set ("skiv_rate", 11.0f / 17.0f); // "1/8": two cycles a beat
    rig.prepare();
    rig.band.hostPlaying = true;

    const double increment = 120.0 / 60.0 / sampleRate * 2.0;
    for (const double ppq : { 0.0, 10.3, 3.55, 3.55, 1000.125 })
    {
        rig.band.hostPosition = ppq;
        rig.run (64);
        EXPECT_NEAR (rig.phase(), fraction (2.0 * ppq + 63.0 * increment), 1.0e-6) << "ppq " << ppq;
    }

    // The first block from position 0: sample j stands at j x cycles per second / rate.
    rig.band.hostPosition = 0.0;
    for (int length : { 1, 17, 300 })
    {
        rig.run (length);
        EXPECT_NEAR (rig.phase(), fraction ((length - 1) * increment), 1.0e-6);
    }

    // When the host stops, the cycle runs on freely from where it stands.
    rig.band.hostPlaying = false;
    const float before = rig.phase();
    rig.run (100);
    EXPECT_NEAR (rig.phase(), before + 100.0 * 4.0 / sampleRate, 1.0e-6);

    // A transient-triggered band is never locked to the host.
    rig.band.hostPlaying = true;
    rig.set ("skiv_trigger", 1.0f);
    rig.set ("skiv_env_mode", 0.0f);
    rig.band.hostPosition = 0.0;
    const float free = rig.phase();
    rig.run (100);
    EXPECT_NEAR (rig.phase(), fraction (free + 100.0 * 4.0 / sampleRate), 1.0e-6);
}

TEST (CycleStepping, EnvelopeWaitsAtTheEndAndPlaysOnce)
{
    BandRig rig;
    rig.set ("skiv_trigger", 1.0f);
    rig.set ("skiv_env_mode", 1.0f);
    rig.set ("skiv_depth", 1.0f);
    rig.set ("skiv_smooth", 0.15f);
    rig.set ("skiv_rate_mode", (float) hzRate);
    rig.set ("skiv_rate", 1.0f); // 50 Hz: one pass takes 960 samples
    rig.parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    rig.prepare();

    // Before the first trigger the envelope rests at the curve's end: level 1, unity gain.
    const float* gains = rig.run (256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (gains[i], 1.0f) << i;
    EXPECT_EQ (rig.phase(), 1.0f);

    rig.band.queueTrigger (100);
    gains = rig.run (512);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (gains[i], 1.0f) << i;
    EXPECT_LT (gains[100], 1.0f);
    EXPECT_LT (gains[130], 0.01f);
    EXPECT_NEAR (rig.phase(), 412.0 * 50.0 / sampleRate, 1.0e-6);
    EXPECT_EQ (rig.band.liveState().triggerCount, 1);

    // It stops at the end and stays there.
    rig.run (1024);
    EXPECT_EQ (rig.phase(), 1.0f);
    EXPECT_EQ (rig.band.liveState().curveValue, 1.0f);
}

// At rest the envelope holds its curve's end; the gain follows a depth moved and an end edited
// meanwhile, and in blocks of any length it is the same to the bit.
TEST (CycleStepping, AnEnvelopeAtRestFollowsItsDepthAndCurveEnd)
{
    const auto restingGains = [] (int blockSize)
    {
        BandRig rig;
        rig.set ("skiv_trigger", 1.0f);
        rig.set ("skiv_env_mode", 1.0f);
        rig.set ("skiv_depth", 1.0f);
        rig.parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.0f } });
        rig.prepare();

        std::vector<float> gains;
        const auto play = [&] (int numSamples) {
            for (int done = 0; done < numSamples; done += blockSize)
            {
                const float* g = rig.run (std::min (blockSize, numSamples - done));
                gains.insert (gains.end(), g, g + std::min (blockSize, numSamples - done));
            }
        };
        play (4800);
        EXPECT_EQ (gains.back(), gainForCurveValue (0.5f, 1.0f));
        rig.set ("skiv_depth", 0.5f);
        play (4800);
        EXPECT_EQ (gains.back(), gainForCurveValue (0.5f, 0.5f));
        rig.parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.25f, 0.0f } });
        play (4800);
        EXPECT_EQ (gains.back(), gainForCurveValue (0.25f, 0.5f));
        EXPECT_EQ (rig.band.liveState().curveValue, 0.25f);
        EXPECT_EQ (rig.band.liveState().triggerCount, 0);
        return gains;
    };

    const auto whole = restingGains (4096);
    for (int blockSize : { 1, 37, 64, 500 })
        EXPECT_EQ (restingGains (blockSize), whole) << blockSize;
}

TEST (CycleStepping, RetriggerJumpsBackAndCountsEveryTrigger)
{
    BandRig rig;
    rig.set ("skiv_trigger", 1.0f);
    rig.set ("skiv_env_mode", 0.0f);
    rig.set ("skiv_depth", 0.0f);
    rig.prepare();

    rig.run (1000);
    rig.band.queueTrigger (40);
    rig.band.queueTrigger (40);
    rig.band.queueTrigger (-5); // counts as 0
    rig.run (64);
    EXPECT_EQ (rig.band.liveState().triggerCount, 3);
    EXPECT_NEAR (rig.phase(), 24.0 * 2.0 / sampleRate, 1.0e-7);

    // Triggers beyond the block are dropped, as are more than 16 in a block.
    rig.band.queueTrigger (500);
    rig.run (64);
    EXPECT_EQ (rig.band.liveState().triggerCount, 3);
    for (int i = 0; i < 20; ++i)
        rig.band.queueTrigger (i);
    rig.run (64);
    EXPECT_EQ (rig.band.liveState().triggerCount, 3 + BandState::maxPendingTriggers);
}

TEST (CycleStepping, DisabledBandPassesAndStillTakesTriggers)
{
    BandRig rig;
    rig.set ("skiv_depth", 1.0f);
    rig.prepare();
    rig.run (3000);
    ASSERT_GT (rig.phase(), 0.0f);

    rig.set ("skiv_enabled", 0.0f);
    rig.band.queueTrigger (10);
    rig.band.queueTrigger (20);
    const float* gains = rig.run (512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (gains[i], 1.0f);

    const auto live = rig.band.liveState();
    EXPECT_EQ (live.phase, 0.0f);
    EXPECT_EQ (live.curveValue, 1.0f);
    EXPECT_EQ (live.gain, 1.0f);
    EXPECT_EQ (live.triggerCount, 1);
}

TEST (CycleStepping, PrepareAndResetStartOver)
{
    BandRig rig;
    rig.prepare();
    rig.run (2000);
    rig.band.queueTrigger (0);
    rig.band.reset();
    EXPECT_EQ (rig.phase(), 0.0f);
    EXPECT_EQ (rig.band.liveState().gain, 1.0f);

    rig.run (100);
    rig.prepare();
    EXPECT_EQ (rig.phase(), 0.0f);
    EXPECT_EQ (rig.band.liveState().triggerCount, 0); // the queued trigger went with the reset
}

TEST (CycleStepping, MissingParametersUseTheDefaults)
{
    BandState lonely;
    lonely.attachParameters ([] (const juce::String&) -> std::atomic<float>* { return nullptr; }, Band::Low);
    lonely.prepare (sampleRate);

    const auto controls = lonely.cycleControls();
    EXPECT_EQ (controls.depth, 0.4f);
    EXPECT_EQ (controls.smoothingMs, 1.5f);
    EXPECT_FALSE (controls.oneShot);
    EXPECT_NEAR (controls.phaseIncrement, 2.0 / sampleRate, 1.0e-12); // "Sync", "1/4", 120 BPM
}
