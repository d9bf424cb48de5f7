/*
 * Splits the main input into up to three bands, runs detection before and after the split,
 * processes each band and sums the bands back into the main buffer. process cuts a host block into
 * pieces no longer than the prepared size, and processPiece takes each one through input mending,
 * note-ons, detection, band processing and the scope. The crossover values, the filters and the
 * side-chain split flag are shared between these steps, so their order matters: cutoffs are
 * updated before a split, and a split comes before the detection that listens to its bands.
 */
#include "SkivEngine.h"

#include "FiniteSamples.h"
#include "SmoothedTarget.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float fallbackCrossoverLow = 250.0f;
constexpr float fallbackCrossoverHigh = 2500.0f;
constexpr float lowestCrossover = 20.0f;
} // namespace

void SkivEngine::attachParameters (const RawParameterLookup& lookup)
{
    // An empty lookup gives null pointers, which readOuterBands checks for before it loads.
    const auto find = [&] (const juce::String& id) { return lookup ? lookup (id) : nullptr; };

    for (int band = 0; band < numBands; ++band)
        bands[(size_t) band].attachParameters (lookup, band);

    crossoverLow = find ("crossover_low");
    crossoverHigh = find ("crossover_high");
    lowActive = find ("band_low_active");
    highActive = find ("band_high_active");

    for (int band = 0; band < numBands; ++band)
    {
        const auto b = (size_t) band;
        detectors[b].attachParameters (lookup, band);
        sources[b] = find (bandParameterId ("sc_source", band));
        splits[b] = find (bandParameterId ("sc_split", band));
        noteFilters[b] = find (bandParameterId ("sc_midi_note", band));
    }
}

// At 48000 Hz the limit is 23520 Hz. It stays above lowestCrossover at any rate, because
// std::clamp needs a lower bound that is not above the upper one.
float SkivEngine::crossoverLimit() const noexcept
{
    // A filter at or above Nyquist turns unstable; stay just below it.
    return std::max (lowestCrossover + 1.0f, (float) sampleRate * 0.5f * 0.98f);
}

void SkivEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // At least 1, or the loop in process would never advance.
    preparedBlockSize = std::max (1, maximumBlockSize);

    for (auto& band : bands)
        band.prepare (sampleRate);
    for (auto& detector : detectors)
        detector.prepare (sampleRate, preparedBlockSize);
    scope.prepare (sampleRate);
    mainSplit.prepare (sampleRate, preparedBlockSize);
    sidechainSplit.prepare (sampleRate, preparedBlockSize);
    // Room for the mended side-chain is taken here, so that copying into it during processing
    // needs no allocation.
    sidechainCopy.setSize (2, preparedBlockSize);

    // A crossover glide lasts 50 ms: 2400 samples at 48000 Hz.
    const int rampSamples = (int) std::floor (sampleRate * 0.05);
    const float limit = crossoverLimit();
    lowSmoother.reset (rampSamples);
    highSmoother.reset (rampSamples);
    // Both smoothers start on the current parameter values, so the first block does not glide in
    // from an older setting.
    lowSmoother.setCurrentAndTargetValue (std::clamp (readRaw (crossoverLow, fallbackCrossoverLow), lowestCrossover, limit));
    highSmoother.setCurrentAndTargetValue (std::clamp (readRaw (crossoverHigh, fallbackCrossoverHigh), lowestCrossover, limit));
    // With 0 samples the smoothers do not move; the call only derives the two cutoffs from them.
    updateCrossovers (0);
}

// Resets the bands, detectors, scope and splits. preparedBlockSize and the crossover smoothers
// stay as they are.
void SkivEngine::release()
{
    for (auto& band : bands)
        band.reset();
    for (auto& detector : detectors)
        detector.reset();
    scope.clear();
    mainSplit.reset();
    sidechainSplit.reset();
}

