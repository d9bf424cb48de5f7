/*
 * Checks the onset detector of one band, from its parameter laws up to whole signals, together
 * with note collection and the spectrum and filter code beneath it. The signal tests build audio
 * with a quiet lead-in, run it through a DetectorRig hop by hop and look at the block numbers that
 * triggered. Blocks before the end of the lead-in are processed but not counted, since the
 * adaptive threshold must settle first. The lower-level tests compare the detector's own transform
 * and filter sections with JUCE's, or with a second way to the same result.
 */
#include "EngineParameters.h"
#include "EngineRig.h"
#include "TransientDetector.h"
#include "TriggerDetection.h"

#include <gtest/gtest.h>

#include <memory>

using pemo::test::EngineParameters;

namespace
{
constexpr double sampleRate = 48000.0;
// Block numbers in these tests count hops of this size, so a trigger's time is known to one hop.
constexpr int hop = FluxOnsetDetector::hopSize;

// Noise at -60 dBFS with single-sample clicks at the given times, after a settling lead-in.
struct ClickTrain
{
    static constexpr double leadIn = 2.0; // seconds of noise for the adaptive threshold to settle

    juce::AudioBuffer<float> audio;
    std::vector<int> clicks;

    // Click times count from the end of the lead-in and must lie below seconds, or the write would
    // fall outside the buffer. The fixed seed makes the noise, and with it the trigger counts,
    // repeatable.
    ClickTrain (double seconds, const std::vector<double>& clickTimes, int seed = 7)
        : audio (1, (int) ((leadIn + seconds) * sampleRate))
    {
        juce::Random random (seed);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * 0.001f);
        for (double t : clickTimes)
        {
            // A time of 0.25 becomes (2 + 0.25) * 48000 = sample 108000. The click replaces the
            // noise sample there, and clicks keeps positions that include the lead-in.
            const int at = (int) ((leadIn + t) * sampleRate);
            audio.setSample (0, at, 0.5f);
            clicks.push_back (at);
        }
    }

    // With a hop of 256 samples this is 96000 / 256 = block 375.
    static int firstCountedBlock() { return (int) (leadIn * sampleRate) / hop; }
};

// One band's detector run over a signal in hop-sized blocks.
struct DetectorRig
{
    // Declared before the detector so that it is destroyed after it: tests change values here once
    // the detector is attached, and the detector works from them.
    EngineParameters parameters;
    std::unique_ptr<TransientDetector> detector = std::make_unique<TransientDetector>();

    DetectorRig()
    {
        // Attached as the mid band, which is why the tests set parameters whose names end in _mid.
        detector->attachParameters (parameters.lookup(), Band::Mid);
        detector->prepare (sampleRate, hop);
    }

    // The blocks that triggered, from firstCounted on.
    std::vector<int> run (const juce::AudioBuffer<float>& signal, int firstCounted = 0)
    {
        std::vector<int> triggered;
        // The views below need writable pointers, so the detector gets a copy and the caller's
        // signal stays as it is.
        auto copy = signal;
        // A tail shorter than one hop is left out.
        for (int block = 0; (block + 1) * hop <= signal.getNumSamples(); ++block)
        {
            juce::AudioBuffer<float> view (copy.getArrayOfWritePointers(), copy.getNumChannels(), block * hop, hop);
            // processBlock stands before the block test so that it also runs for uncounted blocks.
            // With the two swapped, the short circuit would skip the lead-in and the threshold
            // would start unsettled.
            if (detector->processBlock (view, false, true) && block >= firstCounted)
                triggered.push_back (block);
        }
        return triggered;
    }
};
} // namespace

