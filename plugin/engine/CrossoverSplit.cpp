/*
 * Runs blocks through state-variable sections held in vector lanes and writes the results to the
 * band buffers. splitThree sends the input through the low crossover, that crossover's high output
 * through the high crossover and its low output through the all-pass; the two-band splits run one
 * crossover. Each run copies a filter's coefficients and states into a FilterLanes, loops over the
 * samples and stores the states back, so the next block carries on where this one ended. The
 * coefficients depend on the sample rate, so prepare comes before the first split.
 */
#include "CrossoverSplit.h"

#include <algorithm>

namespace
{
// Channel 0 in lane 0, channel 1 in lane 1; the other two lanes carry zeros.
using Pair = float __attribute__ ((vector_size (4 * sizeof (float))));

// One filter's coefficients and states in registers for a block.
struct FilterLanes
{
    // r2 + g stays the same for a whole block, so it is summed once here and not in every section.
    Pair g, h, r2, r2PlusG;
    Pair s1, s2, s3, s4;

    // A mono block starts channel 1's lane from rest: it runs on channel 0's samples and is not
    // kept.
    FilterLanes (const CrossoverSplit::Filter& f, bool stereo) noexcept
        : g { f.g, f.g, f.g, f.g },
          h { f.h, f.h, f.h, f.h },
          r2 { f.r2, f.r2, f.r2, f.r2 },
          r2PlusG { f.r2 + f.g, f.r2 + f.g, f.r2 + f.g, f.r2 + f.g },
          s1 { f.s1[0], stereo ? f.s1[1] : 0.0f, 0.0f, 0.0f },
          s2 { f.s2[0], stereo ? f.s2[1] : 0.0f, 0.0f, 0.0f },
          s3 { f.s3[0], stereo ? f.s3[1] : 0.0f, 0.0f, 0.0f },
          s4 { f.s4[0], stereo ? f.s4[1] : 0.0f, 0.0f, 0.0f }
    {
    }

    // The loop works on copies, so without this call the next block would resume from old states.
    // A mono block leaves channel 1's states as the last stereo block left them.
    void store (CrossoverSplit::Filter& f, bool stereo) const noexcept
    {
        for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
        {
            f.s1[ch] = s1[ch];
            f.s2[ch] = s2[ch];
            f.s3[ch] = s3[ch];
            f.s4[ch] = s4[ch];
        }
    }

    // One state-variable section, as JUCE's Linkwitz-Riley filter works it.
    [[gnu::always_inline]] void section (Pair x, Pair& state1, Pair& state2, Pair& yH, Pair& yB, Pair& yL) const noexcept
    {
        // h is 1 / (1 + r2 * g + g * g), which solves the section's feedback within the sample.
        // From rest with x = 1 and g = 1, h is about 0.293, so yH, yB and yL all come to 0.293 and
        // both states to 0.586.
        yH = (x - r2PlusG * state1 - state2) * h;
        yB = g * yH + state1;
        // Each state changes only after the outputs that need its old value have read it.
        state1 = g * yH + yB;
        yL = g * yB + state2;
        state2 = g * yB + yL;
    }

    // JUCE's processSample (channel, input, outputLow, outputHigh).
    [[gnu::always_inline]] void crossover (Pair x, Pair& low, Pair& high) noexcept
    {
        Pair yH, yB, yL, yH2, yB2, yL2;
        section (x, s1, s2, yH, yB, yL);
        section (yL, s3, s4, yH2, yB2, yL2);
        low = yL2;
        // yL - r2 * yB + yH is the first section's all-pass output. Taking the low output from it
        // makes low + high equal to that all-pass, which is flat in magnitude but shifted in
        // phase.
        high = yL - r2 * yB + yH - yL2;
    }

    // JUCE's processSample (channel, input) of an all-pass.
    [[gnu::always_inline]] Pair allpass (Pair x) noexcept
    {
        Pair yH, yB, yL;
        section (x, s1, s2, yH, yB, yL);
        // The same sum that crossover takes its low output from, so the phase shift equals that of
        // a crossover at this cutoff.
        return yL - r2 * yB + yH;
    }
};

template <bool stereo>
void splitThreeLanes (CrossoverSplit::Filter& lowSplit, CrossoverSplit::Filter& highSplit, CrossoverSplit::Filter& lowAllpass,
                      const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, 3>& bands, int numSamples) noexcept
{
    FilterLanes lowCrossover (lowSplit, stereo), highCrossover (highSplit, stereo), allpass (lowAllpass, stereo);
    const float* in0 = input.getReadPointer (0);
    // In mono both pointers read channel 0, so the loop fills its vector the same way in both
    // cases.
    const float* in1 = input.getReadPointer (stereo ? 1 : 0);
    float* low0 = bands[0].getWritePointer (0);
    float* mid0 = bands[1].getWritePointer (0);
    float* high0 = bands[2].getWritePointer (0);
    float* low1 = stereo ? bands[0].getWritePointer (1) : nullptr;
    float* mid1 = stereo ? bands[1].getWritePointer (1) : nullptr;
    float* high1 = stereo ? bands[2].getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const Pair x { in0[i], in1[i], 0.0f, 0.0f };
        Pair lowPart, upperPart, mid, high;
        lowCrossover.crossover (x, lowPart, upperPart);
        highCrossover.crossover (upperPart, mid, high);
        // mid + high carries the phase shift of the high crossover. The low part gets the same
        // shift here; otherwise the bands would partly cancel when summed.
        const Pair low = allpass.allpass (lowPart);
        low0[i] = low[0];
        mid0[i] = mid[0];
        high0[i] = high[0];
        if constexpr (stereo)
        {
            low1[i] = low[1];
            mid1[i] = mid[1];
            high1[i] = high[1];
        }
    }

