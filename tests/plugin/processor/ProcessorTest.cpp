/*
 * Checks the band lookups and the processor's outward behaviour: parameters, band selection,
 * programs, bus layouts, host transport and the analyser ring. The band lookups are tried twice,
 * first as free functions over a hand-made table and then through a real processor whose
 * parameters setParameter changes. The transport tests share a fixture that prepares the
 * processor. The play head is set, a block is run, and the result is read back from the engine's
 * band states. One processor serves a whole test, so later steps build on what earlier ones left
 * behind.
 */
#include "BandQueries.h"
#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Takes the value in the parameter's own range and converts it to the 0..1 scale hosts use. A
// failed ASSERT leaves only this helper, so an unknown id fails the test but the caller carries
// on.
void setParameter (PemoSkivProcessor& processor, const juce::String& id, float plainValue)
{
    auto* p = processor.getParameterTree().getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

// A play head that returns whatever position the test sets up.
struct TestPlayHead : juce::AudioPlayHead
{
    // Empty until a test assigns it, which stands for a host that has a play head but reports no
    // position.
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};
} // namespace

TEST (BandQueries, ReadTheBandParameters)
{
    // A lookup over a handful of raw values; anything else is missing.
    std::map<juce::String, std::atomic<float>> values;
    // Several ids are left out on purpose, "skiv_enabled_high" and "skiv_trigger_low" among them,
    // so the rows below also cover parameters that are missing one at a time. The atomics are
    // created in place by operator[] because they cannot be copied.
    values["band_low_active"] = 1.0f;
    values["band_high_active"] = 0.0f;
    values["skiv_enabled_low"] = 0.0f;
    values["skiv_enabled_mid"] = 1.0f;
    values["skiv_trigger_mid"] = 1.0f;
    // Just under one half must read as off; a plain test for non-zero would fail the row for band
    // 2.
    values["skiv_trigger_high"] = 0.49f;
    // Hands out pointers into the map. They stay valid because map nodes do not move, and the map
    // outlives the lookup.
    const RawParameterLookup lookup = [&] (const juce::String& id) -> std::atomic<float>* {
        auto it = values.find (id);
        return it != values.end() ? &it->second : nullptr;
    };
    const RawParameterLookup missing = [] (const juce::String&) -> std::atomic<float>* { return nullptr; };

    struct Row { int band; bool active, enabled, transient; };
    // Band 1 is expected active although the table holds no such id for it. For numbers outside
    // 0..2 the fallback differs by query: band 7 is inactive because "band_high_active" is 0, yet
    // enabled and triggered because both mid values are 1.
    const Row rows[] = {
        { 0, true, false, false },
        { 1, true, true, true },
        { 2, false, false, false },
        { 7, false, true, true }, // reads "band_high_active" and the mid band's parameters
        { -1, false, true, true },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (skiv::isBandActive (lookup, row.band), row.active) << "band " << row.band;
        EXPECT_EQ (skiv::isBandEnabled (lookup, row.band), row.enabled) << "band " << row.band;
        EXPECT_EQ (skiv::isTransientTrigger (lookup, row.band), row.transient) << "band " << row.band;
    }

    // With no parameters at all only the mid band is active and nothing is enabled.
    for (int band : { 0, 1, 2, 7 })
    {
        // Band 7 follows the high band here too, so without its parameter it is inactive.
        EXPECT_EQ (skiv::isBandActive (missing, band), band == 1);
        EXPECT_FALSE (skiv::isBandEnabled (missing, band));
        EXPECT_FALSE (skiv::isTransientTrigger (missing, band));
    }
}

TEST (Processor, BandQueriesFollowTheParameters)
{
    PemoSkivProcessor processor;
    // A fresh processor starts with only the mid band active.
    EXPECT_FALSE (processor.isBandActive (0));
    EXPECT_TRUE (processor.isBandActive (1));
    EXPECT_FALSE (processor.isBandActive (2));

    setParameter (processor, "band_high_active", 1.0f);
    setParameter (processor, "skiv_trigger_low", 1.0f);
    setParameter (processor, "skiv_enabled_high", 0.0f);
    // Band 7 is out of range and follows "band_high_active", which was just set to 1. In the table
    // test the same query gave false because that value was 0.
    EXPECT_TRUE (processor.isBandActive (7));
    EXPECT_TRUE (processor.isTransientTrigger (0));
    EXPECT_FALSE (processor.isTransientTrigger (1));
    // Off because it was set to 0 above; the mid band was not touched, so the next line shows that
    // bands are enabled by default.
    EXPECT_FALSE (processor.isBandEnabled (2));
    EXPECT_TRUE (processor.isBandEnabled (1));
}

TEST (Processor, SelectedBandStaysInRange)
{
    PemoSkivProcessor processor;
    EXPECT_EQ (processor.getSelectedBand(), 1);
    // An out-of-range number selects band 1. It is neither clamped nor ignored: 3 comes right
    // after 2 was selected and still gives 1, and -1 gives 1 rather than 0.
    for (auto [in, out] : { std::pair { 0, 0 }, { 2, 2 }, { 3, 1 }, { -1, 1 }, { 7, 1 } })
    {
        processor.setSelectedBand (in);
        EXPECT_EQ (processor.getSelectedBand(), out) << "band " << in;
    }
}

