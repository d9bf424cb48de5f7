#include "EngineRig.h"
#include "TriggerDetection.h"
#include "VectorClones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace pemo::test;

namespace
{
constexpr double sampleRate = 48000.0;

// What one run leaves: the output samples and the scope history.
struct Run
{
    juce::AudioBuffer<float> output;
    std::vector<ScopeFrame> scope;
};

// Every loop that has an AVX2 copy at work: three active bands with shaped curves cycling, the
// low band retriggered by its own transients and the high one by the side-chain's, a NaN-free
// check of every block and the scope's peaks.
Run runEngine()
{
    EngineRig rig;
    rig.setActiveBands (true, true);
    for (const int band : { Band::Low, Band::Mid, Band::High })
    {
        rig.parameters.setForBand ("skiv_depth", band, 0.8f);
        rig.parameters.setForBand ("skiv_rate_mode", band, (float) hzRate);
        rig.parameters.setForBand ("skiv_rate", band, 0.3f + 0.2f * (float) band);
        rig.parameters.setCurve (band, { { 0.0f, 1.0f, 0.0f }, { 0.3f, 0.2f, 0.7f }, { 0.6f, 0.9f, -0.4f }, { 1.0f, 0.4f, 0.0f } });
    }
    rig.parameters.setForBand ("skiv_trigger", Band::Low, 1.0f);
    rig.parameters.setForBand ("skiv_trigger", Band::High, 1.0f);
    rig.parameters.setForBand ("sc_source", Band::High, (float) sidechainSource);
    rig.engine->prepare (sampleRate, 512);

    Run run;
    run.output = noise (2, (int) sampleRate * 3, 11);
    auto sidechain = noise (2, run.output.getNumSamples(), 12);
    for (int click = 0; click < run.output.getNumSamples(); click += 7919)
    {
        run.output.setSample (0, click, 0.9f);
        sidechain.setSample (1, click + 300 < sidechain.getNumSamples() ? click + 300 : click, -0.9f);
    }
    rig.run (run.output, 512, &sidechain);

    run.scope.resize (ScopeHistory::ringSize);
    run.scope.resize ((size_t) rig.engine->readScopeHistory (run.scope.data(), (int) run.scope.size()));
    return run;
}

bool sameBits (const ScopeFrame& a, const ScopeFrame& b)
{
    return std::memcmp (&a, &b, sizeof (ScopeFrame)) == 0;
}
} // namespace

// The engine's loops run in an AVX2 copy on processors that have it and in a plain copy on all
// others; both must give the same results bit for bit.
TEST (VectorCopies, AvxAndPlainCopiesGiveTheSameBits)
{
    if (! skiv::vector::avx2InUse())
        GTEST_SKIP() << "this processor has no AVX2: only the plain copies run";

    const auto withAvx2 = runEngine();
    const auto plain = [] {
        const skiv::vector::ScopedPlainCopies plainCopies;
        EXPECT_FALSE (skiv::vector::avx2InUse());
        return runEngine();
    }();
    EXPECT_TRUE (skiv::vector::avx2InUse());

    ASSERT_EQ (withAvx2.output.getNumSamples(), plain.output.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (withAvx2.output.getReadPointer (ch), plain.output.getReadPointer (ch),
                                sizeof (float) * (size_t) plain.output.getNumSamples()), 0)
            << "channel " << ch;

    ASSERT_EQ (withAvx2.scope.size(), plain.scope.size());
    ASSERT_FALSE (plain.scope.empty());
    for (size_t i = 0; i < plain.scope.size(); ++i)
        ASSERT_TRUE (sameBits (withAvx2.scope[i], plain.scope[i])) << "scope frame " << i;
}
