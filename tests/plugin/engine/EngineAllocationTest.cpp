/*
 * Counts heap allocations while a prepared engine processes audio, side-chain and MIDI, and
 * expects none. For each mix of active bands and detection settings it builds a rig, prepares it
 * and fills the buffers, and only then starts the counter, since all of that setup may allocate.
 * The blocks then grow from one sample to the prepared size, followed by one four times as long.
 */
#include "AllocationCounter.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pemo::test;

// Nothing on the audio road touches the heap: not for any block size up to the prepared one,
// and not for a longer host block either.
TEST (EngineAllocation, ProcessAllocatesNothing)
{
    constexpr int preparedSize = 512;
    {
        ScopedAllocationCounter probe;
        juce::MemoryBlock juceMemory (100); // JUCE's containers allocate with malloc
        // Shows first that the counter notices an allocation made through JUCE; if it did not, the
        // zeros expected below would prove nothing. The scope ends this probe before the cases
        // begin.
        ASSERT_EQ (probe.count(), 1u) << "the counter does not see allocations";
    }

    // Detection per band: trigger, source, split, and a band-pass or none.
    struct Detection { float trigger, source, split, lowEdge; };
    constexpr Detection none { 0.0f, 0.0f, 0.0f, 20.0f };
    constexpr Detection audioPre { 1.0f, 0.0f, 0.0f, 300.0f };
    constexpr Detection sidechainPost { 1.0f, 1.0f, 1.0f, 20.0f };
    constexpr Detection midiNotes { 1.0f, 2.0f, 0.0f, 20.0f };

    struct Case { bool low, high, sidechain; int sidechainChannels; Detection detection[3]; };
    const Case cases[] = {
        { false, false, false, 0, { none, none, none } },
        { true, true, false, 0, { none, none, none } },
        { false, false, true, 2, { none, sidechainPost, none } },
        { true, false, true, 1, { audioPre, midiNotes, none } },
        { false, true, true, 2, { none, audioPre, sidechainPost } },
        { true, true, true, 2, { sidechainPost, audioPre, midiNotes } },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.setActiveBands (c.low, c.high);
        rig.parameters.setForAllBands ("skiv_rate_mode", (float) audioRate);
        for (int band = 0; band < 3; ++band)
        {
            const auto& d = c.detection[band];
            rig.parameters.setForBand ("skiv_trigger", band, d.trigger);
            rig.parameters.setForBand ("sc_source", band, d.source);
            rig.parameters.setForBand ("sc_split", band, d.split);
            rig.parameters.setForBand ("sc_freq", band, d.lowEdge);
        }
        rig.engine->prepare (48000.0, preparedSize);

        auto main = noise (2, 4 * preparedSize, 1);
        // At least one channel even without a side-chain, because a sample of channel 0 is written
        // below; the engine is then given a null pointer instead of this buffer.
        auto sidechain = noise (std::max (1, c.sidechainChannels), 4 * preparedSize, 2);
        // Samples that are not finite take the engine's mending too.
        main.setSample (1, 0, std::numeric_limits<float>::infinity());
        // Both bad values sit at sample 0, so the very first block, one sample long, already meets
        // them.
        sidechain.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 30 + i, (juce::uint8) 100), i);

        ScopedAllocationCounter counter;
        for (int size = 1; size <= preparedSize; ++size)
        {
            juce::AudioBuffer<float> block (main.getArrayOfWritePointers(), 2, size);
            juce::AudioBuffer<float> sidechainBlock (sidechain.getArrayOfWritePointers(), sidechain.getNumChannels(), size);
            rig.engine->process (block, c.sidechain ? &sidechainBlock : nullptr, &midi);
        }
        rig.engine->process (main, c.sidechain ? &sidechain : nullptr, &midi);
        EXPECT_EQ (counter.count(), 0u) << "low " << c.low << " high " << c.high << " side-chain " << c.sidechainChannels;
        // Zero allocations would mean little if detection had stayed idle, so the mid band must
        // have triggered wherever its trigger is on.
        if (c.detection[Band::Mid].trigger > 0.0f)
        {
            EXPECT_GT (rig.engine->bandLiveState (Band::Mid).triggerCount, 0) << "the mid band's detection ran";
        }
    }
}
