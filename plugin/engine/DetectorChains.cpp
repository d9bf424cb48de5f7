#include "DetectorChains.h"

#include "VectorClones.h"

#include <algorithm>
#include <cstdint>

namespace
{
// One lane per detector, and for the band-pass one per detector and channel: the left channels'
// lanes, then the right channels'.
constexpr int numLanes = 4;
using Lanes = float __attribute__ ((vector_size (numLanes * sizeof (float))));
using LaneMask = std::int32_t __attribute__ ((vector_size (numLanes * sizeof (float))));
using ChannelLanes = float __attribute__ ((vector_size (2 * numLanes * sizeof (float))));
using ChannelMask = std::int32_t __attribute__ ((vector_size (2 * numLanes * sizeof (float))));

// JUCE's snapToZero in the lanes of mask: what lies within 1e-8 of zero (or is not a number)
// becomes 0.
template <typename Vector, typename Mask>
[[gnu::always_inline]] inline void snapToZero (Vector& x, const Mask& lanes) noexcept
{
    const Mask keep = (x < -1.0e-8f) | (x > 1.0e-8f) | ~lanes;
    x = (Vector) ((Mask) x & keep);
}

struct LaneSections
{
    ChannelLanes g {}, h {}, gPlusR2 {}, s1 {}, s2 {};
};

// Up to four chains, one per lane. Lanes without a chain have all coefficients 0: they stay at 0.
struct ChainLanes
{
    LaneSections highPass, lowPass;
    Lanes b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, state1 {}, state2 {};
    ChannelMask bandPassed {};
    LaneMask stereo {};
    const float* left[numLanes] {};
    const float* right[numLanes] {};
};

// One run of samples from offset on, the pre-filter's output of lane d going to target[d]. The
// states are held in locals, which the loop keeps in registers.
[[gnu::always_inline]] inline void filterRun (ChainLanes& c, float* const (&target)[numLanes], int offset, int run) noexcept
{
    const float* const l0 = c.left[0] + offset;
    const float* const l1 = c.left[1] + offset;
    const float* const l2 = c.left[2] + offset;
    const float* const l3 = c.left[3] + offset;
    const float* const r0 = c.right[0] + offset;
    const float* const r1 = c.right[1] + offset;
    const float* const r2 = c.right[2] + offset;
    const float* const r3 = c.right[3] + offset;
    float* const t0 = target[0];
    float* const t1 = target[1];
    float* const t2 = target[2];
    float* const t3 = target[3];

    const ChannelLanes highG = c.highPass.g, highH = c.highPass.h, highGPlusR2 = c.highPass.gPlusR2;
    const ChannelLanes lowG = c.lowPass.g, lowH = c.lowPass.h, lowGPlusR2 = c.lowPass.gPlusR2;
    ChannelLanes high1 = c.highPass.s1, high2 = c.highPass.s2, low1 = c.lowPass.s1, low2 = c.lowPass.s2;
    const Lanes b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    Lanes state1 = c.state1, state2 = c.state2;
    const ChannelMask bandPassed = c.bandPassed;
    const LaneMask stereo = c.stereo;

    for (int i = 0; i < run; ++i)
    {
        const ChannelLanes input { l0[i], l1[i], l2[i], l3[i], r0[i], r1[i], r2[i], r3[i] };

        ChannelLanes high, low, unused;
        StateVariableSection::stateVariableStep (high1, high2, highG, highH, highGPlusR2, input, high, unused);
        StateVariableSection::stateVariableStep (low1, low2, lowG, lowH, lowGPlusR2, high, unused, low);
        const ChannelLanes band = bandPassed ? low : input;

        const Lanes left = __builtin_shufflevector (band, band, 0, 1, 2, 3);
        const Lanes right = __builtin_shufflevector (band, band, 4, 5, 6, 7);
        const Lanes x = stereo ? (left + right) * 0.5f : left;
        const Lanes y = FluxOnsetDetector::PreFilter::step (x, b0, b1, b2, a1, a2, state1, state2);

        t0[i] = y[0];
        t1[i] = y[1];
        t2[i] = y[2];
        t3[i] = y[3];
    }

    c.highPass.s1 = high1;
    c.highPass.s2 = high2;
    c.lowPass.s1 = low1;
    c.lowPass.s2 = low2;
    c.state1 = state1;
    c.state2 = state2;
}

void loadSections (LaneSections& lanes, int lane, const StateVariableSection::Coefficients& coefficients,
                   const StateVariableSection* states) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const int index = ch * numLanes + lane;
        lanes.g[index] = coefficients.g;
        lanes.h[index] = coefficients.h;
        lanes.gPlusR2[index] = coefficients.gPlusR2;
        lanes.s1[index] = states[ch].s1;
        lanes.s2[index] = states[ch].s2;
    }
}

