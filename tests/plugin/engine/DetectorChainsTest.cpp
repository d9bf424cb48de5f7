#include "EngineParameters.h"
#include "EngineRig.h"
#include "TransientDetector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>

using namespace pemo::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 100; // hops end inside blocks, at other places in each detector

// A detector with parameters of its own, listening to a stereo or a mono input.
struct DetectorSetup
{
    const char* name;
    float frequency, size;
    bool stereo;
    int firstActiveBlock; // before it the detector rests, so that its hops fall elsewhere
};

struct Detector
{
    EngineParameters parameters;
    std::unique_ptr<TransientDetector> detector = std::make_unique<TransientDetector>();

    explicit Detector (const DetectorSetup& setup)
    {
        parameters.setForBand ("sc_freq", Band::Mid, setup.frequency);
        parameters.setForBand ("sc_size", Band::Mid, setup.size);
        parameters.setForBand ("sc_sensitivity", Band::Mid, 0.8f);
        detector->attachParameters (parameters.lookup(), Band::Mid);
        detector->prepare (sampleRate, blockSize);
    }
};

// What a block leaves in a detector, as bit patterns.
std::vector<std::uint32_t> bitsOf (const TransientDetector& detector, bool triggered)
{
    const auto live = detector.liveState();
    return { std::bit_cast<std::uint32_t> (live.envelope), std::bit_cast<std::uint32_t> (live.fluxPeak),
             std::bit_cast<std::uint32_t> (live.threshold), std::bit_cast<std::uint32_t> (live.rearmLevel),
             (std::uint32_t) live.triggerCount, (std::uint32_t) live.suppressedCount, (std::uint32_t) live.active,
             (std::uint32_t) triggered };
}

// The inputs the detectors hear: stereo noise with decaying bursts, a mono mix of one of its
// channels with noise of its own, and that mono with 150 samples of NaN in one block.
struct Bursts
{
    int blocks, seed, every;
    float left, right, decaySamples;
    int mixedChannel;
    float mixGain;
    int poisonedBlock;
};

struct Inputs
{
    juce::AudioBuffer<float> stereo, mono, poison;
};

Inputs inputsWith (const Bursts& b)
{
    Inputs in;
    in.stereo = noise (2, b.blocks * blockSize, b.seed, 0.01f);
    for (int i = 0; i < in.stereo.getNumSamples(); i += b.every)
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 400; ++k)
                in.stereo.addSample (ch, i + k, (ch == 0 ? b.left : b.right) * std::exp (-(float) k / b.decaySamples));
    in.mono = noise (1, in.stereo.getNumSamples(), b.seed + 1, 0.02f);
    in.mono.addFrom (0, 0, in.stereo, b.mixedChannel, 0, in.stereo.getNumSamples(), b.mixGain);
    in.poison = in.mono;
    for (int i = 0; i < 150; ++i)
        in.poison.setSample (0, b.poisonedBlock * blockSize + i, std::numeric_limits<float>::quiet_NaN());
    return in;
}
} // namespace

