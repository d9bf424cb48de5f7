#include "DetectorChains.h"

#include "VectorClones.h"

#include <algorithm>
#include <cstdint>
#include <new>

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
    ChannelLanes g, h, gPlusR2, s1, s2;
};

// Up to four chains, one per lane. Lanes without a chain have all coefficients 0: they stay at 0.
// Every member is set before a run, or kept from the last run of the same chains.
struct ChainLanes
{
    LaneSections highPass, lowPass;
    Lanes b0, b1, b2, a1, a2, state1, state2;
    ChannelMask bandPassed;
    LaneMask stereo;
    const float* left[numLanes];
    const float* right[numLanes];
};

// One run of samples from offset on, the pre-filter's output of lane d going to target[d]. The
// states are held in locals, which the loop keeps in registers. Without band-passed lanes the
// run leaves the band-pass out: its sections are the longest wait of every sample.
template <bool anyBandPassed>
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

        ChannelLanes band = input;
        if constexpr (anyBandPassed)
        {
            ChannelLanes high, low, unused;
            StateVariableSection::stateVariableStep (high1, high2, highG, highH, highGPlusR2, input, high, unused);
            StateVariableSection::stateVariableStep (low1, low2, lowG, lowH, lowGPlusR2, high, unused, low);
            band = bandPassed ? low : input;
        }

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

// The lanes' values, each vector built from one value of every lane at once: a vector written
// lane by lane would be read back through memory.
template <typename Get>
[[gnu::always_inline]] inline void gather (Lanes& out, Get valueOf) noexcept
{
    out = Lanes { valueOf (0), valueOf (1), valueOf (2), valueOf (3) };
}

template <typename Get>
[[gnu::always_inline]] inline void gatherChannels (ChannelLanes& out, Get valueOf) noexcept
{
    out = ChannelLanes { valueOf (0, 0), valueOf (1, 0), valueOf (2, 0), valueOf (3, 0),
                         valueOf (0, 1), valueOf (1, 1), valueOf (2, 1), valueOf (3, 1) };
}

// Where a lane without a chain takes its coefficients and states from: zeros.
const DetectorChain silentChain {};
const StateVariableSection silentSections[2] {};
const FluxOnsetDetector::PreFilter silentPreFilter {};

} // namespace

struct DetectorLanesAccess
{
    static ChainLanes& lanesOf (DetectorLanes& kept) noexcept { return *std::launder (reinterpret_cast<ChainLanes*> (kept.storage)); }

    // The lanes hold these chains as the last run left them: the same chains in the same
    // lanes, each at the revision that run left it at, mono or stereo as then.
    static bool holds (const DetectorLanes& kept, const DetectorChain* chains, int count) noexcept
    {
        if (kept.count != count)
            return false;
        for (int lane = 0; lane < count; ++lane)
        {
            const auto& c = chains[lane];
            if (c.revision == nullptr || kept.owners[lane] != c.revision || kept.revisions[lane] != *c.revision
                || kept.stereo[lane] != (c.right != nullptr))
                return false;
        }
        return true;
    }

    static void remember (DetectorLanes& kept, const DetectorChain* chains, int count) noexcept
    {
        kept.count = count;
        for (int lane = 0; lane < count; ++lane)
        {
            const auto& c = chains[lane];
            if (c.revision == nullptr)
                kept.count = 0;
            kept.owners[lane] = c.revision;
            kept.revisions[lane] = c.revision != nullptr ? *c.revision : 0;
            kept.stereo[lane] = c.right != nullptr;
        }
    }
};

DetectorLanes::DetectorLanes() noexcept
{
    static_assert (sizeof (ChainLanes) <= sizeof (storage) && alignof (ChainLanes) <= 32);
    new (storage) ChainLanes();
}

