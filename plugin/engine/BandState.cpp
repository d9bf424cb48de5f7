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

// Where a band's cycle stands while a block runs.
struct Cycle
{
    double phase;
    bool running;

    void restart() noexcept
    {
        phase = 0.0;
        running = true;
    }

    void lockTo (double hostPhase) noexcept { phase = hostPhase - std::floor (hostPhase); }

    void advance (const CycleControls& controls) noexcept
    {
        if (! controls.oneShot)
        {
            phase += controls.phaseIncrement;
            if (phase >= 1.0)
                phase -= std::floor (phase);
        }
        else if (running)
        {
            // An envelope plays once and stops at the end of the curve.
            phase += controls.phaseIncrement;
            if (phase >= 1.0)
            {
                phase = 1.0;
                running = false;
            }
        }
    }
};

// Up to 64 samples on their way from the curve search to the gain.
struct CurveRun
{
    static constexpr int capacity = 64;

    float y0[capacity], rise[capacity], offset[capacity], width[capacity], exponent[capacity], depth[capacity];
    int length = 0;
    bool shaped = false; // some sample lies on a curved segment
    bool unity = true;   // every sample's gain is exactly 1

    void add (const CurvePosition& at, float d) noexcept
    {
        y0[length] = at.y0;
        rise[length] = at.rise;
        offset[length] = at.offset;
        width[length] = at.width;
        exponent[length] = at.exponent;
        depth[length] = d;
        ++length;
        shaped = shaped || at.exponent != 1.0f;
        unity = unity && ((at.y0 == 1.0f && at.rise == 0.0f) || d == 0.0f);
    }

    // Straight segments and stretches at full level, the most of a typical curve, skip the
    // work that would give the same values.
    void gainTargets (float* targets) const noexcept
    {
        if (unity)
            std::fill_n (targets, length, 1.0f);
        else if (shaped)
            for (int i = 0; i < length; ++i)
                targets[i] = gainForCurveValue (curveLevel (y0[i], rise[i], segmentFraction (offset[i], width[i]), exponent[i]), depth[i]);
        else
            for (int i = 0; i < length; ++i)
                targets[i] = gainForCurveValue (y0[i] + rise[i] * segmentFraction (offset[i], width[i]), depth[i]);
    }

    float lastLevel() const noexcept
    {
        const int i = length - 1;
        return curveLevel (y0[i], rise[i], segmentFraction (offset[i], width[i]), exponent[i]);
    }
};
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

bool BandState::isTransientTriggered() const noexcept
{
    return roundedChoice (trigger, fallbackTrigger) == 1;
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

    const bool transient = isTransientTriggered();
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

    // The samples go in chunks through three passes: the cycle and the search for each sample's
    // curve segment, then the curve shape and the gain law, then the smoothing. The middle pass
    // has no state from sample to sample, so the compiler runs it on several samples at once.
    // The passes work on local copies of the state: the channel pointers could alias members,
    // which would keep the compiler from holding the state in registers.
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto depthRamp = depthSmoother;
    auto smoother = gainSmoother;
    auto cache = shapeCache;
    auto cursor = curve.cursor();
    Cycle cycle { phase, running };
    float minGain = 1.0f;
    float value = 1.0f;
    int due = 0;

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += CurveRun::capacity)
    {
        const int chunkLength = std::min (CurveRun::capacity, numSamples - chunkStart);
        CurveRun run;

        for (int j = chunkStart; j < chunkStart + chunkLength; ++j)
        {
            for (; due < pendingCount && pendingTriggers[(size_t) due] <= j; ++due)
            {
                ++triggerCount; // several triggers at one sample each count
                cycle.restart();
            }

            if (controls.hostLocked)
                cycle.lockTo ((double) j * controls.hostPhaseIncrement + controls.hostPhaseStart);

            run.add (curve.locate ((float) cycle.phase, cursor, cache), depthRamp.next (controls.depth));

            if (! controls.hostLocked)
                cycle.advance (controls);
        }

        float targets[CurveRun::capacity];
        run.gainTargets (targets);

        float gains[CurveRun::capacity];
        minGain = smoother.smooth (targets, gains, chunkLength, minGain);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* samples = channels[ch] + chunkStart;
            for (int i = 0; i < chunkLength; ++i)
                samples[i] *= gains[i];
        }

        value = run.lastLevel();
    }

    curve.park (cursor);
    depthSmoother = depthRamp;
    gainSmoother = smoother;
    shapeCache = cache;
    phase = cycle.phase;
    running = cycle.running;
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
