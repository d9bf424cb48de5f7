/*
 * Renders noise, impulses and sines through the engine, with the band depth at zero wherever the
 * filtering itself is measured, so that the output is the sum of the crossover's bands and nothing
 * else. The results are held against a double-precision all-pass cascade, a flat spectrum and the
 * known levels of soloed bands, and some tests read the cutoffs back from the engine. It matters
 * when a crossover is set: before prepare the engine starts on it, after prepare it glides there.
 * The last test leaves the engine out and drives CrossoverSplit directly against JUCE's filters.
 */
#include "EngineRig.h"
#include "CrossoverSplit.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace pemo::test;

namespace
{
constexpr double sampleRate = 48000.0;

// A second-order all-pass in double precision: the response that the three bands must sum to,
// one per crossover. Written in the same state-variable form, so that it stays comparable
// while its cutoff moves.
struct ReferenceAllpass
{
    double g = 0.0, h = 0.0, s1 = 0.0, s2 = 0.0;
    // The square root of 2 is the damping of a Butterworth section. Two such sections in series
    // make one Linkwitz-Riley side, and its low and high sides add up to the second-order all-pass
    // with this same damping.
    static constexpr double r2 = 1.4142135623730951;

    // Changes the coefficients and leaves s1 and s2 alone, so the filter carries on without a
    // restart when the cutoff moves between blocks. The tangent maps the analogue cutoff onto the
    // sample rate: 12000 Hz at 48000 gives g = 1 and h = 0.293.
    void setCutoff (double hz)
    {
        g = std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
        h = 1.0 / (1.0 + r2 * g + g * g);
    }

    double process (double x)
    {
        // The high-pass output is solved first, from the input and the old states; band and low
        // follow from it, and each state is updated once its old value has been used. From rest
        // with g = 1, an input of 1 gives yH = yB = yL = 0.293 and an output of 0.172.
        const double yH = (x - (r2 + g) * s1 - s2) * h;
        const double yB = g * yH + s1;
        s1 = g * yH + yB;
        const double yL = g * yB + s2;
        s2 = g * yB + yL;
        // Subtracting the damped band part, where the denominator adds it, is what keeps the
        // magnitude at 1 and turns only the phase.
        return yL - r2 * yB + yH;
    }
};

// Zero depth holds the bands' gain at unity. The engine is not prepared here: each caller does
// that, before or after setting the crossovers, depending on whether it wants a glide.
EngineRig& transparentRig (EngineRig& rig, bool low, bool high)
{
    rig.parameters.setForAllBands ("skiv_depth", 0.0f);
    rig.setActiveBands (low, high);
    return rig;
}

// Mean power of the first channel over start up to but not including end, so the factor is 10 and
// not 20: a full-scale sine gives 0.5, or -3.01 dB. The range must not be empty, and pure silence
// gives minus infinity.
double rmsDecibels (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    return 10.0 * std::log10 (sum / (end - start));
}

// The gain in dB of the engine for a sine, measured over the second half of a second.
double sineGain (EngineRig& rig, double frequency)
{
    auto signal = sine (2, (int) sampleRate, frequency, sampleRate);
    // The run overwrites signal in place, so the input level has to come from a copy.
    const auto input = signal;
    // Prepares the engine itself, so parameters and solo flags set by the caller must hold across
    // prepare. The first half second is left out of the measurement to let the filters settle.
    rig.engine->prepare (sampleRate, 512);
    rig.run (signal, 512);
    const int half = signal.getNumSamples() / 2;
    return rmsDecibels (signal, half, signal.getNumSamples()) - rmsDecibels (input, half, input.getNumSamples());
}
} // namespace

