/*
 * Decides for each block which signal triggers each band, runs the detectors and hands their
 * triggers to the bands. The parameters are read once into a snapshot, which both detection passes
 * then follow, so a band's choices cannot change between them. The first pass runs before the
 * crossover split and also matches MIDI notes; the second works on the split bands. Both gather
 * their bands into one call of the detectors, and results go to the band's trigger queue and to
 * the scope.
 */
#include "SkivEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Choice parameters arrive as floats, so the value is rounded, not cut off, and then held to the
// valid choices: 1.6 gives 2 where highest is 2, but 1 where highest is 1.
int roundedChoice (const std::atomic<float>* handle, int highest) noexcept
{
    return std::clamp ((int) std::lround (readRaw (handle, 0.0f)), 0, highest);
}
} // namespace

DetectionSnapshot SkivEngine::buildDetectionSnapshot (bool sidechainPresent) const noexcept
{
    DetectionSnapshot snapshot;

    for (int band = 0; band < numBands; ++band)
    {
        const auto b = (size_t) band;
        auto& detection = snapshot.bands[b];

        // For the mid band this picks highActive, but the value is not read: the mid band has no
        // switch and counts as active before the flag is looked at.
        const auto* activeFlag = band == Band::Low ? lowActive : highActive;
        const bool active = band == Band::Mid || readRaw (activeFlag, 0.0f) >= 0.5f;

        detection.source = roundedChoice (sources[b], 2);
        detection.split = roundedChoice (splits[b], 1);
        detection.detectionOn = active && bands[b].isTransientTriggered();
        detection.midi = detection.detectionOn && detection.source == midiSource;
        // Choice 0 becomes -1, which lets every note through, and choices 1 to 128 become notes 0
        // to 127; choice 61 listens to note 60 alone.
        detection.noteFilter = detection.midi ? roundedChoice (noteFilters[b], 128) - 1 : -1;
        detection.listensToSidechain = detection.detectionOn && ! detection.midi
                                    && detection.source == sidechainSource && sidechainPresent;
        if (detection.detectionOn && ! detection.midi)
            detection.holdMs = holdTimeForPeriod (bands[b].periodSeconds());

        snapshot.anySidechainAfterSplit = snapshot.anySidechainAfterSplit || (detection.listensToSidechain && detection.split == 1);
        snapshot.anyMidi = snapshot.anyMidi || detection.midi;
    }
    return snapshot;
}

void SkivEngine::detectBeforeSplit (const DetectionSnapshot& snapshot, const juce::AudioBuffer<float>& main,
                                    const juce::AudioBuffer<float>* sidechain, const NoteTriggerList& notes) noexcept
{
    // Bands without audio detection only bring their detector back to rest here, once.
    TransientDetector::Block blocks[numBands];
    // Skipped bands leave no gaps in blocks, so this keeps the band each entry belongs to: with
    // only low and high queued, entry 1 is the high band.
    int bandOf[numBands];
    int numBlocks = 0;
    for (int band = 0; band < numBands; ++band)
    {
        const auto& detection = snapshot.bands[(size_t) band];
        const bool audioDetection = detection.detectionOn && ! detection.midi;
        if (detection.detectsAfterSplit() || (! audioDetection && detectors[(size_t) band].isIdle()))
            continue;
        const auto& input = detection.listensToSidechain && sidechain != nullptr ? *sidechain : main;
        bandOf[numBlocks] = band;
        blocks[numBlocks++] = { &detectors[(size_t) band], &input, detection.listensToSidechain, audioDetection };
    }
    if (numBlocks > 0)
        TransientDetector::processBlocks (blocks, numBlocks, &lanesBeforeSplit);

    // A block that only brought its detector to rest publishes nothing here.
    for (int i = 0; i < numBlocks; ++i)
        if (blocks[i].active)
            publishDetection (bandOf[i], blocks[i].triggered);

    if (! snapshot.anyMidi)
        return;

    for (int band = 0; band < numBands; ++band)
    {
        const auto& detection = snapshot.bands[(size_t) band];
        if (! detection.midi)
            continue;

        bool matched = false;
        // Each matching note-on queues a trigger of its own at its own position, so a chord of
        // three unfiltered notes queues three, while the scope gets a single flag for the block.
        for (const auto& note : notes)
        {
            if (detection.noteFilter < 0 || detection.noteFilter == note.note)
            {
                bands[(size_t) band].queueTrigger (note.position);
                matched = true;
            }
        }
        scope.setDetectorValues (band, 0.0f, 0.0f, matched);
    }
}

void SkivEngine::detectAfterSplit (const DetectionSnapshot& snapshot, const std::array<const juce::AudioBuffer<float>*, numBands>& bandBuffers,
                                   const juce::AudioBuffer<float>* sidechain) noexcept
{
    if (std::none_of (snapshot.bands.begin(), snapshot.bands.end(), [] (const auto& detection) { return detection.detectsAfterSplit(); }))
        return;

    TransientDetector::Block blocks[numBands];
    int bandOf[numBands];
    int numBlocks = 0;
    for (int band = 0; band < numBands; ++band)
    {
        const auto& detection = snapshot.bands[(size_t) band];
        const auto* bandBuffer = bandBuffers[(size_t) band];
        // A band that does not run has no buffer; its detector is left out and keeps its state.
        if (bandBuffer == nullptr || ! detection.detectsAfterSplit())
            continue;
        const auto* sidechainBand = sidechainBandOf (band, sidechain);
        const auto& input = detection.listensToSidechain && sidechainBand != nullptr ? *sidechainBand : *bandBuffer;
        bandOf[numBlocks] = band;
        blocks[numBlocks++] = { &detectors[(size_t) band], &input, detection.listensToSidechain, true };
    }
    // These lanes are separate from those of the first pass, because they carry filter values from
    // one call to the next and the two passes may run different detectors.
    TransientDetector::processBlocks (blocks, numBlocks, &lanesAfterSplit);

    for (int i = 0; i < numBlocks; ++i)
        publishDetection (bandOf[i], blocks[i].triggered);
}

// Must follow processBlocks, which stores the live values read here. The detector reports one yes
// or no per block, without a position, so the trigger is queued at 0.
void SkivEngine::publishDetection (int band, bool triggered) noexcept
{
    const auto live = detectors[(size_t) band].liveState();
    scope.setDetectorValues (band, live.fluxPeak, live.threshold, triggered);
    if (triggered)
        bands[(size_t) band].queueTrigger (0);
}