void SkivEngine::process (juce::AudioBuffer<float>& main,
                          juce::AudioBuffer<float>* sidechain,
                          juce::MidiBuffer* midi)
{
    const int numSamples = main.getNumSamples();
    // Only the first two channels are processed; further ones are left as they came.
    const int numChannels = std::min (main.getNumChannels(), 2);
    if (numChannels < 1 || numSamples < 1)
        return;

    // A side-chain shorter than the main block counts as absent, so no piece reads past its end.
    const bool sidechainPresent = sidechain != nullptr
                               && sidechain->getNumChannels() > 0
                               && sidechain->getNumSamples() >= numSamples;

    // The usual block fits the prepared size and is one piece.
    if (numSamples <= preparedBlockSize)
    {
        processPieceAt (main, sidechainPresent ? sidechain : nullptr, midi, 0, numSamples, true);
        return;
    }

    // Pieces after the first start later in the host's timeline.
    std::array<double, numBands> hostPositions;
    // Saved because the loop below overwrites the position for each piece.
    for (size_t b = 0; b < bands.size(); ++b)
        hostPositions[b] = bands[b].hostPosition;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, numSamples - start);
        // Turns the piece's offset into beats: at tempo 120 and 48000 Hz, a piece starting at
        // sample 24000 lies 24000 * 120 / 60 / 48000 = 1 beat later. Each piece counts from the
        // saved position, so rounding errors do not add up.
        for (size_t b = 0; b < bands.size(); ++b)
            bands[b].hostPosition = hostPositions[b] + (double) start * bands[b].hostTempo / 60.0 / sampleRate;

        processPieceAt (main, sidechainPresent ? sidechain : nullptr, midi, start, length, start + length == numSamples);
    }

    // Puts back the positions of the block's start, so cutting the block leaves no shifted
    // position behind.
    for (size_t b = 0; b < bands.size(); ++b)
        bands[b].hostPosition = hostPositions[b];
}

void SkivEngine::processPieceAt (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                 const juce::MidiBuffer* midi, int start, int length, bool lastPiece)
{
    const int numChannels = std::min (main.getNumChannels(), 2);
    // A view of the host's memory and not a copy: what is written to the piece lands in main.
    juce::AudioBuffer<float> mainPiece (main.getArrayOfWritePointers(), numChannels, start, length);
    juce::AudioBuffer<float> sidechainPiece;
    if (sidechain != nullptr)
        sidechainPiece.setDataToReferTo (sidechain->getArrayOfWritePointers(), sidechain->getNumChannels(), start, length);

    processPiece (mainPiece, sidechain != nullptr ? &sidechainPiece : nullptr, midi, start, lastPiece);
}

void SkivEngine::processPiece (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                               const juce::MidiBuffer* midi, int firstSample, bool lastPiece)
{
    const int numSamples = main.getNumSamples();
    const int numChannels = main.getNumChannels();

    // Must come before detection and band processing, since it sets the point count and resets the
    // per-block values they fill in.
    scope.beginBlock (numSamples);

    const auto snapshot = buildDetectionSnapshot (sidechain != nullptr);
    // Read once per piece, so that mending, splitting and summing agree on the active bands even
    // if a parameter changes meanwhile.
    const auto outer = readOuterBands();

    // What keeps the input: the crossover filters and the audio detectors.
    bool mainKept = outer.any(), sidechainKept = false;
    for (size_t b = 0; b < detectors.size(); ++b)
    {
        const auto& detection = snapshot.bands[b];
        // Detection driven by MIDI does not listen to audio, so it gives no reason to mend either
        // input.
        if (detection.detectionOn && ! detection.midi)
        {
            detectors[b].setHoldMs (detection.holdMs);
            sidechainKept = sidechainKept || detection.listensToSidechain;
            mainKept = mainKept || ! detection.listensToSidechain;
        }
    }
    // Done before detection, the feeds and the split, so all of them get the mended samples. From
    // here on sidechain may point to the mended copy.
    if (mainKept || (sidechain != nullptr && sidechainKept))
        sidechain = mendNonFiniteInput (mainKept, sidechainKept, main, sidechain);

    // Most blocks have no note-ons to look at; they share one empty list instead of clearing one.
    static constexpr NoteTriggerList noNoteOns {};
    const NoteTriggerList* notes = &noNoteOns;
    if (snapshot.anyMidi && midi != nullptr)
    {
        blockNoteOns = collectNoteOns (*midi, numSamples, firstSample, lastPiece);
        // One bit per note in 64-bit words: note 69 sets bit 5 of word 1. The atomic or leaves the
        // bits already set in place.
        for (const auto& note : blockNoteOns)
            noteActivity[(size_t) (note.note / 64)].fetch_or (std::uint64_t { 1 } << (note.note % 64));
        notes = &blockNoteOns;
    }
    detectBeforeSplit (snapshot, main, sidechain, *notes);

    // The feeds take the first channel only. The input must be pushed now, because processBands
    // overwrites main with the output.
    feeds[inputFeed].push (main.getReadPointer (0), numSamples);
    if (sidechain != nullptr)
        feeds[sidechainFeed].push (sidechain->getReadPointer (0), numSamples);

    processBands (snapshot, outer, main, sidechain, numChannels, numSamples);

    // Comes after every band was captured, because this call turns the captured peaks into frames.
    scope.endBlock (sidechain);
}