TEST (Crossover, BandsSumToTheAllpassCascade)
{
    struct Case { const char* name; float lowTo, highTo; int blockSize; };
    const Case cases[] = {
        { "steady", 250.0f, 2500.0f, 512 },
        { "gliding", 1000.0f, 5000.0f, 64 },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        transparentRig (rig, true, true);
        rig.engine->prepare (sampleRate, c.blockSize);
        // Set after prepare, so the second case starts from 250 and 2500 Hz and its cutoffs move
        // while the noise runs. The first case asks for the values the engine already has.
        rig.parameters.set ("crossover_low", c.lowTo);
        rig.parameters.set ("crossover_high", c.highTo);

        auto signal = noise (2, 9600, 3);
        const auto input = signal;

        // Each block's filters take the crossovers of that block (the glide itself is checked
        // on its own below).
        std::vector<std::pair<float, float>> cutoffs;
        rig.run (signal, c.blockSize, nullptr, [&] (int) { cutoffs.push_back (rig.engine->crossoverFrequencies()); });

        for (int ch = 0; ch < 2; ++ch)
        {
            ReferenceAllpass low, high;
            double worst = 0.0;
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                // One pair was stored per block, so sample i belongs to entry i / blockSize: with
                // blocks of 64, sample 128 opens block 2. The reference has to switch on that same
                // sample.
                if (i % c.blockSize == 0)
                {
                    low.setCutoff (cutoffs[(size_t) (i / c.blockSize)].first);
                    high.setCutoff (cutoffs[(size_t) (i / c.blockSize)].second);
                }
                // The low crossover comes first, as in the engine. With moving cutoffs the two
                // all-passes cannot be swapped without changing the result.
                const double expected = high.process (low.process (input.getSample (ch, i)));
                worst = std::max (worst, std::abs (expected - signal.getSample (ch, i)));
            }
            EXPECT_LT (worst, 1.0e-5) << c.name << " channel " << ch;
        }
    }
}

TEST (Crossover, MagnitudeIsFlat)
{
    struct Case { bool low, high; float lowHz, highHz; };
    const Case cases[] = {
        { true, true, 250.0f, 2500.0f },
        { true, true, 1000.0f, 5000.0f },
        { true, false, 250.0f, 2500.0f },
        { false, true, 250.0f, 2500.0f },
        { true, true, 20.0f, 20000.0f },
    };
    constexpr int order = 16;
    // 65536 samples are 1.37 seconds, long enough for filters at 20 Hz to ring out inside the
    // transform.
    constexpr int length = 1 << order;

    for (const auto& c : cases)
    {
        EngineRig rig;
        transparentRig (rig, c.low, c.high);
        rig.parameters.set ("crossover_low", c.lowHz);
        rig.parameters.set ("crossover_high", c.highHz);
        // Prepared after the crossovers are set: a glide during the impulse response would leave
        // no single spectrum to measure.
        rig.engine->prepare (sampleRate, 512);

        juce::AudioBuffer<float> impulse (2, length);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        rig.run (impulse, 512);

        // JUCE's frequency-only transform works in place and needs room for twice its size.
        std::vector<float> spectrum ((size_t) length * 2, 0.0f);
        std::copy_n (impulse.getReadPointer (0), length, spectrum.begin());
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());

        double worst = 0.0;
        const double binHz = sampleRate / length;
        // A bin is 0.732 Hz wide, so rounding inwards gives bins 28 to 27306 and keeps the check
        // between 20 Hz and 20 kHz.
        for (int bin = (int) std::ceil (20.0 / binHz); bin <= (int) (20000.0 / binHz); ++bin)
            worst = std::max (worst, std::abs (20.0 * std::log10 ((double) spectrum[(size_t) bin])));
        EXPECT_LT (worst, 0.001) << c.low << c.high << " at " << c.lowHz << " / " << c.highHz << " Hz";
    }
}

TEST (Crossover, SoloedBandShapes)
{
    // A fourth-order Linkwitz-Riley low side has the gain 1 / (1 + (f / fc)^4). At the cutoff that
    // is 1/2 or -6.02 dB, an octave above it 1/17 or -24.6 dB. At 790.57 Hz, the geometric mean of
    // 250 and 2500, each outer filter gives 1/1.01, together -0.173 dB.
    struct Case { int band; double frequency, decibels, tolerance; };
    const Case cases[] = {
        { Band::Low, 250.0, -6.02, 0.01 },
        { Band::Low, 500.0, -24.6, 0.05 },
        { Band::High, 2500.0, -6.02, 0.01 },
        { Band::Mid, 790.57, -0.173, 0.01 }, // both outer filters at a tenth of their cutoff ratio
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        transparentRig (rig, true, true);
        rig.engine->setBandSoloed (c.band, true);
        EXPECT_NEAR (sineGain (rig, c.frequency), c.decibels, c.tolerance) << bandName (c.band) << " at " << c.frequency << " Hz";
    }
}