TEST (TriggerDetection, LawsAndEdges)
{
    // The factor falls geometrically from 50 to 0.1, so the middle is the square root of 50 * 0.1,
    // about 2.236. Values above 1 are held at 1.
    EXPECT_NEAR (sensitivityToThresholdFactor (0.0f), 50.0f, 1.0e-4f);
    EXPECT_NEAR (sensitivityToThresholdFactor (0.5f), 2.236f, 1.0e-3f);
    EXPECT_NEAR (sensitivityToThresholdFactor (1.0f), 0.1f, 1.0e-6f);
    EXPECT_NEAR (sensitivityToThresholdFactor (7.0f), 0.1f, 1.0e-6f);

    // The hold is an eighth of the period, kept between 25 and 250 ms. A period of 0.02 s would
    // give 2.5 ms and is raised to 25.
    EXPECT_EQ (holdTimeForPeriod (1.0), 125.0f);   // 1 Hz
    EXPECT_EQ (holdTimeForPeriod (0.02), 25.0f);   // 50 Hz: the minimum
    EXPECT_EQ (holdTimeForPeriod (100.0), 250.0f); // very slow: the maximum
    EXPECT_EQ (holdTimeForPeriod (0.0), 25.0f);

    FluxOnsetDetector core;
    core.prepare (sampleRate);
    core.setHoldMs (holdTimeForPeriod (1.0));
    // 125 ms is 6000 samples or 23.4 hops, and 25 ms is 1200 samples or 4.7 hops. Both round up,
    // so the hold is not shorter than asked.
    EXPECT_EQ (core.getHoldHops(), 24);
    core.setHoldMs (holdTimeForPeriod (1.0 / 50.0));
    EXPECT_EQ (core.getHoldHops(), 5);

    // The frequency is the lower edge and the size widens the band upwards. The lower edge stays
    // at 20 Hz or above, the upper one at or below 20 kHz and 0.99 of half the sample rate. At
    // 22050 Hz that last limit is about 10915 Hz.
    struct Row { float frequency, size; double rate; float low, high; };
    const Row rows[] = {
        { 19000.0f, 1.0f, 48000.0, 20000.0f / 1.4142135f, 20000.0f }, // held below the limit
        { 1000.0f, 0.0f, 48000.0, 1000.0f, 1414.2135f },              // half an octave
        { 1000.0f, 1.0f, 48000.0, 1000.0f, 20000.0f },
        { 5.0f, 0.5f, 0.0, 20.0f, 20.0f * std::exp2 (5.25f) },        // no rate: 48 kHz
        { 3000.0f, 1.0f, 22050.0, 3000.0f, 22050.0f * 0.5f * 0.99f },
    };
    for (const auto& row : rows)
    {
        const auto [low, high] = detectorBandEdges (row.frequency, row.size, row.rate);
        EXPECT_NEAR (low, row.low, 0.01f) << row.frequency << " Hz, size " << row.size;
        EXPECT_NEAR (high, row.high, 0.01f) << row.frequency << " Hz, size " << row.size;
    }
    EXPECT_TRUE (isDetectorFullRange (20.0f, 1.0f));
    EXPECT_FALSE (isDetectorFullRange (20.6f, 1.0f));
    EXPECT_FALSE (isDetectorFullRange (20.0f, 0.99f));
}

TEST (TriggerDetection, OneTriggerPerClick)
{
    const ClickTrain train (4.0, { 0.25, 0.75, 1.25, 1.75, 2.25, 2.75, 3.25, 3.75 });
    DetectorRig rig;
    const auto triggered = rig.run (train.audio, ClickTrain::firstCountedBlock());
    // Stops the test on a mismatch, because the loop pairs triggers and clicks by index.
    ASSERT_EQ (triggered.size(), train.clicks.size());

    // Each trigger comes with its click, within the frame that holds it.
    for (size_t i = 0; i < triggered.size(); ++i)
    {
        // The first click, at sample 108000, lies in block 421, so blocks 421 to 425 are accepted.
        const int clickBlock = train.clicks[i] / hop;
        EXPECT_GE (triggered[i], clickBlock) << "click " << i;
        EXPECT_LE (triggered[i], clickBlock + 4) << "click " << i;
    }
}

TEST (TriggerDetection, SteadySineGivesNone)
{
    juce::AudioBuffer<float> tone (1, (int) (5.0 * sampleRate));
    // The phase is worked out in double, so rounding does not disturb the tone over its 240000
    // samples.
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate));

    DetectorRig rig;
    // The tone's own start is an onset, so the first two seconds are not counted.
    EXPECT_TRUE (rig.run (tone, ClickTrain::firstCountedBlock()).empty());
}

