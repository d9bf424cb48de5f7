/*
 * Feeds known signals to an engine and checks when its detectors restart a band's curve: on MIDI
 * notes, on transients of the input or on transients of the side-chain. Most MIDI tests feed a
 * constant 1, so that the output is the gain itself and dropsIn can read the restart positions to
 * the sample. The transient tests put clicks on faint noise and compare trigger counts, taken from
 * just before the end of the lead-in so that triggers fired while the thresholds settle do not
 * count. The last tests read the feeds that carry the detectors' audio out of the engine.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace pemo::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double leadIn = 2.0; // seconds for the adaptive thresholds to settle

// With the mid band alone there is no split filter in the path, so a signal of ones comes back as
// the gain curve, sample by sample.
juce::AudioBuffer<float> ones (int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, numSamples);
    return buffer;
}

// Single-sample clicks at the given times after the lead-in, on -60 dBFS noise.
juce::AudioBuffer<float> clicksAt (int numChannels, double seconds, const std::vector<double>& times)
{
    // The fixed seed makes two calls with the same arguments return the same audio, which the
    // comparison of a used and a fresh engine relies on. A click replaces the noise sample: t =
    // 0.25 lands on (2 + 0.25) * 48000 = 108000. Times must stay below seconds, or the write falls
    // past the buffer's end.
    auto audio = noise (numChannels, (int) ((leadIn + seconds) * sampleRate), 3, 0.001f);
    for (double t : times)
        for (int ch = 0; ch < numChannels; ++ch)
            audio.setSample (ch, (int) ((leadIn + t) * sampleRate), 0.5f);
    return audio;
}

// A band that plays its curve once per MIDI note: rests at level 1, drops to 0 on the note and
// is back at 1 ten samples later.
void setUpMidiEnvelope (EngineParameters& parameters, float envelopeMode = 1.0f)
{
    // Notes reach the curve only with this trigger mode and the MIDI source together; with the
    // trigger at 0 they are ignored.
    parameters.setForBand ("skiv_trigger", Band::Mid, 1.0f);
    parameters.setForBand ("skiv_env_mode", Band::Mid, envelopeMode);
    parameters.setForBand ("sc_source", Band::Mid, (float) midiSource);
    parameters.setForBand ("skiv_depth", Band::Mid, 1.0f);
    // Smoothing has to stay this short: dropsIn wants a fall of more than 0.05 within the note's
    // own sample.
    parameters.setForBand ("skiv_smooth", Band::Mid, 0.15f);
    parameters.setForBand ("skiv_rate_mode", Band::Mid, (float) hzRate);
    parameters.setForBand ("skiv_rate", Band::Mid, 1.0f); // 50 Hz
    // At 50 Hz a cycle lasts 48000 / 50 = 960 samples, so the point at 0.01 comes 9.6 samples
    // after the restart.
    parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, 0.0f }, { 0.01f, 1.0f, 0.0f } });
}

// The samples where the gain leaves unity: falls by a twentieth from a sample near 1.
std::vector<int> dropsIn (const juce::AudioBuffer<float>& gains)
{
    // Asking for more than 0.99 before the fall counts a dip once: 1.0 to 0.9 is a drop, the
    // following 0.9 to 0.8 is not. A restart while the gain is still below 0.99 is not seen, so
    // notes must be spaced far enough apart for the gain to recover.
    std::vector<int> drops;
    const float* g = gains.getReadPointer (0);
    for (int i = 1; i < gains.getNumSamples(); ++i)
        if (g[i - 1] > 0.99f && g[i] < g[i - 1] - 0.05f)
            drops.push_back (i);
    return drops;
}

// Takes pairs of sample position and note number. Positions count from the start of the whole
// signal; the rig's run shifts them into each block.
juce::MidiBuffer noteOns (std::initializer_list<std::pair<int, int>> notesAt, int velocity = 100)
{
    juce::MidiBuffer midi;
    for (const auto& [position, note] : notesAt)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), position);
    return midi;
}

// The count keeps growing from one run to the next, so a test interested in one stretch subtracts
// an earlier reading.
int midTriggers (EngineRig& rig) { return rig.engine->bandLiveState (Band::Mid).triggerCount; }

// The mid band restarted by the input's transients, prepared for blocks of 512.
void listenToInputTransients (EngineRig& rig)
{
    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 1.0f);
    rig.engine->prepare (sampleRate, 512);
}
} // namespace

// The restart positions must be the same whether a block holds one sample, part of the signal or
// more samples than the engine was prepared for.
TEST (EngineDetection, NoteOnsRestartTheCurveExactlyThere)
{
    for (const int blockSize : { 1, 64, 4096 })
    {
        EngineRig rig;
        setUpMidiEnvelope (rig.parameters);
        rig.engine->prepare (sampleRate, 512); // 4096-sample blocks run in pieces

        // Three unrelated pitches restart the curve alike, as no note filter is set.
        auto midi = noteOns ({ { 100, 60 }, { 300, 72 }, { 1000, 10 } });
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 0), 2000); // velocity 0 is a note-off

        auto gains = ones (4096);
        rig.run (gains, blockSize, nullptr, &midi);

        // Before the first note the envelope rests at its end value: exactly unity.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (gains.getSample (0, i), 1.0f) << "block size " << blockSize << ", sample " << i;
        // The event at 2000 may add neither a drop here nor a trigger to the count below.
        EXPECT_EQ (dropsIn (gains), (std::vector<int> { 100, 300, 1000 })) << "block size " << blockSize;
        EXPECT_EQ (midTriggers (rig), 3) << "block size " << blockSize;
    }
}

// In envelope mode 0 the curve loops, and a note starts a new cycle at once instead of waiting for
// the running one to end. After the note at 1500 the next drop is therefore at 1500 + 960 = 2460,
// not at 1920.
TEST (EngineDetection, RetriggerJumpsBackAtTheNote)
{
    EngineRig rig;
    setUpMidiEnvelope (rig.parameters, 0.0f);
    rig.engine->prepare (sampleRate, 512);

    // Looping at 50 Hz the curve drops every 960 samples, and again at each note.
    const auto midi = noteOns ({ { 1500, 60 } });
    auto gains = ones (3000);
    rig.run (gains, 256, nullptr, &midi);
    // The cycle that begins at sample 0 is not in the list, because dropsIn compares with the
    // sample before. The one after 2460 would start at 3420, beyond the signal.
    EXPECT_EQ (dropsIn (gains), (std::vector<int> { 960, 1500, 2460 }));
}

// The filter decides which notes restart the curve, not which are reported: notes 59 and 127 leave
// the gain alone but still show as activity. The parameter's value is one above the note it
// selects.
TEST (EngineDetection, NoteFilterAndNoteActivity)
{
    EngineRig rig;
    setUpMidiEnvelope (rig.parameters);
    rig.parameters.setForBand ("sc_midi_note", Band::Mid, 61.0f); // "C4", note 60
    rig.engine->prepare (sampleRate, 512);

    const auto midi = noteOns ({ { 100, 59 }, { 300, 60 }, { 400, 127 } });
    auto gains = ones (512);
    rig.run (gains, 512, nullptr, &midi);
    EXPECT_EQ (dropsIn (gains), (std::vector<int> { 300 }));

    // Every note-on shows in the activity set, once.
    EXPECT_EQ (rig.engine->takeNoteActivity (0), (std::uint64_t { 1 } << 59) | (std::uint64_t { 1 } << 60));
    // The second word holds notes 64 to 127, so note 127 is bit 127 - 64 = 63. Taking a word
    // clears it, hence the zeros on the second reading.
    EXPECT_EQ (rig.engine->takeNoteActivity (1), std::uint64_t { 1 } << 63);
    EXPECT_EQ (rig.engine->takeNoteActivity (0), 0u);
    EXPECT_EQ (rig.engine->takeNoteActivity (1), 0u);
}

// A block carries at most 16 note-ons to the bands. The notes 40 to 56 lie ten samples apart at 0
// to 160, all inside one block, so the last one is lost.
TEST (EngineDetection, SeventeenthNoteOnOfABlockIsDropped)
{
    EngineRig rig;
    setUpMidiEnvelope (rig.parameters, 0.0f);
    rig.engine->prepare (sampleRate, 512);

    juce::MidiBuffer midi;
    for (int i = 0; i < 17; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 90), 10 * i);
    auto gains = ones (512);
    rig.run (gains, 512, nullptr, &midi);

    // Triggers are counted instead of drops, since ten samples leave the gain hardly any time to
    // return to 1 between notes.
    EXPECT_EQ (midTriggers (rig), 16);
    const auto activity = rig.engine->takeNoteActivity (0);
    // Sixteen set bits moved up by 40 are the notes 40 to 55; note 56 is missing from the activity
    // as well as from the triggers.
    EXPECT_EQ (activity, ((std::uint64_t { 1 } << 16) - 1) << 40);
}

TEST (EngineDetection, MidiNeedsATransientBand)
{
    // "Free" ignores notes, and so does an inactive outer band; nothing shows in the activity set.
    EngineRig rig;
    // The mid band keeps its MIDI source and loses only the trigger mode. The high band gets both
    // settings but is not switched on.
    setUpMidiEnvelope (rig.parameters);
    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 0.0f);
    rig.parameters.setForBand ("skiv_trigger", Band::High, 1.0f);
    rig.parameters.setForBand ("sc_source", Band::High, (float) midiSource);
    rig.engine->prepare (sampleRate, 512);

    const auto midi = noteOns ({ { 100, 60 } });
    auto gains = ones (512);
    rig.run (gains, 512, nullptr, &midi);
    EXPECT_EQ (midTriggers (rig), 0);
    EXPECT_EQ (rig.engine->bandLiveState (Band::High).triggerCount, 0);
    EXPECT_EQ (rig.engine->takeNoteActivity (0), 0u);
}

TEST (EngineDetection, InputTransientsRestartTheBand)
{
    const std::vector<double> times { 0.25, 0.75, 1.25, 1.75 };
    EngineRig rig;
    listenToInputTransients (rig);

    auto audio = clicksAt (2, 2.0, times);
    int countAfterLeadIn = -1;
    // 96000 / 512 is 187.5, cut to 187. The count is read after block 186, which ends at sample
    // 95744, so the clicks, the first at 108000, all come later.
    const int leadInBlocks = (int) (leadIn * sampleRate) / 512;
    rig.run (audio, 512, nullptr, [&] (int block) { if (block == leadInBlocks - 1) countAfterLeadIn = midTriggers (rig); });
    EXPECT_EQ (midTriggers (rig) - countAfterLeadIn, (int) times.size());

    // Through the scope the detector shows its flux and threshold.
    std::vector<ScopeFrame> frames (ScopeHistory::ringSize);
    rig.engine->readScopeHistory (frames.data(), ScopeHistory::ringSize);
    int marked = 0;
    for (const auto& frame : frames)
        marked += frame.bands[Band::Mid].triggered ? 1 : 0;
    // This compares with the full count, lead-in included, so the ring has to reach back over the
    // whole four seconds and two triggers must not share a frame.
    EXPECT_EQ (marked, midTriggers (rig));
    EXPECT_GT (frames.back().bands[Band::Mid].threshold, 0.0f);
}

// A detector whose band stops listening rests, shows its rest until the band listens again,
// and then starts over as a new one would: the same clicks give the same triggers.
TEST (EngineDetection, ADetectorThatStopsListeningRestsAndStartsOverWhenItListensAgain)
{
    const std::vector<double> times { 0.25, 0.75, 1.25, 1.75 };
    EngineRig rig;
    listenToInputTransients (rig);
    auto first = clicksAt (2, 2.0, times);
    rig.run (first, 512, nullptr, [] (int) {});
    // Makes sure the detector has state to lose; otherwise the zeros checked below would prove
    // nothing.
    ASSERT_GT (rig.engine->detectorLiveState (Band::Mid).threshold, 0.0f);

    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 0.0f);
    // These clicks arrive while the band is not listening, and must leave no trace in the
    // detector.
    auto quiet = clicksAt (2, 0.5, { 0.1, 0.3 });
    // The check runs after each block, so the detector has to be at rest from the first block
    // after the parameter change.
    rig.run (quiet, 512, nullptr, [&] (int block) {
        const auto live = rig.engine->detectorLiveState (Band::Mid);
        EXPECT_FALSE (live.active) << block;
        EXPECT_EQ (live.envelope, 0.0f) << block;
        EXPECT_EQ (live.fluxPeak, 0.0f) << block;
        EXPECT_EQ (live.threshold, 0.0f) << block;
    });

    // The difference is needed because the used engine still carries the triggers of its first
    // run, while the fresh one starts without them.
    const auto triggersOf = [&] (EngineRig& r) {
        const int before = midTriggers (r);
        auto audio = clicksAt (2, 2.0, times);
        r.run (audio, 512, nullptr, [] (int) {});
        return midTriggers (r) - before;
    };
    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 1.0f);
    EngineRig fresh;
    listenToInputTransients (fresh);
    EXPECT_EQ (triggersOf (rig), triggersOf (fresh));
    // The thresholds must be equal exactly, not nearly: anything left over from before the rest
    // would show in the last digits.
    EXPECT_EQ (rig.engine->detectorLiveState (Band::Mid).threshold, fresh.engine->detectorLiveState (Band::Mid).threshold);
    EXPECT_TRUE (rig.engine->detectorLiveState (Band::Mid).active);
}

TEST (EngineDetection, SidechainTransientsRestartTheBand)
{
    const std::vector<double> times { 0.25, 0.75, 1.25, 1.75 };
    // A NaN or an infinity in the side-chain's lead-in leaves the detectors as they were.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // A case names the active outer bands, the band under test and where its detector taps the
    // side-chain: 0 before the split, 1 after it. Without a fifth value atSample1000 stays empty
    // and the side-chain is left unchanged.
    struct Case { const char* name; bool low, high; int band; int split; std::optional<float> atSample1000 = {}; };
    const Case cases[] = {
        { "pre, no split", false, false, Band::Mid, 0 },
        { "post, no split: the whole side-chain", false, false, Band::Mid, 1 },
        { "post, three bands: the side-chain's low band", true, true, Band::Low, 1 },
        { "pre, two bands", false, true, Band::High, 0 },
        { "post, three bands, after a NaN", true, true, Band::Low, 1, nan },
        { "post, two bands, after an infinity", false, true, Band::High, 1, -infinity },
        { "pre, two bands, after a NaN", true, false, Band::Mid, 0, nan },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.setActiveBands (c.low, c.high);
        rig.parameters.setForBand ("skiv_trigger", c.band, 1.0f);
        rig.parameters.setForBand ("sc_source", c.band, (float) sidechainSource);
        rig.parameters.setForBand ("sc_split", c.band, (float) c.split);
        rig.engine->prepare (sampleRate, 512);

        auto sidechain = clicksAt (2, 2.0, times);
        // Sample 1000 lies in the second block, far ahead of the clicks, so a detector that kept
        // the value would miss them.
        if (c.atSample1000)
            sidechain.setSample (0, 1000, *c.atSample1000);
        // The main input is a steady tone without clicks, so the four triggers can only come from
        // the side-chain.
        auto tone = sine (2, sidechain.getNumSamples(), 220.0, sampleRate, 0.3f);
        const int leadInBlocks = (int) (leadIn * sampleRate) / 512;
        int countAfterLeadIn = -1;
        const auto triggers = [&] { return rig.engine->bandLiveState (c.band).triggerCount; };
        rig.run (tone, 512, &sidechain, [&] (int block) { if (block == leadInBlocks - 1) countAfterLeadIn = triggers(); });

        EXPECT_EQ (triggers() - countAfterLeadIn, (int) times.size()) << c.name;
        EXPECT_TRUE (rig.engine->detectorLiveState (c.band).listensToSidechain) << c.name;
    }
}

TEST (EngineDetection, PostDetectorsHearTheirOwnBand)
{
    // Side-chain clicks below 150 Hz: the low band's detector after the split hears them, the
    // high band's does not.
    const std::vector<double> times { 0.25, 0.75, 1.25, 1.75 };
    // One channel, because lowPassInPlace filters only the first.
    auto sidechain = clicksAt (1, 2.0, times);
    lowPassInPlace (sidechain, 150.0, sampleRate);

    EngineRig rig;
    rig.setActiveBands (true, true);
    for (int band : { Band::Low, Band::High })
    {
        rig.parameters.setForBand ("skiv_trigger", band, 1.0f);
        rig.parameters.setForBand ("sc_source", band, (float) sidechainSource);
        rig.parameters.setForBand ("sc_split", band, 1.0f);
    }
    rig.engine->prepare (sampleRate, 512);

    auto tone = sine (2, sidechain.getNumSamples(), 1000.0, sampleRate, 0.3f);
    const int leadInBlocks = (int) (leadIn * sampleRate) / 512;
    int lowAfterLeadIn = -1, highAfterLeadIn = -1;
    rig.run (tone, 512, &sidechain, [&] (int block) {
        if (block == leadInBlocks - 1)
        {
            lowAfterLeadIn = rig.engine->bandLiveState (Band::Low).triggerCount;
            highAfterLeadIn = rig.engine->bandLiveState (Band::High).triggerCount;
        }
    });
    EXPECT_EQ (rig.engine->bandLiveState (Band::Low).triggerCount - lowAfterLeadIn, (int) times.size());
    // The high band has the same settings as the low one, so the zero comes from the split and not
    // from a detector that is switched off.
    EXPECT_EQ (rig.engine->bandLiveState (Band::High).triggerCount - highAfterLeadIn, 0);
}

// The side-chain has 256 samples for a block of 512. The engine then uses none of it, not even the
// part that is there: the detector stays active without it and the side-chain feeds stay empty.
TEST (EngineDetection, ShortSidechainCountsAsAbsent)
{
    EngineRig rig;
    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 1.0f);
    rig.parameters.setForBand ("sc_source", Band::Mid, (float) sidechainSource);
    rig.engine->prepare (sampleRate, 512);

    auto main = noise (2, 512, 1);
    auto shortSidechain = noise (2, 256, 2);
    rig.engine->process (main, &shortSidechain, nullptr);

    EXPECT_TRUE (rig.engine->detectorLiveState (Band::Mid).active);
    EXPECT_FALSE (rig.engine->detectorLiveState (Band::Mid).listensToSidechain);
    EXPECT_EQ (rig.engine->detectorFeed (SkivEngine::sidechainFeed).getNumReady(), 0);
    EXPECT_EQ (rig.engine->detectorFeed (SkivEngine::midSidechainFeed).getNumReady(), 0);
    EXPECT_EQ (rig.engine->detectorFeed (SkivEngine::inputFeed).getNumReady(), 512);
}

TEST (EngineDetection, FeedsCarryWhatTheDetectorsHear)
{
    EngineRig rig;
    rig.setActiveBands (true, true);
    // With full depth the gain would take energy out of the bands, so the energy comparison below
    // also shows that the feeds are tapped before the gain.
    rig.parameters.setForAllBands ("skiv_depth", 1.0f);
    rig.parameters.setForBand ("skiv_trigger", Band::High, 1.0f);
    rig.parameters.setForBand ("sc_source", Band::High, (float) sidechainSource);
    rig.parameters.setForBand ("sc_split", Band::High, 1.0f);
    rig.engine->prepare (sampleRate, 512);

    auto main = noise (2, 300, 4);
    // process overwrites main, so the input is kept for the comparisons.
    const auto input = main;
    auto sidechain = noise (1, 300, 5);
    rig.engine->process (main, &sidechain, nullptr);

    // Draining empties a feed, so a feed's samples can be fetched only once.
    const auto drain = [&] (int feed) {
        std::vector<float> samples;
        rig.engine->detectorFeed (feed).drain ([&] (const float* data, int count) { samples.insert (samples.end(), data, data + count); });
        return samples;
    };

    const auto in = drain (SkivEngine::inputFeed);
    ASSERT_EQ (in.size(), 300u);
    EXPECT_EQ (in[123], input.getSample (0, 123));
    EXPECT_EQ (drain (SkivEngine::sidechainFeed)[7], sidechain.getSample (0, 7));

    // The band feeds carry the bands before their gain: together they are the input's all-pass.
    const auto low = drain (SkivEngine::lowBandFeed), mid = drain (SkivEngine::midBandFeed), high = drain (SkivEngine::highBandFeed);
    ASSERT_EQ (low.size(), 300u);
    // An all-pass keeps the level of each frequency but shifts its phase, so energies are compared
    // instead of samples. The tolerance of a tenth leaves room for the filters' start within only
    // 300 samples.
    double energyIn = 0.0, energyBands = 0.0;
    for (size_t i = 0; i < 300; ++i)
    {
        energyIn += input.getSample (0, (int) i) * input.getSample (0, (int) i);
        const double sum = low[i] + mid[i] + high[i];
        energyBands += sum * sum;
    }
    EXPECT_NEAR (energyBands / energyIn, 1.0, 0.1);

    // A side-chain split was made for the high band's detector, so all three side-chain bands flow.
    for (int feed : { SkivEngine::lowSidechainFeed, SkivEngine::midSidechainFeed, SkivEngine::highSidechainFeed })
        EXPECT_EQ (drain (feed).size(), 300u) << feed;
    EXPECT_EQ (rig.engine->detectorFeed (SkivEngine::inputFeed).getNumReady(), 0);

    // A full feed drops what does not fit.
    for (int block = 0; block < 20; ++block)
    {
        auto more = noise (2, 300, block);
        rig.engine->process (more, nullptr, nullptr);
    }
    // The loop offers 20 * 300 = 6000 samples and nothing drains them. The feed holds one sample
    // less than its capacity.
    EXPECT_EQ (rig.engine->detectorFeed (SkivEngine::inputFeed).getNumReady(), DetectorFeed::capacity - 1);
}