TEST (DetectorChains, DetectorsSideBySideGiveWhatEachGivesAlone)
{
    // Five detectors of every kind (more than one run takes at a time): band-passed and over the
    // whole range, stereo and mono, one that starts later, one whose band-pass switches on and
    // off as its low edge glides across the full-range limit, one that hears values that are
    // not numbers and starts over.
    const DetectorSetup setups[] = {
        { "stereo, band-passed", 500.0f, 0.4f, true, 0 },
        { "mono, band-passed", 3000.0f, 0.3f, false, 0 },
        { "stereo, whole range", 20.0f, 1.0f, true, 0 },
        { "mono, whole range, later", 20.0f, 1.0f, false, 7 },
        { "stereo, band-pass on and off", 20.0f, 1.0f, true, 3 },
    };
    constexpr int numDetectors = (int) std::size (setups);
    constexpr int gliding = 4, poisoned = 3;

    auto [stereo, mono, poison] = inputsWith ({ 600, 5, 9000, 0.5f, -0.3f, 60.0f, 0, 0.7f, 200 });

    std::vector<std::unique_ptr<Detector>> alone, together;
    for (const auto& setup : setups)
    {
        alone.push_back (std::make_unique<Detector> (setup));
        together.push_back (std::make_unique<Detector> (setup));
    }

    constexpr int afterPoison = 250;
    int countsAfterPoison[numDetectors] = {};
    for (int block = 0; block * blockSize < stereo.getNumSamples(); ++block)
    {
        if (block == afterPoison)
            for (int d = 0; d < numDetectors; ++d)
                countsAfterPoison[d] = alone[(size_t) d]->detector->liveState().triggerCount;

        if (block == 100 || block == 300)
            for (auto* set : { &alone, &together })
                (*set)[gliding]->parameters.setForBand ("sc_freq", Band::Mid, block == 100 ? 20.6f : 20.0f);

        juce::AudioBuffer<float> stereoBlock (stereo.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        juce::AudioBuffer<float> monoBlock (mono.getArrayOfWritePointers(), 1, block * blockSize, blockSize);
        juce::AudioBuffer<float> poisonBlock (poison.getArrayOfWritePointers(), 1, block * blockSize, blockSize);
        const auto inputFor = [&] (int d) -> const juce::AudioBuffer<float>& {
            return d == poisoned ? poisonBlock : setups[d].stereo ? stereoBlock : monoBlock;
        };

        TransientDetector::Block blocks[numDetectors];
        for (int d = 0; d < numDetectors; ++d)
            blocks[d] = { together[(size_t) d]->detector.get(), &inputFor (d), false, block >= setups[d].firstActiveBlock };
        TransientDetector::processBlocks (blocks, numDetectors);

        for (int d = 0; d < numDetectors; ++d)
        {
            const bool triggered = alone[(size_t) d]->detector->processBlock (inputFor (d), false, block >= setups[d].firstActiveBlock);
            ASSERT_EQ (bitsOf (*together[(size_t) d]->detector, blocks[d].triggered), bitsOf (*alone[(size_t) d]->detector, triggered))
                << setups[d].name << ", block " << block;
        }
    }

    // The signal was meant to make them work: each finds something, the poisoned one too once
    // it has started over.
    for (int d = 0; d < numDetectors; ++d)
        EXPECT_GT (alone[(size_t) d]->detector->liveState().triggerCount, countsAfterPoison[d]) << setups[d].name;
}

TEST (DetectorChains, LanesKeptBetweenBlocksGiveWhatEachGivesAlone)
{
    // The detectors move between two sets of kept lanes, share them with others, run alone now
    // and then, switch between a stereo and a mono input, change their band-pass, rest and
    // start over: whatever the lanes kept from an earlier block, each gives what it gives alone.
    const DetectorSetup setups[] = {
        { "stereo, band-passed", 500.0f, 0.4f, true, 0 },
        { "mono, band-passed", 3000.0f, 0.3f, false, 0 },
        { "stereo and mono, band-passed", 1200.0f, 0.5f, true, 0 },
        { "mono, whole range, later", 20.0f, 1.0f, false, 7 },
        { "stereo, band-pass on and off", 20.0f, 1.0f, true, 3 },
    };
    constexpr int numDetectors = (int) std::size (setups);
    constexpr int switching = 2, gliding = 4, poisoned = 3;

    auto [stereo, mono, poison] = inputsWith ({ 500, 7, 7000, 0.4f, -0.5f, 50.0f, 1, 0.6f, 150 });

    std::vector<std::unique_ptr<Detector>> alone, kept;
    for (const auto& setup : setups)
    {
        alone.push_back (std::make_unique<Detector> (setup));
        kept.push_back (std::make_unique<Detector> (setup));
    }

    DetectorLanes lanes[2];
    for (int block = 0; block * blockSize < stereo.getNumSamples(); ++block)
    {
        if (block == 80 || block == 260)
            for (auto* set : { &alone, &kept })
                (*set)[gliding]->parameters.setForBand ("sc_freq", Band::Mid, block == 80 ? 20.6f : 20.0f);
        if (block == 200)
            for (auto* set : { &alone, &kept })
                (*set)[1]->parameters.setForBand ("sc_size", Band::Mid, 0.6f);
        if (block == 233)
            for (auto* set : { &alone, &kept })
                (*set)[0]->detector->reset();
        const bool active[numDetectors] = { block < 300 || block >= 320, true, true, block >= setups[3].firstActiveBlock,
                                            block >= setups[4].firstActiveBlock };

        juce::AudioBuffer<float> stereoBlock (stereo.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        juce::AudioBuffer<float> monoBlock (mono.getArrayOfWritePointers(), 1, block * blockSize, blockSize);
        juce::AudioBuffer<float> poisonBlock (poison.getArrayOfWritePointers(), 1, block * blockSize, blockSize);
        const auto inputFor = [&] (int d) -> const juce::AudioBuffer<float>& {
            if (d == switching)
                return ((block + 2) / 30) % 2 == 0 ? stereoBlock : monoBlock;
            return d == poisoned ? poisonBlock : setups[d].stereo ? stereoBlock : monoBlock;
        };

        // Which set of lanes each detector runs in this block (-1: alone), in stretches; a set
        // comes back to the same detectors after they ran elsewhere.
        const int phase = (block / 5) % 5;
        const int groupOf[5][numDetectors] = { { 0, 0, 1, 1, 1 }, { 1, -1, 1, 1, 0 }, { 0, 0, 1, 1, 1 }, { 1, 1, 0, 0, 0 },
                                               { 0, 0, 0, 1, 1 } };
        for (int set = 0; set < 2; ++set)
        {
            TransientDetector::Block blocks[numDetectors];
            int members[numDetectors], count = 0;
            for (int d = 0; d < numDetectors; ++d)
                if (groupOf[phase][d] == set)
                {
                    members[count] = d;
                    blocks[count++] = { kept[(size_t) d]->detector.get(), &inputFor (d), false, active[d] };
                }
            TransientDetector::processBlocks (blocks, count, &lanes[set]);
            for (int i = 0; i < count; ++i)
            {
                const int d = members[i];
                const bool triggered = alone[(size_t) d]->detector->processBlock (inputFor (d), false, active[d]);
                ASSERT_EQ (bitsOf (*kept[(size_t) d]->detector, blocks[i].triggered), bitsOf (*alone[(size_t) d]->detector, triggered))
                    << setups[d].name << ", block " << block;
            }
        }
        for (int d = 0; d < numDetectors; ++d)
            if (groupOf[phase][d] < 0)
            {
                const bool keptTriggered = kept[(size_t) d]->detector->processBlock (inputFor (d), false, active[d]);
                const bool triggered = alone[(size_t) d]->detector->processBlock (inputFor (d), false, active[d]);
                ASSERT_EQ (bitsOf (*kept[(size_t) d]->detector, keptTriggered), bitsOf (*alone[(size_t) d]->detector, triggered))
                    << setups[d].name << ", block " << block;
            }
    }

    for (int d = 0; d < numDetectors; ++d)
        EXPECT_GT (alone[(size_t) d]->detector->liveState().triggerCount, 0) << setups[d].name;
}