TEST (Processor, Programs)
{
    PemoSkivProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // There is one program, number 0, so choosing number 5 changes nothing.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getName(), "Pemo Skiv");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
}

TEST (Processor, BusLayouts)
{
    PemoSkivProcessor processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    // The side chain is the second input bus, so it has to be added after the main input. The
    // arguments come in another order: main in, main out, side.
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out, juce::AudioChannelSet side) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (side);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (stereo, stereo, juce::AudioChannelSet::disabled())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (stereo, stereo, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (stereo, stereo, stereo)));
    // The side chain may be off, mono or stereo but nothing wider, while the main input and output
    // both have to be stereo.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (stereo, stereo, juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (mono, stereo, juce::AudioChannelSet::disabled())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (stereo, mono, juce::AudioChannelSet::disabled())));
}

namespace
{
// googletest builds a new fixture for each test, so every one starts with an unused processor, an
// empty play head position and default transport values.
struct ProcessorTransport : testing::Test
{
    PemoSkivProcessor processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    // The block size matches the 64 samples of the shared buffer; a test that sends longer blocks
    // has to prepare again.
    void SetUp() override { processor.prepareToPlay (48000.0, 64); }

    void run()
    {
        processor.processBlock (buffer, midi);
    }

    // All three bands must hold the same transport. The comparison is exact, because the values
    // are expected to arrive unchanged from the play head.
    void expectAllBands (double tempo, double position, bool playing)
    {
        for (int band = 0; band < 3; ++band)
        {
            const auto& state = processor.getEngine().bandState (band);
            EXPECT_EQ (state.hostTempo, tempo) << "band " << band;
            EXPECT_EQ (state.hostPosition, position) << "band " << band;
            EXPECT_EQ (state.hostPlaying, playing) << "band " << band;
        }
    }

    // An empty bpm leaves the tempo out of the position, which is not the same as a tempo of 0.
    juce::AudioPlayHead::PositionInfo position (double ppq, juce::Optional<double> bpm, bool playing)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        return info;
    }
};
} // namespace

TEST_F (ProcessorTransport, NoPlayHeadKeepsTheDefaults)
{
    run();
    expectAllBands (120.0, 0.0, false);

    processor.setPlayHead (&playHead); // a play head without a position changes nothing either
    run();
    expectAllBands (120.0, 0.0, false);
}

TEST_F (ProcessorTransport, TempoIsTakenOnlyAboveOneBpm)
{
    processor.setPlayHead (&playHead);

    playHead.position = position (4.0, 90.0, true);
    run();
    expectAllBands (90.0, 4.0, true);

    // Only the tempo is refused: 90 stays from the step before, while position 5 and the stopped
    // state are taken.
    playHead.position = position (5.0, 0.5, false);
    run();
    expectAllBands (90.0, 5.0, false);

    // NaN compares false with everything, so it cannot pass as above one and the 90 is kept again.
    playHead.position = position (6.0, std::numeric_limits<double>::quiet_NaN(), true);
    run();
    expectAllBands (90.0, 6.0, true);

    playHead.position = position (7.0, {}, true); // no tempo at all reads as 120
    run();
    expectAllBands (120.0, 7.0, true);

    // Nothing but a tempo is set. The position must return to 0 and playing to false instead of
    // keeping the 7 and true of the last block.
    juce::AudioPlayHead::PositionInfo noPpq;
    noPpq.setBpm (100.0);
    playHead.position = noPpq;
    run();
    expectAllBands (100.0, 0.0, false);
}

TEST_F (ProcessorTransport, AnalyserTakesTheFirstChannelAndNeverOverwrites)
{
    // Channel 0 is a ramp in which each sample equals its index, so a lost or shifted sample shows
    // at once. Channel 1 is a constant -1, so any share of it in the ring would show too.
    juce::AudioBuffer<float> big (2, 10000);
    for (int i = 0; i < big.getNumSamples(); ++i)
    {
        big.setSample (0, i, (float) i);
        big.setSample (1, i, -1.0f);
    }
    // Without depth the engine passes the signal untouched, so the ring shows the input.
    setParameter (processor, "skiv_depth_mid", 0.0f);
    // The fixture prepared for 64 samples, so the processor is prepared again for the long block.
    processor.prepareToPlay (48000.0, 10000);
    processor.processBlock (big, midi);

    auto& fifo = processor.getAnalyserFifo();
    // juce::AbstractFifo keeps one slot free, so a ring of 4096 holds at most 4095. The block has
    // 10000 samples; the first 4095 fit and the rest are dropped.
    ASSERT_EQ (fifo.getNumReady(), 4095);
    int start1, size1, start2, size2;
    // This only asks where the samples lie. finishedRead is not called, so the ring stays full for
    // the second block below.
    fifo.prepareToRead (4095, start1, size1, start2, size2);
    const float* data = processor.getAnalyserBuffer();
    for (int i = 0; i < size1; ++i)
        ASSERT_EQ (data[start1 + i], (float) i);

    // Nobody reads: the next block writes nothing.
    processor.processBlock (big, midi);
    EXPECT_EQ (fifo.getNumReady(), 4095);
}