TEST (TriggerDetection, ClicksInsideTheHoldGiveOne)
{
    // The clicks are 10 ms or 480 samples apart, less than two hops and well inside the shortest
    // hold of 25 ms that holdTimeForPeriod gives.
    const ClickTrain train (1.0, { 0.25, 0.26 });
    DetectorRig rig;
    EXPECT_EQ (rig.run (train.audio, ClickTrain::firstCountedBlock()).size(), 1u);
}

TEST (TriggerDetection, MoreSensitiveFindsNoFewerAndKeepsTheHold)
{
    std::vector<double> times;
    // Clicks stand 0.3 s apart, about 56 hops, which is far more than the 60 ms hold set below.
    // The hold therefore does not swallow a click that follows another click.
    for (int i = 0; i < 12; ++i)
        times.push_back (0.1 + 0.3 * i);
    const ClickTrain train (4.0, times);

    size_t previousCount = 0;
    for (const float sensitivity : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        // A new rig for each sensitivity keeps the threshold and hold state of one pass out of the
        // next.
        DetectorRig rig;
        rig.parameters.set ("sc_sensitivity_mid", sensitivity);
        rig.detector->setHoldMs (60.0f);
        const auto triggered = rig.run (train.audio, ClickTrain::firstCountedBlock());

        EXPECT_GE (triggered.size(), previousCount) << "sensitivity " << sensitivity;
        previousCount = triggered.size();

        // The spacing is checked against the detector's own count in hops, the unit in which the
        // block numbers differ.
        const int holdHops = rig.detector->onsetDetector().getHoldHops();
        for (size_t i = 1; i < triggered.size(); ++i)
            EXPECT_GE (triggered[i] - triggered[i - 1], holdHops) << "sensitivity " << sensitivity;
    }
    EXPECT_GT (previousCount, times.size()); // at full sensitivity the noise triggers too
}

TEST (TriggerDetection, BandPassHearsOnlyItsBand)
{
    // Clicks filtered to the low end of the spectrum: a detector set high above them stays quiet
    // while one set over them finds every click.
    const ClickTrain train (2.0, { 0.25, 0.75, 1.25, 1.75 });
    // The filter works in place, so it gets a copy. Both rigs then hear the same filtered signal.
    auto lowClicks = train.audio;
    pemo::test::lowPassInPlace (lowClicks, 150.0, sampleRate);

    DetectorRig high;
    // The lower edge at 6000 Hz lies far above the 150 Hz cutoff, while the second rig's band
    // starts at 40 Hz, below it.
    high.parameters.set ("sc_freq_mid", 6000.0f);
    high.parameters.set ("sc_size_mid", 0.3f);
    EXPECT_TRUE (high.run (lowClicks, ClickTrain::firstCountedBlock()).empty());

    DetectorRig low;
    low.parameters.set ("sc_freq_mid", 40.0f);
    low.parameters.set ("sc_size_mid", 0.3f);
    EXPECT_EQ (low.run (lowClicks, ClickTrain::firstCountedBlock()).size(), train.clicks.size());
}

TEST (TriggerDetection, RecoversFromValuesThatAreNotNumbers)
{
    const ClickTrain train (2.0, { 1.0, 1.5 });
    // Not-a-number, infinity and a value so large that its spectrum overflows.
    auto poisoned = train.audio;
    const int start = (int) (ClickTrain::leadIn * sampleRate);
    for (int i = 0; i < 300; ++i)
        poisoned.setSample (0, start + i, std::numeric_limits<float>::quiet_NaN());
    // The spoiled samples start right after the lead-in: 300 NaNs, one infinity, and later 16
    // values close to the largest float, finite themselves but too large to be summed or squared.
    poisoned.setSample (0, start + 300, std::numeric_limits<float>::infinity());
    for (int i = 0; i < 16; ++i)
        poisoned.setSample (0, start + 2000 + i, 3.0e38f);

    DetectorRig rig;
    rig.parameters.set ("sc_freq_mid", 100.0f); // through the band-pass as well
    // Counting starts 0.1 s before the first click, at block 543. The detector has about 0.9 s to
    // recover, and after that exactly the two clicks may trigger.
    const auto triggered = rig.run (poisoned, (int) ((ClickTrain::leadIn + 0.9) * sampleRate) / hop);
    EXPECT_EQ (triggered.size(), 2u);

    const auto live = rig.detector->liveState();
    // A NaN or infinity left in the detector's running state would show up in these values.
    EXPECT_TRUE (std::isfinite (live.envelope));
    EXPECT_TRUE (std::isfinite (live.threshold));
    EXPECT_TRUE (std::isfinite (live.fluxPeak));
}