TEST (Crossover, CrossoversGlideInEqualRatios)
{
    EngineRig rig;
    transparentRig (rig, true, true);
    rig.parameters.set ("crossover_high", 5000.0f);
    // Blocks of 48 samples are 1 ms each, so entry n of lows is the cutoff after n + 1 ms. The
    // high crossover is set before this call and stands still; the low one is set after it and
    // glides over 50 ms as 250 x 10^(ms / 50).
    rig.engine->prepare (sampleRate, 48);
    rig.parameters.set ("crossover_low", 2500.0f);

    juce::AudioBuffer<float> silence (2, 48 * 50);
    silence.clear();
    std::vector<float> lows;
    rig.run (silence, 48, nullptr, [&] (int) { lows.push_back (rig.engine->crossoverFrequencies().first); });

    EXPECT_NEAR (lows[11], 434.51f, 0.5f); // 12 ms: 24 % of the decade
    EXPECT_NEAR (lows[24], 790.57f, 0.5f); // 25 ms: half of it, the geometric mean
    EXPECT_NEAR (lows[49], 2500.0f, 0.01f);
    EXPECT_EQ (rig.engine->crossoverFrequencies().second, 5000.0f);
}

// When the two cross, the high one keeps its value and the low one gives way to 1 Hz below it:
// 6000 against 2000 becomes 1999.
TEST (Crossover, LowCrossoverStaysBelowTheHighOne)
{
    EngineRig rig;
    transparentRig (rig, true, true);
    rig.parameters.set ("crossover_low", 6000.0f);
    rig.parameters.set ("crossover_high", 2000.0f);
    rig.engine->prepare (sampleRate, 256);

    auto signal = noise (2, 256, 1);
    rig.run (signal, 256);
    const auto [low, high] = rig.engine->crossoverFrequencies();
    EXPECT_EQ (high, 2000.0f);
    EXPECT_EQ (low, 1999.0f);
}

// Both crossovers ask for 20 kHz, which lies above Nyquist at the two lowest rates, where the
// filters' tangent would no longer be usable. The high one is held to 0.49 of the rate, 10804.5 Hz
// at 22050. The limit of 4 on the samples catches a filter that is growing but has not yet
// overflowed.
TEST (Crossover, StaysFiniteUpToNyquist)
{
    for (const double rate : { 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 })
    {
        EngineRig rig;
        rig.setActiveBands (true, true);
        rig.parameters.set ("crossover_low", 20000.0f);
        rig.parameters.set ("crossover_high", 20000.0f);
        rig.engine->prepare (rate, 512);

        auto signal = noise (2, (int) rate / 2, 9);
        rig.run (signal, 512);
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                finite = finite && std::isfinite (signal.getSample (ch, i)) && std::abs (signal.getSample (ch, i)) < 4.0f;
        EXPECT_TRUE (finite) << rate << " Hz";

        const auto [low, high] = rig.engine->crossoverFrequencies();
        EXPECT_LE (high, (float) rate * 0.49f) << rate;
        EXPECT_LT (low, high) << rate;
    }
}

TEST (Crossover, SoloFlagsOnlyHoldForBandsInTheSplit)
{
    EngineRig rig;
    transparentRig (rig, true, false);
    rig.engine->prepare (sampleRate, 512);

    // Only the low band active: a solo on the high band is cleared and changes nothing.
    rig.engine->setBandSoloed (Band::High, true);
    auto signal = noise (2, 512, 4);
    rig.run (signal, 512);
    EXPECT_FALSE (rig.engine->isBandSoloed (Band::High));

    // A solo on the mid band silences the low band: a low tone nearly vanishes.
    rig.engine->setBandSoloed (Band::Mid, true);
    // The mid band here is the high side of the 250 Hz split: (40 / 250)^4 is about -64 dB, well
    // under the limit.
    EXPECT_LT (sineGain (rig, 40.0), -40.0);
    EXPECT_TRUE (rig.engine->isBandSoloed (Band::Mid));

    // No outer band active: every flag is cleared and the signal passes whole.
    rig.setActiveBands (false, false);
    rig.engine->setBandSoloed (Band::Low, true);
    EXPECT_NEAR (sineGain (rig, 40.0), 0.0, 1.0e-6);
    for (int band = 0; band < 3; ++band)
        EXPECT_FALSE (rig.engine->isBandSoloed (band));
}

namespace
{
// JUCE's filters, sample by sample, as the split worked before its channels went side by side.
struct JuceSplit
{
    juce::dsp::LinkwitzRileyFilter<float> lowSplit, highSplit, lowAllpass;

