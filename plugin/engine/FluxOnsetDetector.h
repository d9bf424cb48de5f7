#pragma once

#include "RealFft.h"
#include "VectorClones.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cstdint>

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

    // The pre-filter: a second-order high-pass in transposed direct form II, run by the loop
    // that feeds the ring (see runDetectorChains), sample by sample with its state in registers.
    struct PreFilter
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float state1 = 0.0f, state2 = 0.0f;

        // One sample, as JUCE's IIR filter works it; for a float or for a vector of them (several
        // filters in the lanes of one vector).
        template <typename Value>
        static Value step (Value x, Value b0, Value b1, Value b2, Value a1, Value a2, Value& state1, Value& state2) noexcept
        {
            const Value y = (x * b0) + state1;
            state1 = (x * b1) - (y * a1) + state2;
            state2 = (x * b2) - (y * a2);
            return y;
        }
    };

    // A block reaches the analysis in runs. beginBlock starts it; then each run of at most
    // samplesToHop() samples is pre-filtered into the ring at ringCursor() and handed on with
    // samplesWritten(), which analyses the last frame when a hop is complete. A run that ends
    // the block or a hop flushes the pre-filter's tiny values first.
    void beginBlock (int numSamples) noexcept;
    int samplesToHop() const noexcept { return hopSize - hopCount; }
    float* ringCursor() noexcept { return ring.data() + writePos; }
    void samplesWritten (int count) noexcept
    {
        writePos = (writePos + count) & (frameSize - 1);
        hopCount += count;
        if (hopCount == hopSize)
        {
            hopCount = 0;
            analyseHop();
        }
    }
    PreFilter& preFilter() noexcept { return prefilter; }
    // Counts the changes of the pre-filter that the detector makes itself: new coefficients, and
    // its state cleared.
    std::uint32_t preFilterRevision() const noexcept { return preFilterChanges; }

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
    void analyseHop() noexcept;
    SKIV_VECTOR_BODY void analyseHopBody() noexcept;
    SKIV_VECTOR_AVX2 void analyseHopAvx2() noexcept;
    void analyseHopPlain() noexcept;
    void clearAnalysis() noexcept;
    void updateEnvelopeCoefficients() noexcept;
    void updateHoldHops() noexcept;
    void updatePreFilter() noexcept;
    void setPreFilterCutoff (float hz) noexcept;

    RealFft transform { fftOrder };
    std::array<float, frameSize> window {};
    // This hop's and the last hop's magnitudes, taking turns.
    std::array<float, numBins> spectra[2] {};
    int current = 0;
    std::array<float, frameSize> ring {};
    int writePos = 0;
    int hopCount = 0;
    bool hasPrevious = false;

    // JUCE's high-pass coefficients, normalised as its IIR filter normalises them, and copied
    // into the pre-filter.
    juce::dsp::IIR::Coefficients<float> preFilterCoefficients;
    PreFilter prefilter;
    std::uint32_t preFilterChanges = 0;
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