SkivEngine::OuterBands SkivEngine::readOuterBands() const noexcept
{
    if (lowActive == nullptr || highActive == nullptr)
        return {};
    // The switches are stored as floats; 0.5 and above counts as on.
    return { lowActive->load (std::memory_order_relaxed) >= 0.5f, highActive->load (std::memory_order_relaxed) >= 0.5f };
}

const juce::AudioBuffer<float>* SkivEngine::mendNonFiniteInput (bool mainKept, bool sidechainKept,
                                                                 juce::AudioBuffer<float>& main,
                                                                 const juce::AudioBuffer<float>* sidechain) noexcept
{
    // One NaN or infinity would stay in the crossover filters for good and turn every later
    // sample of its channel into NaN, and a detector would start over: wherever the input
    // reaches a filter or a detector, the engine hears such a sample as silence. Where nothing
    // keeps it (the mid band alone, no detection), the audio passes as it came. The main input
    // becomes the output and is mended in place; the side-chain is the host's, and is mended
    // in a copy.
    if (mainKept && ! allSamplesFinite (main))
        silenceNonFiniteSamples (main);

    if (sidechain == nullptr || ! sidechainKept || allSamplesFinite (*sidechain))
        return sidechain;

    // Channels beyond those of the copy are dropped from the mended side-chain.
    const int numChannels = std::min (sidechain->getNumChannels(), sidechainCopy.getNumChannels());
    const int numSamples = sidechain->getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
        sidechainCopy.copyFrom (ch, 0, *sidechain, ch, 0, numSamples);
    mendedSidechain.setDataToReferTo (sidechainCopy.getArrayOfWritePointers(), numChannels, numSamples);
    silenceNonFiniteSamples (mendedSidechain);
    // Points to a member, so the result holds only until the next piece is mended.
    return &mendedSidechain;
}

//==============================================================================
std::array<float, 3> SkivEngine::soloWeights (bool lowIsActive, bool highIsActive) noexcept
{
    // Only a band that takes part in the split can be soloed; other flags are cleared.
    const bool mayBeSoloed[numBands] = { lowIsActive, lowIsActive || highIsActive, highIsActive };
    bool soloed[numBands] = {};
    bool anySolo = false;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        if (! mayBeSoloed[b])
        {
            // The stored flag is cleared as well, so a band that was switched off does not come
            // back soloed.
            soloFlags[b].store (false);
            continue;
        }
        soloed[b] = soloFlags[b].load();
        anySolo = anySolo || soloed[b];
    }

    std::array<float, 3> weights;
    // Without a solo all weights are 1; with only the low band soloed they are 1, 0, 0. A band
    // with weight 0 is still processed and shown on the scope, it is only missing from the sum.
    for (size_t b = 0; b < (size_t) numBands; ++b)
        weights[b] = ! anySolo || soloed[b] ? 1.0f : 0.0f;
    return weights;
}

void SkivEngine::updateCrossovers (int numSamples) noexcept
{
    const float limit = crossoverLimit();
    retarget (lowSmoother, std::clamp (readRaw (crossoverLow, fallbackCrossoverLow), lowestCrossover, limit));
    retarget (highSmoother, std::clamp (readRaw (crossoverHigh, fallbackCrossoverHigh), lowestCrossover, limit));
    // Moves both glides on by the length of the piece, so their speed does not depend on the block
    // size.
    lowSmoother.skip (numSamples);
    highSmoother.skip (numSamples);

    // The low crossover stays at least 1 Hz below the high one; the filters take these
    // end-of-block values, so a glide moves in block-sized steps.
    highCrossoverHz = std::clamp (highSmoother.getCurrentValue(), lowestCrossover, limit);
    // Needs the high value from the line above: a low setting of 3000 Hz against a high one of
    // 2500 Hz becomes 2499 Hz.
    lowCrossoverHz = std::clamp (std::min (highCrossoverHz - 1.0f, lowSmoother.getCurrentValue()), lowestCrossover, limit);
}

// Uses the same cutoffs as the main split, so the bands of both signals line up. updateCrossovers
// must have run for this piece; the flag then tells sidechainBandOf that the bands are fresh.
void SkivEngine::splitSidechain (const juce::AudioBuffer<float>& sidechain, int numChannels, int numSamples) noexcept
{
    sidechainSplit.setCutoffs (lowCrossoverHz, highCrossoverHz);
    sidechainSplit.splitThree (sidechain, numChannels, numSamples);
    sidechainSplitThisBlock = true;
}