void storeSections (const LaneSections& lanes, int lane, int numChannels, StateVariableSection* states) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        states[ch].s1 = lanes.s1[ch * numLanes + lane];
        states[ch].s2 = lanes.s2[ch * numLanes + lane];
    }
}

// At most numLanes chains.
SKIV_VECTOR_BODY void runLanesBody (DetectorChain* chains, int count, int numSamples) noexcept
{
    ChainLanes lanes;
    for (int lane = 0; lane < numLanes; ++lane)
    {
        // A lane without a chain reads the first chain's input and writes into spare.
        const auto& chain = chains[lane < count ? lane : 0];
        lanes.left[lane] = chain.left;
        lanes.right[lane] = chain.right != nullptr ? chain.right : chain.left;
        if (lane >= count)
            continue;

        loadSections (lanes.highPass, lane, chain.highPass, chain.highPassState);
        loadSections (lanes.lowPass, lane, chain.lowPass, chain.lowPassState);
        lanes.bandPassed[lane] = lanes.bandPassed[numLanes + lane] = chain.bandPassed ? -1 : 0;
        lanes.stereo[lane] = chain.right != nullptr ? -1 : 0;
        const auto& preFilter = chain.core->preFilter();
        lanes.b0[lane] = preFilter.b0;
        lanes.b1[lane] = preFilter.b1;
        lanes.b2[lane] = preFilter.b2;
        lanes.a1[lane] = preFilter.a1;
        lanes.a2[lane] = preFilter.a2;
        lanes.state1[lane] = preFilter.state1;
        lanes.state2[lane] = preFilter.state2;
    }

    // The block goes in runs that end where some detector's hop ends, so that each detector
    // analyses its frame before later samples overwrite it.
    float spare[FluxOnsetDetector::hopSize];
    for (int done = 0; done < numSamples;)
    {
        int run = numSamples - done;
        float* target[numLanes] = { spare, spare, spare, spare };
        for (int lane = 0; lane < count; ++lane)
        {
            run = std::min (run, chains[lane].core->samplesToHop());
            target[lane] = chains[lane].core->ringCursor();
        }

        filterRun (lanes, target, done, run);
        done += run;

        // A detector alone flushes its pre-filter after each of its own runs, which end at its
        // hops and at the end of the block; here the lanes whose run ends do so.
        LaneMask runEnds {};
        for (int lane = 0; lane < count; ++lane)
            runEnds[lane] = done == numSamples || chains[lane].core->samplesToHop() == run ? -1 : 0;
        snapToZero (lanes.state1, runEnds);
        snapToZero (lanes.state2, runEnds);

        for (int lane = 0; lane < count; ++lane)
        {
            auto& core = *chains[lane].core;
            auto& preFilter = core.preFilter();
            preFilter.state1 = lanes.state1[lane];
            preFilter.state2 = lanes.state2[lane];
            core.samplesWritten (run);
            // An analysis that started over has cleared the pre-filter.
            lanes.state1[lane] = preFilter.state1;
            lanes.state2[lane] = preFilter.state2;
        }
    }

    const ChannelMask allLanes = ~ChannelMask {};
    for (auto* sections : { &lanes.highPass, &lanes.lowPass })
    {
        snapToZero (sections->s1, allLanes);
        snapToZero (sections->s2, allLanes);
    }
    for (int lane = 0; lane < count; ++lane)
    {
        const auto& chain = chains[lane];
        if (! chain.bandPassed)
            continue;
        const int numChannels = chain.right != nullptr ? 2 : 1;
        storeSections (lanes.highPass, lane, numChannels, chain.highPassState);
        storeSections (lanes.lowPass, lane, numChannels, chain.lowPassState);
    }
}

SKIV_VECTOR_AVX2 void runLanesAvx2 (DetectorChain* chains, int count, int numSamples) noexcept
{
    runLanesBody (chains, count, numSamples);
}

void runLanesPlain (DetectorChain* chains, int count, int numSamples) noexcept
{
    runLanesBody (chains, count, numSamples);
}

void runLanes (DetectorChain* chains, int count, int numSamples) noexcept
{
    if (skiv::vector::avx2InUse())
        runLanesAvx2 (chains, count, numSamples);
    else
        runLanesPlain (chains, count, numSamples);
}
} // namespace

void runDetectorChains (DetectorChain* chains, int count, int numSamples) noexcept
{
    for (int first = 0; first < count; first += numLanes)
        runLanes (chains + first, std::min (numLanes, count - first), numSamples);
}