    lowCrossover.store (lowSplit, stereo);
    highCrossover.store (highSplit, stereo);
    allpass.store (lowAllpass, stereo);
}

template <bool stereo>
void splitTwoLanes (CrossoverSplit::Filter& filter, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& lowerBand,
                    juce::AudioBuffer<float>& upperBand, int numSamples) noexcept
{
    FilterLanes lanes (filter, stereo);
    const float* in0 = input.getReadPointer (0);
    const float* in1 = input.getReadPointer (stereo ? 1 : 0);
    float* lower0 = lowerBand.getWritePointer (0);
    float* upper0 = upperBand.getWritePointer (0);
    float* lower1 = stereo ? lowerBand.getWritePointer (1) : nullptr;
    float* upper1 = stereo ? upperBand.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const Pair x { in0[i], in1[i], 0.0f, 0.0f };
        Pair lower, upper;
        lanes.crossover (x, lower, upper);
        lower0[i] = lower[0];
        upper0[i] = upper[0];
        if constexpr (stereo)
        {
            lower1[i] = lower[1];
            upper1[i] = upper[1];
        }
    }

    lanes.store (filter, stereo);
}
} // namespace

void CrossoverSplit::Filter::setCutoff (float hz, double rate) noexcept
{
    // JUCE's LinkwitzRileyFilter::update, operation for operation.
    cutoff = hz;
    // At 12000 Hz and a rate of 48000 this is tan (pi / 4) = 1. The tangent grows without bound
    // towards half the sample rate, so the cutoff has to stay below that. The states are left
    // alone, so the signal carries on through a cutoff change.
    g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    r2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + r2 * g + g * g));
}

void CrossoverSplit::Filter::reset() noexcept
{
    for (auto* states : { s1, s2, s3, s4 })
        std::fill_n (states, 2, 0.0f);
}

void CrossoverSplit::prepare (double newSampleRate, int maximumBlockSize)
{
    const int samples = std::max (1, maximumBlockSize);
    sampleRate = newSampleRate;

    // Called directly with each filter's own cutoff: setCutoffs skips a cutoff that has not
    // changed and would keep coefficients worked out for the old sample rate.
    for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
        filter->setCutoff (filter->cutoff, sampleRate);
    reset();

    for (auto& buffer : bands)
    {
        // Reserves two channels of the largest block, so that sizeBands can later set any smaller
        // size within this memory.
        buffer.setSize (2, samples);
        buffer.clear();
    }
}

void CrossoverSplit::reset()
{
    for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
        filter->reset();
}

void CrossoverSplit::setCutoffs (float lowHz, float highHz)
{
    // Recomputing the coefficients costs a tan(); most blocks keep the cutoffs they had.
    if (lowSplit.cutoff != lowHz)
        lowSplit.setCutoff (lowHz, sampleRate);
    // The all-pass is given each new cutoff together with highSplit, so comparing highSplit alone
    // covers both.
    if (highSplit.cutoff != highHz)
    {
        highSplit.setCutoff (highHz, sampleRate);
        lowAllpass.setCutoff (highHz, sampleRate);
    }
}

void CrossoverSplit::sizeBands (std::initializer_list<int> indices, int numChannels, int numSamples) noexcept
{
    // Most blocks keep the size of the last one.
    for (int index : indices)
    {
        auto& buffer = bands[(size_t) index];
        // The last argument keeps the memory already reserved when it is large enough. Old samples
        // are not preserved, as the split writes the buffer anew.
        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
            buffer.setSize (numChannels, numSamples, false, false, true);
    }
}

void CrossoverSplit::splitThree (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    sizeBands ({ 0, 1, 2 }, numChannels, numSamples);
    // With no input channel neither loop runs: the filter states stay as they are and every band
    // channel is cleared below.
    const int present = std::min (input.getNumChannels(), numChannels);

    if (present >= 2)
        splitThreeLanes<true> (lowSplit, highSplit, lowAllpass, input, bands, numSamples);
    else if (present == 1)
        splitThreeLanes<false> (lowSplit, highSplit, lowAllpass, input, bands, numSamples);

    // A mono side-chain under a stereo main bus: the second channel of each band is silent.
    for (auto& buffer : bands)
        for (int ch = present; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);
}

void CrossoverSplit::splitAtLow (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    // The high band's buffer and the states of the other two filters stay untouched. The low band
    // needs no all-pass here, since the two outputs of a single crossover already sum to a flat
    // magnitude.
    splitTwo (lowSplit, 0, 1, input, numChannels, numSamples);
}

void CrossoverSplit::splitAtHigh (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    // Works on the input itself, not on lowSplit's high output; the low band's buffer keeps its
    // old contents.
    splitTwo (highSplit, 1, 2, input, numChannels, numSamples);
}

void CrossoverSplit::splitTwo (Filter& filter, int lowerBand, int upperBand, const juce::AudioBuffer<float>& input,
                               int numChannels, int numSamples) noexcept
{
    sizeBands ({ lowerBand, upperBand }, numChannels, numSamples);

    auto& lower = bands[(size_t) lowerBand];
    auto& upper = bands[(size_t) upperBand];
    if (numChannels >= 2)
        splitTwoLanes<true> (filter, input, lower, upper, numSamples);
    else if (numChannels == 1)
        splitTwoLanes<false> (filter, input, lower, upper, numSamples);
}