void SkivEngine::processBands (const DetectionSnapshot& snapshot, OuterBands outer, juce::AudioBuffer<float>& main,
                               const juce::AudioBuffer<float>* sidechain, int numChannels, int numSamples) noexcept
{
    // Cleared for each piece, or sidechainBandOf could hand out bands left from an earlier one.
    sidechainSplitThisBlock = false;

    const bool lowIsActive = outer.low;
    const bool highIsActive = outer.high;

    // With both outer bands off, main itself serves as the mid band: it is processed in place,
    // without filters or summing, and the crossover glides stand still.
    if (! lowIsActive && ! highIsActive)
    {
        // Called for its side effect alone: with no outer band active it clears all three solo
        // flags.
        soloWeights (false, false);
        detectAfterSplit (snapshot, { nullptr, &main, nullptr }, sidechain);
        processBand (Band::Mid, main, sidechain);
        return;
    }

    const auto weights = soloWeights (lowIsActive, highIsActive);
    updateCrossovers (numSamples);

    // Must follow updateCrossovers, for the cutoffs, and precede detectAfterSplit, which may
    // listen to these bands.
    if (snapshot.anySidechainAfterSplit && sidechain != nullptr)
        splitSidechain (*sidechain, numChannels, numSamples);

    mainSplit.setCutoffs (lowCrossoverHz, highCrossoverHz);
    auto& low = mainSplit.band (Band::Low);
    auto& mid = mainSplit.band (Band::Mid);
    auto& high = mainSplit.band (Band::High);

    if (lowIsActive && highIsActive)
    {
        mainSplit.splitThree (main, numChannels, numSamples);
        // Detection comes before processBand, which works on the band buffers in place, so the
        // detectors hear the bands unprocessed. In the two-band cases below a null pointer marks
        // the band that is off.
        detectAfterSplit (snapshot, { &low, &mid, &high }, sidechain);
        processBand (Band::Low, low, sidechain);
        processBand (Band::Mid, mid, sidechain);
        processBand (Band::High, high, sidechain);
    }
    else if (lowIsActive)
    {
        mainSplit.splitAtLow (main, numChannels, numSamples);
        detectAfterSplit (snapshot, { &low, &mid, nullptr }, sidechain);
        processBand (Band::Low, low, sidechain);
        processBand (Band::Mid, mid, sidechain);
    }
    else
    {
        mainSplit.splitAtHigh (main, numChannels, numSamples);
        detectAfterSplit (snapshot, { nullptr, &mid, &high }, sidechain);
        processBand (Band::Mid, mid, sidechain);
        processBand (Band::High, high, sidechain);
    }

    const float wLow = weights[Band::Low], wMid = weights[Band::Mid], wHigh = weights[Band::High];
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Until here main still holds the input. The weighted sum of the processed bands now
        // replaces it.
        float* out = main.getWritePointer (ch);
        const float* m = mid.getReadPointer (ch);
        if (lowIsActive && highIsActive)
        {
            const float* l = low.getReadPointer (ch);
            const float* h = high.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = wMid * m[i] + wLow * l[i] + wHigh * h[i];
        }
        else if (lowIsActive)
        {
            const float* l = low.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = wMid * m[i] + wLow * l[i];
        }
        else
        {
            const float* h = high.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = wHigh * h[i] + wMid * m[i];
        }
    }
}

// Gives the band's part of the side-chain if it was split in this piece, otherwise the whole
// side-chain, and null if there is none.
const juce::AudioBuffer<float>* SkivEngine::sidechainBandOf (int band, const juce::AudioBuffer<float>* sidechain) const noexcept
{
    return sidechain != nullptr && sidechainSplitThisBlock ? &sidechainSplit.band (band) : sidechain;
}

// Input peaks and feeds are taken before state.process changes the buffer, output peaks after it,
// so the scope can show both sides of the processing.
void SkivEngine::processBand (int band, juce::AudioBuffer<float>& bandBuffer, const juce::AudioBuffer<float>* sidechain) noexcept
{
    scope.captureInputPeaks (band, bandBuffer);

    feeds[(size_t) (lowBandFeed + band)].push (bandBuffer.getReadPointer (0), bandBuffer.getNumSamples());
    // The length comes from the band buffer, as a side-chain is used only if it is at least as
    // long as the main block.
    if (const auto* sidechainBand = sidechainBandOf (band, sidechain))
        feeds[(size_t) (lowSidechainFeed + band)].push (sidechainBand->getReadPointer (0), bandBuffer.getNumSamples());

    auto& state = bands[(size_t) band];
    state.process (bandBuffer);
    // The gain is read after processing, and this one value goes into all the scope points of the
    // piece.
    scope.captureOutputPeaks (band, bandBuffer, state.liveState().gain);
}