    void prepare()
    {
        const juce::dsp::ProcessSpec spec { sampleRate, 512, 2 };
        for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
            filter->prepare (spec);
        // The two splits need no type, because the call with two outputs returns both sides; the
        // call with one output goes by the type.
        lowAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    }

    void setCutoffs (float lowHz, float highHz)
    {
        lowSplit.setCutoffFrequency (lowHz);
        highSplit.setCutoffFrequency (highHz);
        // The low band's all-pass takes the high cutoff: it gives the low band the phase turn that
        // the upper part gets from the high split, without which the three would not sum flat.
        lowAllpass.setCutoffFrequency (highHz);
    }
};

bool sameSamples (const juce::AudioBuffer<float>& a, const float* b, int ch, int numSamples)
{
    // Comparing bytes is stricter than comparing values: even 0 and -0 count as different.
    return std::memcmp (a.getReadPointer (ch), b, sizeof (float) * (size_t) numSamples) == 0;
}
} // namespace

// The split's own filters give JUCE's Linkwitz-Riley filters to the bit, in stereo and mono, in
// three bands and in two, while the cutoffs move and the channel count changes.
TEST (Crossover, SplitGivesJuceFiltersToTheBit)
{
    CrossoverSplit split;
    split.prepare (sampleRate, 512);
    JuceSplit juceSplit;
    juceSplit.prepare();

    const auto input = noise (2, 512 * 12, 21);
    const float lowCutoffs[] = { 2000.0f, 120.0f, 130.0f, 400.0f };
    const float highCutoffs[] = { 2000.0f, 3000.0f, 2900.0f, 9000.0f };
    for (int block = 0; block < 12; ++block)
    {
        // Lengths of 512, 475 and 438 in turn; the samples left over before the next block's start
        // are skipped for both sides alike.
        const int length = 512 - 37 * (block % 3);
        const juce::AudioBuffer<float> piece (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, block * 512, length);
        // Mono comes at blocks 3, 7 and 11, which are modes 0, 1 and 2, so each mode meets it
        // once. The second channel's filter states must stay untouched meanwhile, or the next
        // stereo block differs.
        const int numChannels = block % 4 == 3 ? 1 : 2;
        const int mode = block % 3; // three bands, split at low, split at high
        const float lowHz = lowCutoffs[block % 4], highHz = highCutoffs[block % 4];
        // Block 0 runs on the cutoffs that both sides have after prepare, so the defaults are
        // compared too.
        if (block > 0)
        {
            split.setCutoffs (lowHz, highHz);
            juceSplit.setCutoffs (lowHz, highHz);
        }

        if (mode == 0)
            split.splitThree (piece, numChannels, length);
        else if (mode == 1)
            split.splitAtLow (piece, numChannels, length);
        else
            split.splitAtHigh (piece, numChannels, length);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            std::vector<float> low ((size_t) length), mid ((size_t) length), high ((size_t) length);
            const float* in = piece.getReadPointer (ch);
            for (int i = 0; i < length; ++i)
            {
                if (mode == 0)
                {
                    float lowPart, upperPart;
                    juceSplit.lowSplit.processSample (ch, in[i], lowPart, upperPart);
                    juceSplit.highSplit.processSample (ch, upperPart, mid[(size_t) i], high[(size_t) i]);
                    low[(size_t) i] = juceSplit.lowAllpass.processSample (ch, lowPart);
                }
                else if (mode == 1)
                    juceSplit.lowSplit.processSample (ch, in[i], low[(size_t) i], mid[(size_t) i]);
                else
                    juceSplit.highSplit.processSample (ch, in[i], mid[(size_t) i], high[(size_t) i]);
            }
            if (mode != 2)
            {
                EXPECT_TRUE (sameSamples (split.band (0), low.data(), ch, length)) << "block " << block << " channel " << ch;
            }
            // Band 1 is filled in each mode: it is the upper part of a split at low and the lower
            // part of a split at high. The outer band that a mode does not produce is not
            // compared.
            EXPECT_TRUE (sameSamples (split.band (1), mid.data(), ch, length)) << "block " << block << " channel " << ch;
            if (mode != 1)
            {
                EXPECT_TRUE (sameSamples (split.band (2), high.data(), ch, length)) << "block " << block << " channel " << ch;
            }
        }
    }
}