TEST (TriggerDetection, HopsEndEveryFourthSmallBlock)
{
    const ClickTrain train (1.0, {});
    DetectorRig rig;
    // Prepared again for blocks of 64 samples, a quarter of a hop.
    rig.detector->prepare (sampleRate, 64);
    auto copy = train.audio;
    int blocksWithFlux = 0, blocks = 0;
    for (int start = 0; start + 64 <= copy.getNumSamples(); start += 64, ++blocks)
    {
        juce::AudioBuffer<float> view (copy.getArrayOfWritePointers(), 1, start, 64);
        rig.detector->processBlock (view, false, true);
        // The flux peak is above zero only in a block that completes a hop. Of the 2250 blocks in
        // 3 s, about 562 do so.
        if (rig.detector->liveState().fluxPeak > 0.0f)
            ++blocksWithFlux;
    }
    EXPECT_NEAR (blocksWithFlux, blocks / 4, 1);
}

TEST (TriggerDetection, InactiveDetectorRestsAndPublishesNothing)
{
    const ClickTrain train (1.0, { 0.5 });
    DetectorRig rig;
    rig.run (train.audio);
    const auto before = rig.detector->liveState();
    // Makes sure there is something to reset, or the zero checks below would prove nothing.
    ASSERT_GT (before.envelope, 0.0f);

    juce::AudioBuffer<float> silence (1, hop);
    silence.clear();
    EXPECT_FALSE (rig.detector->processBlock (silence, true, false));
    const auto live = rig.detector->liveState();
    EXPECT_FALSE (live.active);
    EXPECT_FALSE (live.listensToSidechain);
    EXPECT_EQ (live.envelope, 0.0f);
    EXPECT_EQ (live.threshold, 0.0f);
    EXPECT_EQ (live.triggerCount, before.triggerCount); // the counters are never reset
    EXPECT_EQ (live.rearmLevel, before.rearmLevel);
}

TEST (TriggerDetection, CollectsNoteOns)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (5, 61, (juce::uint8) 0), 20); // velocity 0: a note-off
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 30);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 40);
    midi.addEvent (juce::MidiMessage::noteOn (16, 127, (juce::uint8) 1), 900); // beyond the block: its last sample

    // Of the five events only the first and last count. The last one, at 900, is moved to sample
    // 511, the end of the block.
    const auto notes = collectNoteOns (midi, 512);
    ASSERT_EQ (notes.count, 2);
    EXPECT_EQ (notes.notes[0].position, 10);
    EXPECT_EQ (notes.notes[0].note, 60);
    EXPECT_EQ (notes.notes[1].position, 511);
    EXPECT_EQ (notes.notes[1].note, 127);

    // Read in pieces, each piece takes its own.
    const auto first = collectNoteOns (midi, 256, 0, false);
    // Positions are relative to the piece. The first call is not the last piece and leaves the
    // event at 900 alone; this one is, and holds it at 900 - 256 = 644 down to 255.
    const auto last = collectNoteOns (midi, 256, 256, true);
    ASSERT_EQ (first.count, 1);
    ASSERT_EQ (last.count, 1);
    EXPECT_EQ (last.notes[0].position, 255);

    juce::MidiBuffer many;
    for (int i = 0; i < 20; ++i)
        many.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 90), i);
    // When the list is full the earliest notes stay and the rest are dropped: entry 15 is note 40
    // + 15 = 55.
    const auto kept = collectNoteOns (many, 64);
    ASSERT_EQ (kept.count, NoteTriggerList::capacity);
    EXPECT_EQ (kept.notes[15].note, 55);
}

