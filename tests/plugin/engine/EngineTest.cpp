/*
 * Checks what the engine promises about whole signals: the same output for different block sizes,
 * clean starts, recorded scope frames, non-finite samples heard as silence and exact unity after a
 * dip. Most tests process the same generated input in two ways and compare the buffers, bit for
 * bit where identical is used. Others read the live state of the bands after a run. A new rig is
 * built for each variant, so nothing carries over from one variant to the next.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pemo::test;

namespace
{
constexpr double sampleRate = 48000.0;

// Compares bits, not values: 0 and -0 differ, and two NaNs with the same bits are equal. The sizes
// are not compared, so b must have at least the channels and samples of a.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

// Only the host's block size changes between runs; the engine is prepared for 4096 each time. The
// signal's extra 123 samples leave a shorter last block for the sizes 4096, 64 and 512.
TEST (Engine, OutputDoesNotDependOnTheBlockSize)
{
    struct Split { bool low, high; };
    for (const auto split : { Split { false, false }, Split { true, false }, Split { false, true }, Split { true, true } })
    {
        const auto input = noise (2, 3 * 4096 + 123, 11);
        juce::AudioBuffer<float> reference;

        // 4096 has to stay first, because its output becomes the reference for the other sizes.
        for (const int blockSize : { 4096, 1, 7, 64, 512 })
        {
            EngineRig rig;
            rig.setActiveBands (split.low, split.high);
            rig.parameters.setForBand ("skiv_rate_mode", Band::Low, (float) hzRate);
            rig.parameters.setForBand ("skiv_depth", Band::High, 0.9f);
            rig.parameters.setForBand ("skiv_rate_mode", Band::High, (float) audioRate);
            rig.engine->prepare (sampleRate, 4096);

            // run works in place, so each size needs its own copy of the input.
            auto signal = input;
            rig.run (signal, blockSize);
            if (blockSize == 4096)
                reference = signal;
            else
                EXPECT_TRUE (identical (signal, reference)) << "block size " << blockSize << ", low " << split.low << ", high " << split.high;
        }
    }
}

// 5000 samples make nine pieces of 512 and a last one of 392. Pass 0 leaves the cutting to the
// engine, pass 1 does it here.
TEST (Engine, LongHostBlocksRunInPieces)
{
    // A block longer than the prepared size gives what the same audio gives in prepared-size
    // blocks, host-locked cycles included.
    const auto input = noise (2, 5000, 5);
    juce::AudioBuffer<float> results[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        EngineRig rig;
        rig.setActiveBands (true, true);
        rig.parameters.setForAllBands ("skiv_depth", 1.0f);
        rig.engine->prepare (sampleRate, 512);
        for (int band = 0; band < 3; ++band)
        {
            // A playing host gives the bands a position to lock to, so the engine has to move that
            // position forward itself from piece to piece in pass 0.
            rig.engine->bandState (band).hostPlaying = true;
            rig.engine->bandState (band).hostPosition = 3.25;
        }

        results[pass] = input;
        if (pass == 0)
        {
            rig.engine->process (results[pass], nullptr, nullptr);
            // The engine may advance the position for its pieces only internally; the caller's
            // value must not change.
            EXPECT_EQ (rig.engine->bandState (Band::Mid).hostPosition, 3.25); // the processor's value stays
        }
        else
        {
            int start = 0;
            for (; start < input.getNumSamples(); start += 512)
            {
                const int length = std::min (512, input.getNumSamples() - start);
                for (int band = 0; band < 3; ++band)
                    rig.engine->bandState (band).hostPosition = 3.25 + start * 2.0 / sampleRate;
                juce::AudioBuffer<float> block (results[pass].getArrayOfWritePointers(), 2, start, length);
                rig.engine->process (block, nullptr, nullptr);
            }
        }
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (results[0].getSample (ch, i), results[1].getSample (ch, i), 1.0e-6f) << ch << " " << i;
}

TEST (Engine, EmptyBlocksChangeNothing)
{
    EngineRig rig;
    rig.engine->prepare (sampleRate, 512);
    // 700 samples are not a whole number of 192-sample scope frames, so a frame is under way when
    // the empty blocks arrive.
    auto signal = noise (2, 700, 2);
    rig.run (signal, 700);
    const auto before = rig.engine->bandLiveState (Band::Mid);
    std::vector<ScopeFrame> framesBefore (ScopeHistory::ringSize), framesAfter (ScopeHistory::ringSize);
    rig.engine->readScopeHistory (framesBefore.data(), ScopeHistory::ringSize);

    juce::AudioBuffer<float> empty (2, 0);
    // This buffer still reports 64 samples, so the phase would move on if the engine counted them
    // without having a channel.
    juce::AudioBuffer<float> noChannels (0, 64);
    rig.engine->process (empty, nullptr, nullptr);
    rig.engine->process (noChannels, nullptr, nullptr);

    const auto after = rig.engine->bandLiveState (Band::Mid);
    EXPECT_EQ (after.phase, before.phase);
    EXPECT_EQ (after.gain, before.gain);
    rig.engine->readScopeHistory (framesAfter.data(), ScopeHistory::ringSize);
    for (size_t i = 0; i < framesBefore.size(); ++i)
        ASSERT_EQ (framesAfter[i].bands[Band::Mid].inputPeak, framesBefore[i].bands[Band::Mid].inputPeak) << i;
}

TEST (Engine, OnlyTheMidBandRunsByDefault)
{
    EngineRig rig;
    rig.engine->prepare (sampleRate, 512);
    auto signal = noise (2, 4800, 8);
    rig.run (signal, 512);

    // The default rate is two cycles per second, so 4800 samples end at phase 4800 * 2 / 48000 =
    // 0.2.
    EXPECT_NEAR (rig.engine->bandLiveState (Band::Mid).phase, 4800.0 * 2.0 / sampleRate, 1.0e-6);
    // Bands that do not run show their resting values: phase 0, and 1 for both gain and curve.
    for (int band : { Band::Low, Band::High })
    {
        const auto live = rig.engine->bandLiveState (band);
        EXPECT_EQ (live.phase, 0.0f);
        EXPECT_EQ (live.gain, 1.0f);
        EXPECT_EQ (live.curveValue, 1.0f);
    }
    // The floor of -16 dB is a gain of about 0.158, below the limit of 0.2.
    EXPECT_LT (rig.engine->bandLiveState (Band::Mid).gain, 0.2f); // the default curve reaches its floor
}

TEST (Engine, DefaultsGiveTheHalfSecondCycleAndTheSixteenDecibelFloor)
{
    EngineRig rig;
    rig.engine->prepare (sampleRate, 480);

    // One second of ones turns the output into the gain, long enough for two cycles of 24000
    // samples.
    juce::AudioBuffer<float> signal (1, (int) sampleRate);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        signal.setSample (0, i, 1.0f);
    rig.run (signal, 480);

    const float* gain = signal.getReadPointer (0);
    const float floor = *std::min_element (gain, gain + signal.getNumSamples());
    EXPECT_NEAR (20.0f * std::log10 (floor), -16.0f, 0.01f);

    // The drop at the start of each cycle comes every 24000 samples.
    std::vector<int> drops;
    // Counts only downward crossings of 0.5, so the rise later in the cycle adds nothing.
    for (int i = 1; i < signal.getNumSamples(); ++i)
        if (gain[i - 1] >= 0.5f && gain[i] < 0.5f)
            drops.push_back (i);
    ASSERT_EQ (drops.size(), 2u);
    EXPECT_EQ (drops[1] - drops[0], 24000);
}

TEST (Engine, ReleaseAndPrepareStartOver)
{
    EngineRig rig;
    rig.setActiveBands (true, true);
    rig.engine->prepare (sampleRate, 512);
    auto signal = noise (2, 3000, 6);
    rig.run (signal, 512);
    // Without this, the zeros after release could come from a band that never ran.
    ASSERT_GT (rig.engine->bandLiveState (Band::Low).phase, 0.0f);

    rig.engine->release();
    for (int band = 0; band < 3; ++band)
    {
        const auto live = rig.engine->bandLiveState (band);
        EXPECT_EQ (live.phase, 0.0f);
        EXPECT_EQ (live.gain, 1.0f);
        EXPECT_EQ (live.curveValue, 1.0f);
    }

    // A sample rate that is not one falls back to 44.1 kHz.
    rig.engine->prepare (0.0, 256);
    // The fallback has to reach the band states too, since they keep a sample rate of their own.
    EXPECT_EQ (rig.engine->getSampleRate(), 44100.0);
    EXPECT_EQ (rig.engine->bandState (Band::Mid).getSampleRate(), 44100.0);
}

TEST (Engine, ScopeRecordsTheBands)
{
    EngineRig rig;
    rig.setActiveBands (true, false);
    // Depth 0 holds the low band at unity, so its output peak has to match its input peak, while
    // the mid band keeps its default depth and dips.
    rig.parameters.setForBand ("skiv_depth", Band::Low, 0.0f);
    rig.engine->prepare (sampleRate, 480);

    auto signal = sine (2, 4800, 100.0, sampleRate, 0.25f);
    auto sidechain = noise (1, 4800, 1, 0.125f);
    rig.run (signal, 480, &sidechain);

    // 4800 samples at 192 samples per frame: 25 frames.
    std::vector<ScopeFrame> frames (30);
    ASSERT_EQ (rig.engine->readScopeHistory (frames.data(), 25), 25);
    const auto& last = frames[24];
    // A frame holds only 0.4 of the tone's 480-sample cycle. The last one covers the input from
    // 0.6 to 1.0 of a cycle, which includes the trough at 0.75, so its peak is close to the full
    // 0.25.
    EXPECT_NEAR (last.bands[Band::Low].inputPeak, 0.25f, 0.02f);
    EXPECT_NEAR (last.bands[Band::Low].outputPeak, last.bands[Band::Low].inputPeak, 1.0e-6f);
    EXPECT_EQ (last.bands[Band::Low].gain, 1.0f);
    EXPECT_LT (last.bands[Band::Mid].gain, 1.0f);
    EXPECT_EQ (last.bands[Band::High].inputPeak, 0.0f); // the high band does not run
    // The level behaves as a peak: an RMS of this noise would be near 0.125 / 1.73 = 0.07, below
    // the lower bound.
    EXPECT_GT (last.sidechainLevel, 0.1f);
    EXPECT_LE (last.sidechainLevel, 0.125f);
}

TEST (Engine, NonFiniteSamplesReadAsSilence)
{
    // One NaN or infinity at sample 1000 of the main input or the side-chain: wherever a filter
    // or a detector would keep it, the engine hears a 0 there. Its output is what a 0 gives,
    // finite on every channel, and neither split keeps the value; the mid band's detector
    // listens to the side-chain (its mid band after a split). With the mid band alone, nothing
    // keeps a sample of the main input: it passes as it came, alone.
    struct Split { bool low, high; };
    struct Input { const char* name; bool sidechain; int channel; };
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    const Input inputs[] = { { "main left", false, 0 }, { "main right", false, 1 }, { "side-chain left", true, 0 } };

    for (const auto split : { Split { false, false }, Split { true, false }, Split { false, true }, Split { true, true } })
    {
        for (const auto& input : inputs)
        {
            for (const float value : values)
            {
                juce::AudioBuffer<float> outputs[2];
                // Pass 0 gets the non-finite value and pass 1 a 0 in the same place. The fixed
                // seeds keep the rest of the two signals equal.
                for (int pass = 0; pass < 2; ++pass)
                {
                    EngineRig rig;
                    rig.setActiveBands (split.low, split.high);
                    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 1.0f);
                    rig.parameters.setForBand ("sc_source", Band::Mid, (float) sidechainSource);
                    rig.parameters.setForBand ("sc_split", Band::Mid, 1.0f);
                    rig.engine->prepare (sampleRate, 512);

                    // Sample 1000 falls into the second of 16 blocks, which leaves many blocks in
                    // which a kept value would show.
                    auto main = noise (2, 8192, 3);
                    auto sidechain = noise (2, 8192, 4);
                    (input.sidechain ? sidechain : main).setSample (input.channel, 1000, pass == 0 ? value : 0.0f);
                    rig.run (main, 512, &sidechain);
                    outputs[pass] = main;
                }

                const auto where = ::testing::Message() << input.name << " " << value << ", low " << split.low << ", high " << split.high;
                if (! split.low && ! split.high && ! input.sidechain)
                {
                    // With the mid band alone the value passes through. It is replaced by the 0
                    // that pass 1 has there, so that the comparisons below cover the samples
                    // around it.
                    EXPECT_FALSE (std::isfinite (outputs[0].getSample (input.channel, 1000))) << where;
                    outputs[0].setSample (input.channel, 1000, 0.0f);
                }
                EXPECT_TRUE (allFinite (outputs[0])) << where;
                EXPECT_TRUE (identical (outputs[0], outputs[1])) << where;
            }
        }
    }
}

TEST (Engine, BandsBackAtUnityPassAudioBitForBit)
{
    // After a dip, a band whose depth went to 0, or whose envelope came back to a curve value of
    // 1, passes its audio bit for bit as a band that never dipped: its gain lands on unity.
    for (const bool split : { false, true })
    {
        for (const bool envelope : { false, true })
        {
            const auto input = noise (2, 48000, 9);
            juce::AudioBuffer<float> outputs[2];
            for (int pass = 0; pass < 2; ++pass)
            {
                // Both passes use the same bands and the same notes; only the depth differs. The
                // second pass thus goes through the same split filters, and a difference can only
                // come from the gain.
                const bool dips = pass == 0;
                EngineRig rig;
                rig.setActiveBands (split, split);
                rig.parameters.setForBand ("skiv_smooth", Band::Mid, 30.0f);
                rig.parameters.setForBand ("skiv_depth", Band::Mid, dips ? 1.0f : 0.0f);

                // One note-on plays the curve once: at 0 for a few samples, then at 1.
                juce::MidiBuffer midi;
                if (envelope)
                {
                    rig.parameters.setForBand ("skiv_trigger", Band::Mid, 1.0f);
                    rig.parameters.setForBand ("sc_source", Band::Mid, (float) midiSource);
                    rig.parameters.setForBand ("skiv_rate_mode", Band::Mid, (float) hzRate);
                    rig.parameters.setForBand ("skiv_rate", Band::Mid, 1.0f);
                    rig.parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, 0.0f }, { 0.01f, 1.0f, 0.0f } });
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
                }
                rig.engine->prepare (sampleRate, 512);

                outputs[pass] = input;
                // The callback runs after block 20, so the new depth takes effect from sample 21 *
                // 512 = 10752. In the second pass the depth is 0 already and nothing changes.
                rig.run (outputs[pass], 512, nullptr, &midi, [&] (int block) {
                    if (! envelope && block == 20)
                        rig.parameters.setForBand ("skiv_depth", Band::Mid, 0.0f);
                });
            }

            const auto where = ::testing::Message() << (envelope ? "envelope back at 1" : "depth back to 0") << ", split " << split;
            // Refers to a stretch of the buffer without copying it.
            const auto part = [] (juce::AudioBuffer<float>& buffer, int start, int length) {
                return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, start, length);
            };
            // Proves that the dip took place; without it the equality below would say nothing
            // about coming back.
            EXPECT_FALSE (identical (part (outputs[0], 0, 12000), part (outputs[1], 0, 12000))) << where;

            // Half a second later.
            EXPECT_TRUE (identical (part (outputs[0], 24000, 24000), part (outputs[1], 24000, 24000))) << where;
        }
    }
}
