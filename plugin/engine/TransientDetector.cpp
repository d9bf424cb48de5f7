/*
 * Listens to one band's signal through a band-pass and reports whether an onset occurred in the
 * block. Each block has three stages: beginBlock reads the controls and fills a chain with the
 * filters and the onset detector, runDetectorChains runs the samples, and finishBlock publishes
 * the results. processBlock does this for one detector, processBlocks for several with their
 * filters side by side. Each change to the filters' coefficients or state also raises
 * chainRevision, since lanes may hold filter values between calls. The live values are atomics, so
 * another thread can read them while audio runs.
 */
#include "TransientDetector.h"

#include "SameBits.h"
#include "SmoothedTarget.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float sqrtTwo = 1.4142135f;
constexpr float fallbackFrequency = 20.0f;
constexpr float fallbackSize = 1.0f;
constexpr float fallbackSensitivity = 0.5f;
// Each live value is a reading on its own and guards no other data, so atomicity is enough and no
// ordering is needed.
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

// 99 percent of Nyquist, capped: a rate of 32000 gives 15840 Hz, while 48000 would give 23760 and
// is held to 20000. A rate of zero or less counts as 48000.
float detectorNyquistLimit (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    return std::min ((float) rate * 0.5f * 0.99f, 20000.0f);
}

// A size of 0.5 gives 5.25 octaves. The finite test comes first because a NaN would pass through
// the clamp; it counts as full size.
float detectorOctaves (float size) noexcept
{
    return 0.5f + 9.5f * std::clamp (std::isfinite (size) ? size : 1.0f, 0.0f, 1.0f);
}

// The small margins let a smoothed value that stops just short of 20 Hz or of full size still
// count as full range.
bool isDetectorFullRange (float lowEdge, float size) noexcept
{
    return lowEdge <= 20.5f && size >= 0.999f;
}

// The low edge stays half an octave or more under the limit where the rate allows: at 48 kHz a
// frequency of 18000 becomes about 14142, with the high edge at 20000. At 1000 Hz and size 0 the
// band is 1000 to about 1414 Hz. The inner min keeps the clamp's lower bound from passing its
// upper one, which std::clamp requires.
std::pair<float, float> detectorBandEdges (float frequency, float size, double sampleRate) noexcept
{
    const float limit = detectorNyquistLimit (sampleRate);
    const float f = std::isfinite (frequency) ? frequency : 20.0f;
    const float low = std::clamp (f, 20.0f, std::max (20.0f, limit / sqrtTwo));
    const float high = std::clamp (low * std::exp2 (detectorOctaves (size)), std::min (low * sqrtTwo, limit), limit);
    return { low, high };
}

// Exponential, so equal steps of the control divide the factor by equal amounts: each quarter turn
// by about 4.7, from 50 to about 10.6 at 0.25.
float sensitivityToThresholdFactor (float sensitivity) noexcept
{
    return 50.0f * std::pow (0.002f, std::clamp (sensitivity, 0.0f, 1.0f));
}

void TransientDetector::attachParameters (const RawParameterLookup& lookup, int band)
{
    const auto find = [&] (const char* base) { return lookup ? lookup (bandParameterId (base, band)) : nullptr; };
    frequency = find ("sc_freq");
    size = find ("sc_size");
    sensitivity = find ("sc_sensitivity");
}

// The band-pass runs sample by sample inside the onset detector's loop: no buffer of the block's
// length is needed, and a block of any length is filtered.
void TransientDetector::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    core.prepare (sampleRate);
    core.setPreFilterFrequency (20.0f);

    // Zero is no possible edge, as edges start at 20 Hz, so setBandEdges below is bound to rebuild
    // both filters.
    highPassCutoff = lowPassCutoff = 0.0f; // the coefficients depend on the sample rate
    // A ramp of 20 ms: 882 samples at 44.1 kHz.
    const int rampSamples = (int) std::floor (sampleRate * 0.02);
    edgesMemo.valid = false; // the edges depend on the sample rate
    lowEdgeSmoother.reset (rampSamples);
    sizeSmoother.reset (rampSamples);
    // A multiplicative smoother cannot work with zero, hence the floor of 20 Hz.
    lowEdgeSmoother.setCurrentAndTargetValue (std::max (20.0f, readRaw (frequency, fallbackFrequency)));
    sizeSmoother.setCurrentAndTargetValue (std::clamp (readRaw (size, fallbackSize), 0.0f, 1.0f));
    setBandEdges (lowEdgeSmoother.getCurrentValue(), sizeSmoother.getCurrentValue());

    resetBandPass();
    idle = true;
    publishIdle();
    live.active.store (false, relaxed);
}