TEST (TriggerDetection, HalfLengthSpectrumMatchesTheFullTransform)
{
    RealFft spectrum (FluxOnsetDetector::fftOrder);
    juce::dsp::FFT full (FluxOnsetDetector::fftOrder);
    const int size = spectrum.getSize();

    juce::Random random (3);
    for (int frameIndex = 0; frameIndex < 8; ++frameIndex)
    {
        // JUCE's transform works in place and needs room for twice the frame. The magnitudes cover
        // the bins from DC up to half the sample rate, hence size / 2 + 1.
        std::vector<float> frame ((size_t) size), reference ((size_t) size * 2, 0.0f), magnitudes ((size_t) size / 2 + 1);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = random.nextFloat() - 0.5f + (frameIndex == 0 ? 0.3f : 0.0f); // one frame with a DC part
        std::copy (frame.begin(), frame.end(), reference.begin());
        full.performFrequencyOnlyForwardTransform (reference.data(), true);
        spectrum.magnitudes (frame.data(), magnitudes.data());

        // The tolerance is relative above 1 and absolute below it: a magnitude of 20 may differ by
        // 0.004, one of 0.1 by 0.0002.
        for (int k = 0; k <= size / 2; ++k)
            ASSERT_NEAR (magnitudes[(size_t) k], reference[(size_t) k], 2.0e-4f * std::max (1.0f, reference[(size_t) k]))
                << "frame " << frameIndex << ", bin " << k;
    }
}

TEST (TriggerDetection, WindowedSpectrumOfTwoPiecesIsThatOfTheWholeFrame)
{
    // The detector hands its ring over in two pieces, split at the write position; the
    // spectrum is the same to the bit as that of the windowed frame in one piece.
    RealFft spectrum (FluxOnsetDetector::fftOrder);
    const int size = spectrum.getSize();
    juce::Random random (5);
    std::vector<float> ring ((size_t) size), window ((size_t) size), frame ((size_t) size);
    for (int i = 0; i < size; ++i)
    {
        ring[(size_t) i] = random.nextFloat() - 0.5f;
        window[(size_t) i] = random.nextFloat();
    }

    for (const int writePos : { 0, 256, 512, 768 })
    {
        // Puts the ring in time order, oldest sample first, which is the one at the write
        // position. The window applies to that order, not to positions in the ring.
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = window[(size_t) i] * ring[(size_t) ((writePos + i) % size)];
        std::vector<float> whole ((size_t) size / 2 + 1), pieces ((size_t) size / 2 + 1);
        spectrum.magnitudes (frame.data(), whole.data());
        // The first piece runs from the write position to the ring's end, the second from the
        // ring's start. At write position 0 the second piece is empty.
        spectrum.windowedMagnitudes (window.data(), ring.data() + writePos, size - writePos, ring.data(), pieces.data());
        for (int k = 0; k <= size / 2; ++k)
            ASSERT_EQ (pieces[(size_t) k], whole[(size_t) k]) << "write position " << writePos << ", bin " << k;
    }
}

TEST (TriggerDetection, BandPassSectionsMatchJuceFiltersToTheBit)
{
    // The detector's own state-variable sections give what JUCE's filter gives, sample for
    // sample, across cutoff changes.
    const auto input = pemo::test::noise (1, 4000, 9);
    for (const auto type : { juce::dsp::StateVariableTPTFilterType::highpass, juce::dsp::StateVariableTPTFilterType::lowpass })
    {
        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare ({ sampleRate, 1000, 1 });
        reference.setType (type);
        // Lives across the cutoff changes below, as the reference does, so the filter state
        // carries over from one cutoff to the next.
        StateVariableSection section;

        for (int start = 0; start < input.getNumSamples(); start += 1000)
        {
            // Integer division gives the steps 0 to 3, so the cutoffs are 25, 100, 400 and 1600
            // Hz.
            const float cutoff = 25.0f * (float) std::pow (4.0, start / 1000);
            reference.setCutoffFrequency (cutoff);
            const auto coefficients = StateVariableSection::Coefficients::forCutoff (sampleRate, cutoff);
            for (int i = start; i < start + 1000; ++i)
            {
                const float x = input.getSample (0, i);
                const float expected = reference.processSample (0, x);
                const float got = type == juce::dsp::StateVariableTPTFilterType::highpass ? section.highPass (coefficients, x)
                                                                                          : section.lowPass (coefficients, x);
                // Stops at the first difference, since the filter's feedback would carry it into
                // the samples after it.
                ASSERT_EQ (got, expected) << "sample " << i << ", cutoff " << cutoff;
            }
        }
    }
}
