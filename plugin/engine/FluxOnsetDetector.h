#pragma once

#include "RealFft.h"
#include "VectorClones.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>

// Onsets by spectral flux: every 256 samples the last 1024 are windowed and transformed, and
// the rise of their magnitude spectrum over the previous one is compared with an adaptive
// threshold, a running mean of the flux. A trigger holds off further ones for the hold time
// and re-arms once the flux has left the neighbourhood of the flux that triggered.
class FluxOnsetDetector
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int hopSize = 256;
    static constexpr int numBins = frameSize / 2 + 1;

    FluxOnsetDetector();

    void prepare (double sampleRate);
    void reset();

    void setHoldMs (float ms);
    void setAttackMs (float ms);
    void setReleaseMs (float ms);
    void setThresholdFactor (float factor) noexcept { thresholdFactor = factor; }

    // Jumps the 20 Hz high-pass in front of the analysis to a new frequency.
    void setPreFilterFrequency (float hz);

    // One block; returns the envelope. A stereo input is analysed as its mono sum.
    float processStereo (const float* left, const float* right, int numSamples) noexcept
    {
        return process ([=] (int i) { return (left[i] + right[i]) * 0.5f; }, numSamples);
    }
    float processMono (const float* samples, int numSamples) noexcept
    {
        return process ([=] (int i) { return samples[i]; }, numSamples);
    }

    // One block whose i-th sample is sampleAt (i), asked for once per sample and in order, so
    // that a filter in front of the analysis can run inside the same loop.
    template <typename Source>
    float process (Source&& sampleAt, int numSamples) noexcept;

    // What the last block found.
    bool hasTriggeredInBlock() const noexcept { return triggeredInBlock; }
    int getBlockTriggerCount() const noexcept { return triggerCount; }
    int getBlockSuppressedCount() const noexcept { return suppressedCount; }
    float getBlockFluxPeak() const noexcept { return fluxPeak; }
    // True when the last block found a value that is not a number and started over.
    bool restartedInBlock() const noexcept { return restarted; }

    float getEnvelope() const noexcept { return envelope; }
    float getThreshold() const noexcept { return thresholdFactor * mean + thresholdOffset; }
    float getRearmLevel() const noexcept { return armed ? 0.0f : peak * 0.5f; }
    int getHoldHops() const noexcept { return holdHops; }

private:
    void beginBlock() noexcept;
    void analyseHop() noexcept;
    SKIV_VECTOR_BODY void analyseHopBody() noexcept;
    SKIV_VECTOR_AVX2 void analyseHopAvx2() noexcept;
    void analyseHopPlain() noexcept;
    void clearAnalysis() noexcept;
    void updateEnvelopeCoefficients() noexcept;
    void updateHoldHops() noexcept;
    void updatePreFilter() noexcept;

    RealFft transform { fftOrder };
    std::array<float, frameSize> window {};
    std::array<float, frameSize> frame {}; // the windowed samples of the last analysis
    // This hop's and the last hop's magnitudes, taking turns.
    std::array<float, numBins> spectra[2] {};
    int current = 0;
    std::array<float, frameSize> ring {};
    int writePos = 0;
    int hopCount = 0;
    bool hasPrevious = false;

    // The pre-filter: a second-order high-pass in transposed direct form II, worked sample by
    // sample with its state in registers, as JUCE's IIR filter works a block.
    juce::dsp::IIR::Coefficients<float> preFilterCoefficients;
    float preFilterState1 = 0.0f, preFilterState2 = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> preFilterGlide { 100.0f };
    double sampleRate = 44100.0;

    float flux = 0.0f;
    float mean = 0.0f;
    float meanCoefficient = 0.99f;
    float thresholdFactor = 2.236f;
    float thresholdOffset = 0.0001f;
    bool armed = true;
    float peak = 0.0f;
    int holdCounter = 0;
    int holdHops = 4;
    float holdMs = 25.0f;
    bool suppressed = false;

    int triggerCount = 0;
    int suppressedCount = 0;
    float fluxPeak = 0.0f;
    float envelope = 0.0f;
    bool triggeredInHop = false;
    bool triggeredInBlock = false;
    bool restarted = false;

    float attackMs = 5.0f, releaseMs = 200.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
};

template <typename Source>
float FluxOnsetDetector::process (Source&& sampleAt, int numSamples) noexcept
{
    beginBlock();

    if (preFilterGlide.isSmoothing())
    {
        preFilterGlide.skip (numSamples);
        updatePreFilter();
    }

    const float* c = preFilterCoefficients.getRawCoefficients();
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];

    // The samples go into the ring in runs that end at the next hop (or the ring's end); the
    // pre-filter state is flushed of tiny values after each run.
    for (int done = 0; done < numSamples;)
    {
        const int run = std::min ({ numSamples - done, hopSize - hopCount, frameSize - writePos });
        float* target = ring.data() + writePos;
        float state1 = preFilterState1, state2 = preFilterState2;
        for (int i = 0; i < run; ++i)
        {
            const float input = sampleAt (done + i);
            const float output = (input * b0) + state1;
            target[i] = output;
            state1 = (input * b1) - (output * a1) + state2;
            state2 = (input * b2) - (output * a2);
        }
        juce::dsp::util::snapToZero (state1);
        juce::dsp::util::snapToZero (state2);
        preFilterState1 = state1;
        preFilterState2 = state2;

        writePos = (writePos + run) & (frameSize - 1);
        hopCount += run;
        done += run;
        if (hopCount == hopSize)
        {
            hopCount = 0;
            analyseHop();
        }
    }
    return envelope;
}