void TransientDetector::resetBandPass() noexcept
{
    for (auto* section : { &highPassState[0], &highPassState[1], &lowPassState[0], &lowPassState[1] })
        section->reset();
    ++chainRevision;
}

// Clears the signal state but keeps the coefficients, the smoothers and the trigger counts.
void TransientDetector::reset()
{
    core.reset();
    resetBandPass();
    idle = true;
    publishIdle();
    live.active.store (false, relaxed);
}

void TransientDetector::publishIdle() noexcept
{
    live.envelope.store (0.0f, relaxed);
    live.fluxPeak.store (0.0f, relaxed);
    live.threshold.store (0.0f, relaxed);
    live.listensToSidechain.store (false, relaxed);
}

void TransientDetector::setBandEdges (float lowEdge, float bandSize) noexcept
{
    // Most blocks find the edges as they were, and the filters already on them.
    if (edgesMemo.valid && sameBits (edgesMemo.lowEdge, lowEdge) && sameBits (edgesMemo.size, bandSize))
        return;
    edgesMemo = { lowEdge, bandSize, true };
    ++chainRevision; // new coefficients, or whether the band is passed at all

    const auto [low, high] = detectorBandEdges (lowEdge, bandSize, sampleRate);
    // Each new cutoff costs a tan(); most blocks keep the ones they had.
    if (highPassCutoff != low)
    {
        highPassCutoff = low;
        highPass = StateVariableSection::Coefficients::forCutoff (sampleRate, low);
    }
    // The edges are compared separately because one often stays put: at full size and 48 kHz,
    // moving the low edge from 100 to 200 Hz leaves the high edge at 20000.
    if (lowPassCutoff != high)
    {
        lowPassCutoff = high;
        lowPass = StateVariableSection::Coefficients::forCutoff (sampleRate, high);
    }
}

bool TransientDetector::processBlock (const juce::AudioBuffer<float>& buffer, bool listensToSidechain, bool active) noexcept
{
    DetectorChain chain;
    if (! beginBlock (buffer, listensToSidechain, active, chain))
        return false;
    runDetectorChains (&chain, 1, buffer.getNumSamples());
    return finishBlock();
}

void TransientDetector::processBlocks (Block* blocks, int count, DetectorLanes* lanes) noexcept
{
    // The filters of blocks of one length run together, a few detectors at a time.
    constexpr int chainsAtOnce = 4;
    DetectorChain chains[chainsAtOnce];
    Block* running[chainsAtOnce];
    int numRunning = 0;

    const auto runChains = [&]
    {
        if (numRunning == 0)
            return;
        // The lanes serve the first run; the engine's blocks make only one.
        runDetectorChains (chains, numRunning, running[0]->buffer->getNumSamples(), lanes);
        lanes = nullptr;
        for (int r = 0; r < numRunning; ++r)
            running[r]->triggered = running[r]->detector->finishBlock();
        numRunning = 0;
    };

    for (int b = 0; b < count; ++b)
    {
        auto& block = blocks[b];
        block.triggered = false;
        // The waiting group must run before beginBlock if it is full, which frees a slot, or if
        // the length differs: lengths 512, 512, 256 make two runs.
        if (numRunning == chainsAtOnce || (numRunning > 0 && block.buffer->getNumSamples() != running[0]->buffer->getNumSamples()))
            runChains();
        // A slot is taken only when there is something to run; an inactive or empty block leaves
        // it for the next one, and its result stays false.
        if (block.detector->beginBlock (*block.buffer, block.listensToSidechain, block.active, chains[numRunning]))
            running[numRunning++] = &block;
    }
    runChains();
}

