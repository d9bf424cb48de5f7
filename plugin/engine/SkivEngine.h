#pragma once

#include "BandState.h"
#include "CrossoverSplit.h"
#include "DetectorFeed.h"
#include "ScopeHistory.h"
#include "SkivParameterIds.h"
#include "TransientDetector.h"
#include "TriggerDetection.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// The three-band shaping engine: detects triggers, splits the input at two crossovers, runs
// each band's curve as a smoothed gain and sums the bands again. Everything runs on the audio
// thread except the read accessors (live values, solo flags, scope), which the editor calls.
class SkivEngine
{
public:
    SkivEngine() = default;

    void prepare (double sampleRate, int maximumBlockSize);
    void release();

    // One block, in place. sidechain and midi may be null. A block longer than the prepared size
    // runs in pieces of the prepared size, so nothing on the audio road allocates.
    void process (juce::AudioBuffer<float>& main,
                  juce::AudioBuffer<float>* sidechain,
                  juce::MidiBuffer* midi);

    // Binds the engine to the parameter tree's raw values; called once after the tree exists.
    void attachParameters (const RawParameterLookup& lookup);

    BandState& bandState (int band) noexcept { return bands[(size_t) clampBand (band)]; }
    const BandState& bandState (int band) const noexcept { return bands[(size_t) clampBand (band)]; }

    BandLiveState bandLiveState (int band) const noexcept { return bandState (band).liveState(); }
    const CurveModel& curveModel (int band) const noexcept { return bandState (band).curveModel(); }

    // The per-band solo switches of the spectrum analyser; the engine clears the flags of bands
    // that take no part in the split.
    bool isBandSoloed (int band) const noexcept { return soloFlags[(size_t) clampBand (band)].load(); }
    void setBandSoloed (int band, bool soloed) noexcept { soloFlags[(size_t) clampBand (band)].store (soloed); }

    int readScopeHistory (ScopeFrame* destination, int count) const noexcept { return scope.read (destination, count); }
    // The history itself, for the scope to read on the message thread.
    const ScopeHistory& scopeHistory() const noexcept { return scope; }

    DetectorLiveState detectorLiveState (int band) const noexcept { return detectors[(size_t) clampBand (band)].liveState(); }

    // The audio the detector view shows, in the order of the view's taps.
    enum FeedIndex
    {
        lowBandFeed, midBandFeed, highBandFeed,                            // band audio before the gain
        lowSidechainFeed, midSidechainFeed, highSidechainFeed,             // the side-chain's bands
        inputFeed,                                                         // the main input
        sidechainFeed,                                                     // the whole side-chain
        numFeeds
    };
    DetectorFeed& detectorFeed (int index) noexcept { return feeds[(size_t) juce::jlimit (0, numFeeds - 1, index)]; }

    // The notes whose note-ons arrived since the last call, bit n of word n / 64 for note n; each
    // note-on is handed out once.
    std::uint64_t takeNoteActivity (int word) noexcept { return noteActivity[(size_t) (word != 0 ? 1 : 0)].exchange (0); }

    double getSampleRate() const noexcept { return sampleRate; }

    // The crossover frequencies the filters used in the last block that split (audio thread).
    std::pair<float, float> crossoverFrequencies() const noexcept { return { lowCrossoverHz, highCrossoverHz }; }

private:
    static int clampBand (int band) noexcept { return band == Band::Low || band == Band::High ? band : Band::Mid; }

    void processPieceAt (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                         const juce::MidiBuffer* midi, int start, int length, bool lastPiece);
    void processPiece (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                       const juce::MidiBuffer* midi, int firstSample, bool lastPiece);

    // Which outer bands take part in the split this block: none without parameters.
    struct OuterBands
    {
        bool low = false, high = false;
        bool any() const noexcept { return low || high; }
    };
    OuterBands readOuterBands() const noexcept;

    // Silences the samples that are not finite in the inputs that a filter or a detector keeps;
    // returns the side-chain to use: the host's, or a mended copy of it.
    const juce::AudioBuffer<float>* mendNonFiniteInput (bool mainKept, bool sidechainKept,
                                                        juce::AudioBuffer<float>& main,
                                                        const juce::AudioBuffer<float>* sidechain) noexcept;

    DetectionSnapshot buildDetectionSnapshot (bool sidechainPresent) const noexcept;
    void detectBeforeSplit (const DetectionSnapshot& snapshot, const juce::AudioBuffer<float>& main,
                            const juce::AudioBuffer<float>* sidechain, const NoteTriggerList& notes) noexcept;
    // The detectors that listen after the split, on the buffers of the bands that run (null for
    // the others), all before any band is shaped.
    void detectAfterSplit (const DetectionSnapshot& snapshot, const std::array<const juce::AudioBuffer<float>*, numBands>& bandBuffers,
                           const juce::AudioBuffer<float>* sidechain) noexcept;
    void publishDetection (int band, bool triggered) noexcept;
    // What a band's detector hears of the side-chain: the same band of it, or the whole
    // side-chain when this block made no side-chain split.
    const juce::AudioBuffer<float>* sidechainBandOf (int band, const juce::AudioBuffer<float>* sidechain) const noexcept;

    void processBands (const DetectionSnapshot& snapshot, OuterBands outer, juce::AudioBuffer<float>& main,
                       const juce::AudioBuffer<float>* sidechain, int numChannels, int numSamples) noexcept;
    void processBand (int band, juce::AudioBuffer<float>& bandBuffer, const juce::AudioBuffer<float>* sidechain) noexcept;
    std::array<float, 3> soloWeights (bool lowActive, bool highActive) noexcept;
    void updateCrossovers (int numSamples) noexcept;
    void splitSidechain (const juce::AudioBuffer<float>& sidechain, int numChannels, int numSamples) noexcept;

    float crossoverLimit() const noexcept;

    std::array<BandState, numBands> bands;
    std::array<TransientDetector, numBands> detectors;
    DetectorLanes lanesBeforeSplit, lanesAfterSplit; // the detectors' filters between blocks
    ScopeHistory scope;
    std::array<DetectorFeed, numFeeds> feeds;

    CrossoverSplit mainSplit, sidechainSplit;
    juce::AudioBuffer<float> sidechainCopy, mendedSidechain; // a side-chain block with its NaNs and infinities silenced
    bool sidechainSplitThisBlock = false;

    const std::atomic<float>* crossoverLow = nullptr;
    const std::atomic<float>* crossoverHigh = nullptr;
    const std::atomic<float>* lowActive = nullptr;
    const std::atomic<float>* highActive = nullptr;
    std::array<const std::atomic<float>*, numBands> sources {}, splits {}, noteFilters {};

    NoteTriggerList blockNoteOns;
    std::array<std::atomic<std::uint64_t>, 2> noteActivity {};
    std::array<std::atomic<bool>, numBands> soloFlags {};

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lowSmoother, highSmoother;
    float lowCrossoverHz = 250.0f, highCrossoverHz = 2500.0f;

    double sampleRate = 44100.0;
    int preparedBlockSize = 1;

    JUCE_DECLARE_NON_COPYABLE (SkivEngine)
};
