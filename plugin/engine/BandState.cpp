#include "BandState.h"

#include <algorithm>
#include <cmath>

namespace
{
// What a band does when one of its parameters is missing: the parameter's default.
constexpr float fallbackDepth = 0.4f;
constexpr float fallbackRate = 8.0f / 17.0f;
constexpr float fallbackRateMode = 1.0f; // "Sync"
constexpr float fallbackSmoothMs = 1.5f;
constexpr float fallbackTrigger = 0.0f;  // "Free"
constexpr float fallbackEnvMode = 1.0f;  // "Envelope"

int roundedChoice (const std::atomic<float>* handle, float fallback) noexcept
{
    return (int) std::round (readRaw (handle, fallback));
}
} // namespace

void BandState::attachParameters (const RawParameterLookup& lookup, int band)
{
    const auto find = [&] (const char* base) { return lookup ? lookup (bandParameterId (base, band)) : nullptr; };

    enabled = find ("skiv_enabled");
    depth = find ("skiv_depth");
    rate = find ("skiv_rate");
    rateModeValue = find ("skiv_rate_mode");
    trigger = find ("skiv_trigger");
    envMode = find ("skiv_env_mode");
    smooth = find ("skiv_smooth");
    curve.loadFromParameters (lookup, band);
}

void BandState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    phase = 0.0;
    running = false;
    pendingCount = 0;

    depthSmoother.prepare (sampleRate, std::clamp (readRaw (depth, fallbackDepth), 0.0f, 1.0f));
    gainSmoother.setTime (sampleRate, std::clamp (readRaw (smooth, fallbackSmoothMs), 0.15f, 30.0f));
    gainSmoother.resetToUnity();
    publish (1.0f, 1.0f);
}

void BandState::reset()
{
    phase = 0.0;
    running = false;
    pendingCount = 0;
    gainSmoother.resetToUnity();
    publish (1.0f, 1.0f);
}

int BandState::rateMode() const noexcept
{
    return clampRateMode (roundedChoice (rateModeValue, fallbackRateMode));
}

CycleRate BandState::cycleRate() const noexcept
{
    return cycleRateFor (rateMode(), std::clamp (readRaw (rate, fallbackRate), 0.0f, 1.0f), hostTempo);
}

double BandState::periodSeconds() const noexcept
{
    const float cyclesPerSecond = cycleRate().cyclesPerSecond;
    return cyclesPerSecond > 0.000001f ? 1.0 / (double) cyclesPerSecond : 0.0;
}

CycleControls BandState::cycleControls() const noexcept
{
    CycleControls controls;
    controls.depth = std::clamp (readRaw (depth, fallbackDepth), 0.0f, 1.0f);
    controls.smoothingMs = std::clamp (readRaw (smooth, fallbackSmoothMs), 0.15f, 30.0f);

    const int mode = rateMode();
    const auto cycle = cycleRateFor (mode, std::clamp (readRaw (rate, fallbackRate), 0.0f, 1.0f), hostTempo);
    controls.phaseIncrement = (double) cycle.cyclesPerSecond / sampleRate;
    if (cycle.noteOrAudio)
        controls.smoothingMs = effectiveSmoothingMs (mode, controls.smoothingMs, cycle.cyclesPerSecond);

    const bool transient = roundedChoice (trigger, fallbackTrigger) == 1;
    controls.oneShot = transient && roundedChoice (envMode, fallbackEnvMode) == 1;
    controls.hostLocked = cycle.synced && hostPlaying && ! transient;
    controls.hostPhaseStart = cycle.cyclesPerBeat * hostPosition;
    controls.hostPhaseIncrement = hostTempo / 60.0 / sampleRate * cycle.cyclesPerBeat;
    return controls;
}

void BandState::queueTrigger (int offset) noexcept
{
    if (pendingCount < maxPendingTriggers)
        pendingTriggers[(size_t) pendingCount++] = std::max (0, offset);
}

void BandState::startCycle() noexcept
{
    ++triggerCount;
    phase = 0.0;
    running = true;
}

void BandState::flushTriggers() noexcept
{
    // However many were queued, a band that does not step its cycle restarts it once.
    if (pendingCount > 0)
        startCycle();
    pendingCount = 0;
    live.triggerCount.store (triggerCount, std::memory_order_relaxed);
}

void BandState::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
    {
        flushTriggers();
        return;
    }

    if (readRaw (enabled, 1.0f) < 0.5f)
    {
        // A switched-off band passes its audio and fades in from unity when it comes back.
        gainSmoother.resetToUnity();
        flushTriggers();
        publish (1.0f, 1.0f);
        return;
    }

    const auto controls = cycleControls();
    gainSmoother.setTime (sampleRate, controls.smoothingMs);

    if (controls.oneShot && ! running)
        phase = 1.0; // an idle envelope rests at the curve's end

    auto* const* channels = buffer.getArrayOfWritePointers();
    float minGain = 1.0f;
    float value = 1.0f;
    int due = 0;

    for (int j = 0; j < numSamples; ++j)
    {
        while (due < pendingCount && pendingTriggers[(size_t) due] <= j)
        {
            startCycle();
            ++due;
        }

        if (controls.hostLocked)
        {
            const double x = (double) j * controls.hostPhaseIncrement + controls.hostPhaseStart;
            phase = x - std::floor (x);
        }

        value = curve.evaluate ((float) phase);
        const float d = depthSmoother.next (controls.depth);
        const float g = gainSmoother.next (gainForCurveValue (value, d));

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][j] *= g;
        minGain = std::min (minGain, g);

        if (controls.hostLocked)
            continue;

        if (controls.oneShot)
        {
            if (running)
            {
                phase += controls.phaseIncrement;
                if (phase >= 1.0)
                {
                    phase = 1.0;
                    running = false;
                }
            }
        }
        else
        {
            phase += controls.phaseIncrement;
            if (phase >= 1.0)
                phase -= std::floor (phase);
        }
    }

    pendingCount = 0; // triggers beyond the block's end are dropped
    publish (value, minGain);
}

void BandState::publish (float curveValue, float gain) noexcept
{
    live.phase.store ((float) phase, std::memory_order_relaxed);
    live.curveValue.store (curveValue, std::memory_order_relaxed);
    live.gain.store (gain, std::memory_order_relaxed);
    live.triggerCount.store (triggerCount, std::memory_order_relaxed);
}

BandLiveState BandState::liveState() const noexcept
{
    return { live.phase.load (std::memory_order_relaxed),
             live.curveValue.load (std::memory_order_relaxed),
             live.gain.load (std::memory_order_relaxed),
             live.triggerCount.load (std::memory_order_relaxed) };
}
