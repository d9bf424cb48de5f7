#include "AllocationCounter.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

using namespace pemo::test;

// Nothing on the audio road touches the heap: not for any block size up to the prepared one,
// and not for a longer host block either.
TEST (EngineAllocation, ProcessAllocatesNothing)
{
    constexpr int preparedSize = 512;
    {
        ScopedAllocationCounter probe;
        auto counted = std::make_unique<int> (1);
        ASSERT_EQ (probe.count(), 1u) << "the counter does not see allocations";
    }

    struct Case { bool low, high, sidechain; int sidechainChannels; };
    const Case cases[] = {
        { false, false, false, 0 },
        { true, true, false, 0 },
        { true, false, true, 1 },
        { false, true, true, 2 },
        { true, true, true, 2 },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.setActiveBands (c.low, c.high);
        rig.parameters.setForAllBands ("skiv_rate_mode", (float) audioRate);
        rig.engine->prepare (48000.0, preparedSize);

        auto main = noise (2, 4 * preparedSize, 1);
        auto sidechain = noise (std::max (1, c.sidechainChannels), 4 * preparedSize, 2);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        ScopedAllocationCounter counter;
        for (int size = 1; size <= preparedSize; ++size)
        {
            juce::AudioBuffer<float> block (main.getArrayOfWritePointers(), 2, size);
            juce::AudioBuffer<float> sidechainBlock (sidechain.getArrayOfWritePointers(), sidechain.getNumChannels(), size);
            rig.engine->process (block, c.sidechain ? &sidechainBlock : nullptr, &midi);
        }
        rig.engine->process (main, c.sidechain ? &sidechain : nullptr, &midi);
        EXPECT_EQ (counter.count(), 0u) << "low " << c.low << " high " << c.high << " side-chain " << c.sidechainChannels;
    }
}
