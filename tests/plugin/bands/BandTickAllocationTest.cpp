// The editor ticks the band row 30 times a second: its detector view drains eight feeds into
// eight spectra, fades the note lights and reads the detector, all without touching the heap.
#include "AllocationCounter.h"
#include "BandControlRow.h"
#include "DetectorFilterView.h"

#include <gtest/gtest.h>

namespace
{
void feedEverything (PemoSkivProcessor& processor, const std::vector<float>& audio)
{
    for (int feed = 0; feed < SkivEngine::numFeeds; ++feed)
        processor.getEngine().detectorFeed (feed).push (audio.data(), (int) audio.size());
}
} // namespace

TEST (BandTickAllocation, DetectorViewTickAllocatesNothing)
{
    PemoSkivProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    DetectorFilterView view (processor);
    view.setSize (332, 80);

    std::vector<float> audio (1600);
    juce::Random random (3);
    for (auto& sample : audio)
        sample = random.nextFloat() * 2.0f - 1.0f;
    feedEverything (processor, audio);
    view.refreshLiveState(); // the first frame sets up the bins of the sample rate

    pemo::test::ScopedAllocationCounter counter;
    for (int tick = 0; tick < 60; ++tick)
    {
        feedEverything (processor, audio);
        view.refreshLiveState();
        if (tick == 30)
            processor.getParameterTree().getParameter ("sc_source_mid")->setValueNotifyingHost (1.0f);
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (view.tap (SkivEngine::sidechainFeed).getStaleTicks(), 0);
}

TEST (BandTickAllocation, BandRowTick)
{
    PemoSkivProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    BandControlRow row (processor);
    row.setBounds (0, 0, 996, 132);
    auto& tree = processor.getParameterTree();
    tree.getParameter ("band_low_active")->setValueNotifyingHost (1.0f);

    for (const int band : { Band::Low, Band::Mid, Band::High })
    {
        for (const float source : { 0.0f, 1.0f })
        {
            tree.getParameter (bandParameterId ("sc_source", band))->setValueNotifyingHost (source);
            row.setBand (band);
            row.refreshLiveState();

            pemo::test::ScopedAllocationCounter counter;
            for (int tick = 0; tick < 30; ++tick)
                row.refreshLiveState();
            EXPECT_EQ (counter.count(), 0u) << "band " << band << ", source " << source;
        }
    }
}