bool TransientDetector::beginBlock (const juce::AudioBuffer<float>& buffer, bool listensToSidechain, bool active,
                                    DetectorChain& chain) noexcept
{
    live.active.store (active, relaxed);

    if (! active)
    {
        // The state is cleared only on the step from active to inactive, not on every inactive
        // block.
        if (! idle)
        {
            core.reset();
            resetBandPass();
            idle = true;
        }
        publishIdle();
        return false;
    }

    idle = false;
    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    if (numSamples <= 0 || numChannels <= 0)
        return false;

    live.listensToSidechain.store (listensToSidechain, relaxed);

    retarget (lowEdgeSmoother, std::clamp (readRaw (frequency, fallbackFrequency), 20.0f, 20000.0f));
    retarget (sizeSmoother, std::clamp (readRaw (size, fallbackSize), 0.0f, 1.0f));
    // The smoothers jump a whole block ahead, so the filters use one setting per block, the one at
    // its end. With blocks of 256 samples at 44.1 kHz, a change arrives in full in the fourth
    // block.
    lowEdgeSmoother.skip (numSamples);
    sizeSmoother.skip (numSamples);
    const float lowEdge = lowEdgeSmoother.getCurrentValue();
    const float bandSize = sizeSmoother.getCurrentValue();
    setBandEdges (lowEdge, bandSize);

    const float sensitivityValue = std::clamp (readRaw (sensitivity, fallbackSensitivity), 0.0f, 1.0f);
    if (! thresholdMemo.valid || ! sameBits (thresholdMemo.sensitivity, sensitivityValue))
        thresholdMemo = { sensitivityValue, sensitivityToThresholdFactor (sensitivityValue), true };
    core.setThresholdFactor (thresholdMemo.factor);
    core.beginBlock (numSamples);
    if (core.preFilterRevision() != preFilterRevision)
    {
        preFilterRevision = core.preFilterRevision();
        ++chainRevision;
    }

    // The chain points into the buffer and into this detector's state, so both must stay in place
    // until the run is over.
    chain.left = buffer.getReadPointer (0);
    chain.right = numChannels > 1 ? buffer.getReadPointer (1) : nullptr;
    chain.bandPassed = ! isDetectorFullRange (lowEdge, bandSize);
    chain.highPass = highPass;
    chain.lowPass = lowPass;
    chain.highPassState = highPassState;
    chain.lowPassState = lowPassState;
    chain.core = &core;
    chain.revision = &chainRevision;
    return true;
}

bool TransientDetector::finishBlock() noexcept
{
    // The onset detector started over after a value that is not a number; whatever brought it
    // in may sit in the band-pass too.
    if (core.restartedInBlock())
        resetBandPass();

    live.envelope.store (core.getEnvelope(), relaxed);
    live.fluxPeak.store (core.getBlockFluxPeak(), relaxed);
    live.threshold.store (core.getThreshold(), relaxed);
    live.rearmLevel.store (core.getRearmLevel(), relaxed);
    // The counts add up over blocks, so a reader can compare them with its last reading and notice
    // triggers from blocks it did not see.
    if (core.getBlockTriggerCount() > 0)
        live.triggerCount.fetch_add (core.getBlockTriggerCount(), relaxed);
    if (core.getBlockSuppressedCount() > 0)
        live.suppressedCount.fetch_add (core.getBlockSuppressedCount(), relaxed);

    return core.hasTriggeredInBlock();
}

// The fields are loaded one after another, so a reading taken while a block finishes can mix
// values of two blocks.
DetectorLiveState TransientDetector::liveState() const noexcept
{
    return { live.envelope.load (relaxed),
             live.fluxPeak.load (relaxed),
             live.threshold.load (relaxed),
             live.rearmLevel.load (relaxed),
             live.listensToSidechain.load (relaxed),
             live.active.load (relaxed),
             live.triggerCount.load (relaxed),
             live.suppressedCount.load (relaxed) };
}