namespace
{
// Each run changes the states of its chains.
void countRun (DetectorChain* chains, int count) noexcept
{
    for (int lane = 0; lane < count; ++lane)
        if (chains[lane].revision != nullptr)
            ++*chains[lane].revision;
}

// At most numLanes chains; kept, if not null, is where the last run of these chains left them.
SKIV_VECTOR_BODY void runLanesBody (DetectorChain* chains, int count, int numSamples, DetectorLanes* kept) noexcept
{
    const DetectorChain* chain[numLanes];
    const StateVariableSection* highPassStates[numLanes];
    const StateVariableSection* lowPassStates[numLanes];
    FluxOnsetDetector::PreFilter* preFilters[numLanes];
    bool anyBandPassed = false;
    ChainLanes local;
    ChainLanes& lanes = kept != nullptr ? DetectorLanesAccess::lanesOf (*kept) : local;
    const bool inLanes = kept != nullptr && DetectorLanesAccess::holds (*kept, chains, count);
    for (int lane = 0; lane < numLanes; ++lane)
    {
        const bool used = lane < count;
        chain[lane] = used ? &chains[lane] : &silentChain;
        highPassStates[lane] = used ? chains[lane].highPassState : silentSections;
        lowPassStates[lane] = used ? chains[lane].lowPassState : silentSections;
        preFilters[lane] = used ? &chains[lane].core->preFilter() : nullptr;
        anyBandPassed = anyBandPassed || chain[lane]->bandPassed;

        // A lane without a chain reads the first chain's input and writes into spare.
        const auto& input = chains[used ? lane : 0];
        lanes.left[lane] = input.left;
        lanes.right[lane] = input.right != nullptr ? input.right : input.left;
    }
    const auto preFilter = [&] (int lane) -> const FluxOnsetDetector::PreFilter& {
        return preFilters[lane] != nullptr ? *preFilters[lane] : silentPreFilter;
    };

    // The coefficients and states, unless the lanes hold them as the last run left them.
    if (! inLanes)
    {
        gatherChannels (lanes.highPass.g, [&] (int lane, int) { return chain[lane]->highPass.g; });
        gatherChannels (lanes.highPass.h, [&] (int lane, int) { return chain[lane]->highPass.h; });
        gatherChannels (lanes.highPass.gPlusR2, [&] (int lane, int) { return chain[lane]->highPass.gPlusR2; });
        gatherChannels (lanes.highPass.s1, [&] (int lane, int ch) { return highPassStates[lane][ch].s1; });
        gatherChannels (lanes.highPass.s2, [&] (int lane, int ch) { return highPassStates[lane][ch].s2; });
        gatherChannels (lanes.lowPass.g, [&] (int lane, int) { return chain[lane]->lowPass.g; });
        gatherChannels (lanes.lowPass.h, [&] (int lane, int) { return chain[lane]->lowPass.h; });
        gatherChannels (lanes.lowPass.gPlusR2, [&] (int lane, int) { return chain[lane]->lowPass.gPlusR2; });
        gatherChannels (lanes.lowPass.s1, [&] (int lane, int ch) { return lowPassStates[lane][ch].s1; });
        gatherChannels (lanes.lowPass.s2, [&] (int lane, int ch) { return lowPassStates[lane][ch].s2; });
        const auto bandPassed = [&] (int lane) { return chain[lane]->bandPassed ? -1 : 0; };
        lanes.bandPassed = ChannelMask { bandPassed (0), bandPassed (1), bandPassed (2), bandPassed (3),
                                         bandPassed (0), bandPassed (1), bandPassed (2), bandPassed (3) };
        const auto stereo = [&] (int lane) { return chain[lane]->right != nullptr ? -1 : 0; };
        lanes.stereo = LaneMask { stereo (0), stereo (1), stereo (2), stereo (3) };
        gather (lanes.b0, [&] (int lane) { return preFilter (lane).b0; });
        gather (lanes.b1, [&] (int lane) { return preFilter (lane).b1; });
        gather (lanes.b2, [&] (int lane) { return preFilter (lane).b2; });
        gather (lanes.a1, [&] (int lane) { return preFilter (lane).a1; });
        gather (lanes.a2, [&] (int lane) { return preFilter (lane).a2; });
        gather (lanes.state1, [&] (int lane) { return preFilter (lane).state1; });
        gather (lanes.state2, [&] (int lane) { return preFilter (lane).state2; });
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

        if (anyBandPassed)
            filterRun<true> (lanes, target, done, run);
        else
            filterRun<false> (lanes, target, done, run);
        done += run;

        // A detector alone flushes its pre-filter after each of its own runs, which end at its
        // hops and at the end of the block; here the lanes whose run ends do so.
        const auto runEnds = [&] (int lane) {
            return lane < count && (done == numSamples || chains[lane].core->samplesToHop() == run) ? -1 : 0;
        };
        const LaneMask ending { runEnds (0), runEnds (1), runEnds (2), runEnds (3) };
        snapToZero (lanes.state1, ending);
        snapToZero (lanes.state2, ending);

        bool restarted = false;
        for (int lane = 0; lane < count; ++lane)
        {
            preFilters[lane]->state1 = lanes.state1[lane];
            preFilters[lane]->state2 = lanes.state2[lane];
            chains[lane].core->samplesWritten (run);
            restarted = restarted || chains[lane].core->restartedInBlock();
        }
        // An analysis that started over has cleared its pre-filter.
        if (restarted)
        {
            gather (lanes.state1, [&] (int lane) { return preFilter (lane).state1; });
            gather (lanes.state2, [&] (int lane) { return preFilter (lane).state2; });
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
        const auto& c = chains[lane];
        if (! c.bandPassed)
            continue;
        for (int ch = 0; ch < (c.right != nullptr ? 2 : 1); ++ch)
        {
            c.highPassState[ch].s1 = lanes.highPass.s1[ch * numLanes + lane];
            c.highPassState[ch].s2 = lanes.highPass.s2[ch * numLanes + lane];
            c.lowPassState[ch].s1 = lanes.lowPass.s1[ch * numLanes + lane];
            c.lowPassState[ch].s2 = lanes.lowPass.s2[ch * numLanes + lane];
        }
    }

    countRun (chains, count);
    if (kept != nullptr)
        DetectorLanesAccess::remember (*kept, chains, count);
}

SKIV_VECTOR_AVX2 void runLanesAvx2 (DetectorChain* chains, int count, int numSamples, DetectorLanes* kept) noexcept
{
    runLanesBody (chains, count, numSamples, kept);
}

SKIV_VECTOR_PLAIN void runLanesPlain (DetectorChain* chains, int count, int numSamples, DetectorLanes* kept) noexcept
{
    runLanesBody (chains, count, numSamples, kept);
}

void runLanes (DetectorChain* chains, int count, int numSamples, DetectorLanes* kept) noexcept
{
    if (skiv::vector::avx2InUse())
        runLanesAvx2 (chains, count, numSamples, kept);
    else
        runLanesPlain (chains, count, numSamples, kept);
}

// One chain alone, in plain floats: a run of lanes costs more to set up than it saves for one.
template <bool bandPassed, bool stereo>
void runAlone (DetectorChain& chain, int numSamples) noexcept
{
    auto& core = *chain.core;
    auto& preFilter = core.preFilter();
    const float b0 = preFilter.b0, b1 = preFilter.b1, b2 = preFilter.b2, a1 = preFilter.a1, a2 = preFilter.a2;
    const auto highCoefficients = chain.highPass;
    const auto lowCoefficients = chain.lowPass;
    StateVariableSection high[2] { chain.highPassState[0], chain.highPassState[1] };
    StateVariableSection low[2] { chain.lowPassState[0], chain.lowPassState[1] };
    const auto band = [&] (int ch, float x) {
        if constexpr (bandPassed)
            return low[ch].lowPass (lowCoefficients, high[ch].highPass (highCoefficients, x));
        else
            return x;
    };

    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, core.samplesToHop());
        const float* left = chain.left + done;
        const float* right = chain.right + done;
        float* target = core.ringCursor();
        float state1 = preFilter.state1, state2 = preFilter.state2;
        for (int i = 0; i < run; ++i)
        {
            float x = band (0, left[i]);
            if constexpr (stereo)
                x = (x + band (1, right[i])) * 0.5f;
            target[i] = FluxOnsetDetector::PreFilter::step (x, b0, b1, b2, a1, a2, state1, state2);
        }
        juce::dsp::util::snapToZero (state1);
        juce::dsp::util::snapToZero (state2);
        preFilter.state1 = state1;
        preFilter.state2 = state2;
        core.samplesWritten (run);
        done += run;
    }

    if constexpr (bandPassed)
        for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
        {
            high[ch].snapToZero();
            low[ch].snapToZero();
            chain.highPassState[ch] = high[ch];
            chain.lowPassState[ch] = low[ch];
        }
}
} // namespace

void runDetectorChains (DetectorChain* chains, int count, int numSamples, DetectorLanes* lanes) noexcept
{
    if (count == 1)
    {
        auto& chain = chains[0];
        if (chain.bandPassed)
            chain.right != nullptr ? runAlone<true, true> (chain, numSamples) : runAlone<true, false> (chain, numSamples);
        else
            chain.right != nullptr ? runAlone<false, true> (chain, numSamples) : runAlone<false, false> (chain, numSamples);
        countRun (chains, 1);
        return;
    }

    if (count <= numLanes)
    {
        runLanes (chains, count, numSamples, lanes);
        return;
    }

    // More chains than lanes go in groups of nearly the same size, none alone.
    const int numGroups = (count + numLanes - 1) / numLanes;
    for (int group = 0, first = 0; group < numGroups; ++group)
    {
        const int size = count / numGroups + (group < count % numGroups ? 1 : 0);
        runLanes (chains + first, size, numSamples, nullptr);
        first += size;
    }
}
