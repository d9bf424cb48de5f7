#include "AllocationCounter.h"
#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorAllocation, CounterSeesAllocations)
{
    pemo::test::ScopedAllocationCounter counter;
    auto value = std::make_unique<int> (1);
    EXPECT_EQ (counter.count(), 1u);
}

// processBlock must not touch the heap for any block size up to the prepared one.
TEST (ProcessorAllocation, ProcessBlockAllocatesNothing)
{
    constexpr int preparedSize = 512;

    for (const bool sidechainOn : { false, true })
    {
        PemoSkivProcessor processor;
        if (sidechainOn)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }
        processor.prepareToPlay (48000.0, preparedSize);

        for (const int hostChannels : { 2, 4 })
        {
            // Sized with setSize, so that the loop's setSize calls never need more room (the
            // constructor reserves a few bytes less than setSize wants for the same size).
            juce::AudioBuffer<float> buffer;
            buffer.setSize (hostChannels, preparedSize);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            juce::Random random (42);

            pemo::test::ScopedAllocationCounter counter;
            for (int size = 1; size <= preparedSize; ++size)
            {
                buffer.setSize (hostChannels, size, false, false, true);
                for (int ch = 0; ch < hostChannels; ++ch)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
                processor.processBlock (buffer, midi);
            }
            EXPECT_EQ (counter.count(), 0u) << hostChannels << " host channels, side-chain " << sidechainOn;
        }
    }
}
