#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// One band's values in one scope frame.
struct ScopeBandPoint
{
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float gain = 1.0f;
    float fluxPeak = 0.0f;
    float threshold = 0.0f;
    bool triggered = false;
};

// About 1/250 s of the engine's history, as the scope draws it.
struct ScopeFrame
{
    std::array<ScopeBandPoint, 3> bands {};
    float sidechainLevel = 0.0f;
};

// Rings of about 8 seconds of per-band levels, gains, detector values and trigger marks. The
// audio thread writes, the scope reads; every value crosses on its own, so a frame read while
// it is being written may mix two writes, which the scope accepts.
class ScopeHistory
{
public:
    static constexpr int ringSize = 2048;
    static constexpr int maxPointsPerBlock = 1024;
    static constexpr int framesPerSecond = 250;

    ScopeHistory();

    void prepare (double sampleRate);
    void clear();

    // Called around each block by the engine, in this order.
    void beginBlock (int numSamples) noexcept;
    void setDetectorValues (int band, float fluxPeak, float threshold, bool triggered) noexcept;
    void captureInputPeaks (int band, const juce::AudioBuffer<float>& buffer) noexcept;
    void captureOutputPeaks (int band, const juce::AudioBuffer<float>& buffer, float liveGain) noexcept;
    void endBlock (const juce::AudioBuffer<float>* sidechain) noexcept;

    // The last count frames (at most the ring), oldest first; returns how many were written.
    // With firstIndex, also the ring index the first of them was written at: entries once
    // written stay as they are until the ring comes round (or a clear), so a reader can tell
    // which of them it read before.
    int read (ScopeFrame* destination, int count) const noexcept;
    int read (ScopeFrame* destination, int count, int& firstIndex) const noexcept;
    // The same of the count frames written before endIndex, a write index read earlier (and
    // not come round since): what a reader saw then, without what came after.
    int readEndingAt (ScopeFrame* destination, int count, int endIndex, int& firstIndex) const noexcept;

    // The time base: samples of audio per frame, and the sample rate they were counted at.
    int getDecimation() const noexcept { return decimation; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getCarried() const noexcept { return carried; }
    int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_relaxed); }

private:
    using Points = std::array<float, maxPointsPerBlock>;

    std::pair<int, int> pointRange (int point) const noexcept;
    void segmentPeaks (const juce::AudioBuffer<float>& buffer, Points& out, float& carry) const noexcept;
    void writeFrame (const ScopeFrame& frame) noexcept;

    double sampleRate = 44100.0;
    int decimation = 176;
    int carried = 0;
    int blockLength = 0;
    int pointsThisBlock = 0;
    bool active = false;

    std::array<Points, 3> inputPeaks {}, outputPeaks {};
    Points sidechainPeaks {};
    std::array<float, 3> gain {}, fluxPeak {}, threshold {}, inputCarry {}, outputCarry {};
    std::array<bool, 3> haveOutput {}, triggered {};
    float sidechainCarry = 0.0f;

    enum RingField { inputPeakRing, outputPeakRing, gainRing, fluxPeakRing, thresholdRing, numRingFields };
    using Ring = std::array<std::atomic<float>, ringSize>;
    std::array<std::array<Ring, 3>, numRingFields> rings;
    std::array<std::array<std::atomic<std::uint8_t>, ringSize>, 3> triggerRing;
    Ring sidechainRing;
    std::atomic<int> writeIndex { 0 };
};

// The largest magnitude of the samples start..end of every channel; 0 for an empty or bad range.
float bufferPeak (const juce::AudioBuffer<float>& buffer, int start, int end) noexcept;
