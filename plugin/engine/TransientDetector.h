#pragma once

#include "DetectorChains.h"
#include "FluxOnsetDetector.h"
#include "SkivParameterIds.h"
#include "StateVariableSection.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <utility>

// What the detector view reads of a band's detector.
struct DetectorLiveState
{
    float envelope = 0.0f;
    float fluxPeak = 0.0f;
    float threshold = 0.0f;
    float rearmLevel = 0.0f;
    bool listensToSidechain = false;
    bool active = false;
    int triggerCount = 0;    // since construction
    int suppressedCount = 0; // since construction
};

// The top of the detector's band: just below Nyquist, and never above 20 kHz.
float detectorNyquistLimit (double sampleRate) noexcept;

// The band's width in octaves for the "Trigger Size" control: half an octave to ten.
float detectorOctaves (float size) noexcept;

// At the bottom of "Trigger Freq" with the full size the detector hears everything unfiltered.
bool isDetectorFullRange (float lowEdge, float size) noexcept;

// The detector's pass band (low, high) in Hz for "Trigger Freq" and "Trigger Size".
std::pair<float, float> detectorBandEdges (float frequency, float size, double sampleRate) noexcept;

// The threshold factor for a sensitivity: 50 at 0, about 2.236 at 0.5, 0.1 at 1.
float sensitivityToThresholdFactor (float sensitivity) noexcept;

// One band's transient detector: a band-pass chosen by the band's detector controls, then the
// spectral-flux onset detector. It publishes its values for the detector view after each block.
class TransientDetector
{
public:
    void attachParameters (const RawParameterLookup& lookup, int band);

    void prepare (double sampleRate, int maximumBlockSize);
    void reset();

    // One block of the signal the band listens to; returns whether it triggered. An inactive
    // detector only returns to rest.
    bool processBlock (const juce::AudioBuffer<float>& buffer, bool listensToSidechain, bool active) noexcept;

    // One block for each of several detectors: what processBlock does for each, with the filters
    // of blocks of one length (the engine's are) run side by side. lanes, if not null, keeps the
    // filters' values in the lanes' layout from one call to the next (see DetectorLanes).
    struct Block
    {
        TransientDetector* detector = nullptr;
        const juce::AudioBuffer<float>* buffer = nullptr;
        bool listensToSidechain = false, active = false;
        bool triggered = false; // the result
    };
    static void processBlocks (Block* blocks, int count, DetectorLanes* lanes = nullptr) noexcept;

    void setBandEdges (float lowEdge, float size) noexcept;
    void setHoldMs (float ms) { core.setHoldMs (ms); }

    DetectorLiveState liveState() const noexcept;

    // An idle detector has published its rest already: while it stays inactive, a block would
    // change nothing, and the engine leaves it out.
    bool isIdle() const noexcept { return idle; }
    const FluxOnsetDetector& onsetDetector() const noexcept { return core; }

private:
    void publishIdle() noexcept;
    void resetBandPass() noexcept;

    // processBlock in two halves around the filters' run: the first returns false when no
    // filter needs to run (the detector is inactive, or the block empty), having done all else.
    bool beginBlock (const juce::AudioBuffer<float>& buffer, bool listensToSidechain, bool active, DetectorChain& chain) noexcept;
    bool finishBlock() noexcept;

    double sampleRate = 44100.0;
    FluxOnsetDetector core;

    // The band-pass: a high-pass at the low edge, then a low-pass at the high edge, per channel.
    float highPassCutoff = 0.0f, lowPassCutoff = 0.0f;
    StateVariableSection::Coefficients highPass, lowPass;
    StateVariableSection highPassState[2], lowPassState[2];
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lowEdgeSmoother { 20.0f };
    juce::SmoothedValue<float> sizeSmoother { 1.0f };
    bool idle = true;

    // The chain's revision (see DetectorChain): counts the changes of the band-pass and of the
    // pre-filter, and the runs. The pre-filter counts its own changes; the revision takes them
    // in when a block begins.
    std::uint32_t chainRevision = 0;
    std::uint32_t preFilterRevision = 0;

    // What the band edges and the threshold factor were last worked out from; most blocks find
    // the controls as they were.
    struct
    {
        float lowEdge = 0.0f, size = 0.0f;
        bool valid = false;
    } edgesMemo;
    struct
    {
        float sensitivity = 0.0f, factor = 0.0f;
        bool valid = false;
    } thresholdMemo;

    const std::atomic<float>* frequency = nullptr;
    const std::atomic<float>* size = nullptr;
    const std::atomic<float>* sensitivity = nullptr;

    struct Live
    {
        std::atomic<float> envelope { 0.0f }, fluxPeak { 0.0f }, threshold { 0.0f }, rearmLevel { 0.0f };
        std::atomic<bool> listensToSidechain { false }, active { false };
        std::atomic<int> triggerCount { 0 }, suppressedCount { 0 };
    };
    Live live;
};
