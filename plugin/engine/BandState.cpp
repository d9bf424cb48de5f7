#include "BandState.h"

#include "SameBits.h"
#include "VectorClones.h"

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

int rounded (float raw) noexcept { return (int) std::round (raw); }

int roundedChoice (const std::atomic<float>* handle, float fallback) noexcept
{
    return rounded (readRaw (handle, fallback));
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

// Up to 64 samples on their way from the curve search to the gain. The search has to go sample
// by sample and only notes what it read; the rest has no state from sample to sample, and the
// compiler runs it on several samples at once.
struct CurveRun
{
    static constexpr int capacity = 64;

    // Noted by the search: each sample's phase, its segment and the segment's shape exponent,
    // and the depth.
    float phase[capacity], x0[capacity], x1[capacity], y0[capacity], y1[capacity], exponent[capacity], depth[capacity];
    int length = 0;

    void setSegment (int i, const CurveSegment& s, float e) noexcept
    {
        x0[i] = s.x0;
        x1[i] = s.x1;
        y0[i] = s.y0;
        y1[i] = s.y1;
        exponent[i] = e;
    }

    // The first count samples at one phase, on one segment.
    void fillSegment (int count, float samePhase, const CurveSegment& s, float e) noexcept
    {
        std::fill_n (phase, count, samePhase);
        std::fill_n (x0, count, s.x0);
        std::fill_n (x1, count, s.x1);
        std::fill_n (y0, count, s.y0);
        std::fill_n (y1, count, s.y1);
        std::fill_n (exponent, count, e);
    }

    // Worked out from them: where each sample lies on its segment, and its gain target.
    float rise[capacity], t[capacity], targets[capacity];

    // Straight segments and stretches at full level, the most of a typical curve, skip the work
    // that would give the same values.
    void computeGainTargets() noexcept
    {
        if (skiv::vector::avx2InUse())
            computeGainTargetsAvx2();
        else
            computeGainTargetsPlain();
    }

    SKIV_VECTOR_AVX2 void computeGainTargetsAvx2() noexcept { computeGainTargetsBody(); }
    SKIV_VECTOR_PLAIN void computeGainTargetsPlain() noexcept { computeGainTargetsBody(); }

    SKIV_VECTOR_BODY void computeGainTargetsBody() noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            const auto at = positionOnSegment (phase[i], x0[i], x1[i], y0[i], y1[i], exponent[i]);
            rise[i] = at.rise;
            t[i] = at.t;
            exponent[i] = at.exponent;
        }

        int shaped = 0, unity = 1;
        for (int i = 0; i < length; ++i)
        {
            shaped |= exponent[i] != 1.0f;
            unity &= ((y0[i] == 1.0f) & (rise[i] == 0.0f)) | (depth[i] == 0.0f);
        }

        if (unity != 0)
            std::fill_n (targets, length, 1.0f);
        else if (shaped != 0)
            for (int i = 0; i < length; ++i)
                targets[i] = gainForCurveValue (curveLevel (y0[i], rise[i], t[i], exponent[i]), depth[i]);
        else
            for (int i = 0; i < length; ++i)
                targets[i] = gainForCurveValue (y0[i] + rise[i] * t[i], depth[i]);
    }

    // The level of the last sample, once a chunk. Alone, the shape's polynomials are a long wait
    // for one value; a straight segment and the ends of a curved one (where an envelope rests)
    // take the values they give without them.
    float lastLevel() const noexcept
    {
        const int i = length - 1;
        const float at = t[i], e = exponent[i];
        if (e == 1.0f)
            return y0[i] + rise[i] * at;
        if (at <= 0.0f || at >= 1.0f)
            return y0[i] + rise[i] * (at <= 0.0f ? 0.0f : 1.0f);
        return curveLevel (y0[i], rise[i], at, e);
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
    // The detection asks every block, and the rate's controls and the tempo seldom change.
    const float modeValue = readRaw (rateModeValue, fallbackRateMode);
    const float rateValue = readRaw (rate, fallbackRate);
    if (! periodMemo.valid || ! sameBits (periodMemo.modeValue, modeValue) || ! sameBits (periodMemo.rateValue, rateValue)
        || ! sameBits (periodMemo.tempo, hostTempo))
    {
        const float cyclesPerSecond = cycleRateFor (clampRateMode (rounded (modeValue)), std::clamp (rateValue, 0.0f, 1.0f),
                                                    hostTempo).cyclesPerSecond;
        periodMemo = { modeValue, rateValue, hostTempo, cyclesPerSecond > 0.000001f ? 1.0 / (double) cyclesPerSecond : 0.0, true };
    }
    return periodMemo.seconds;
}

BandState::ControlInputs BandState::readControlInputs() const noexcept
{
    return { { readRaw (depth, fallbackDepth), readRaw (smooth, fallbackSmoothMs), readRaw (rateModeValue, fallbackRateMode),
               readRaw (rate, fallbackRate), readRaw (trigger, fallbackTrigger), readRaw (envMode, fallbackEnvMode) },
             hostTempo, sampleRate, hostPlaying };
}

bool BandState::ControlInputs::sameAs (const ControlInputs& other) const noexcept
{
    for (size_t i = 0; i < raw.size(); ++i)
        if (! sameBits (raw[i], other.raw[i]))
            return false;
    return sameBits (tempo, other.tempo) && sameBits (rate, other.rate) && playing == other.playing;
}

CycleControls BandState::controlsFor (const ControlInputs& in, double& cyclesPerBeat) noexcept
{
    const auto [rawDepth, rawSmooth, rawMode, rawRate, rawTrigger, rawEnvMode] = in.raw;

    CycleControls controls;
    controls.depth = std::clamp (rawDepth, 0.0f, 1.0f);
    controls.smoothingMs = std::clamp (rawSmooth, 0.15f, 30.0f);

    const int mode = clampRateMode (rounded (rawMode));
    const auto cycle = cycleRateFor (mode, std::clamp (rawRate, 0.0f, 1.0f), in.tempo);
    controls.phaseIncrement = (double) cycle.cyclesPerSecond / in.rate;
    if (cycle.noteOrAudio)
        controls.smoothingMs = effectiveSmoothingMs (mode, controls.smoothingMs, cycle.cyclesPerSecond);

    const bool transient = rounded (rawTrigger) == 1;
    controls.oneShot = transient && rounded (rawEnvMode) == 1;
    controls.hostLocked = cycle.synced && in.playing && ! transient;
    controls.hostPhaseIncrement = in.tempo / 60.0 / in.rate * cycle.cyclesPerBeat;
    cyclesPerBeat = cycle.cyclesPerBeat;
    return controls;
}

CycleControls BandState::cycleControls() const noexcept
{
    double cyclesPerBeat = 1.0;
    auto controls = controlsFor (readControlInputs(), cyclesPerBeat);
    controls.hostPhaseStart = cyclesPerBeat * hostPosition;
    return controls;
}

CycleControls BandState::blockControls() noexcept
{
    // The parameters are read for every block; working the controls out again is only needed
    // when one of them moved.
    const auto inputs = readControlInputs();
    if (! controlsMemo.valid || ! inputs.sameAs (controlsMemo.inputs))
    {
        double cyclesPerBeat = 1.0;
        const auto controls = controlsFor (inputs, cyclesPerBeat);
        controlsMemo = { inputs, controls, cyclesPerBeat, true };
    }

    auto controls = controlsMemo.controls;
    controls.hostPhaseStart = controlsMemo.cyclesPerBeat * hostPosition;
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

    const auto controls = blockControls();
    gainSmoother.setTime (sampleRate, controls.smoothingMs);

    if (controls.oneShot && ! running)
        phase = 1.0; // an idle envelope rests at the curve's end

    // The samples go in chunks through passes: the depth ramp, the cycle, the search for each
    // sample's curve segment, then the curve shape and the gain law, then the smoothing and the
    // gain. The shape and gain law have no state from sample to sample, so the compiler runs
    // them on several samples at once. The passes work on local copies of the state: the
    // channel pointers could alias members, which would keep the compiler from holding the
    // state in registers.
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto depthRamp = depthSmoother;
    auto smoother = gainSmoother;
    auto shape = shapeCache;
    auto cursor = curve.cursor();
    Cycle cycle { phase, running };
    float minGain = 1.0f;
    float value = 1.0f;
    const int numPending = pendingCount;
    int due = 0, restarts = 0;

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += CurveRun::capacity)
    {
        const int chunkLength = std::min (CurveRun::capacity, numSamples - chunkStart);
        CurveRun run;

        // An envelope at rest stands at the curve's end until a restart: a chunk without one has
        // a single phase, and its segment is searched once; at a steady depth every sample has
        // the same gain target too, and one is worked out.
        const bool steadyDepth = depthRamp.restsAt (controls.depth);
        const bool resting = controls.oneShot && ! cycle.running
                          && (due >= numPending || pendingTriggers[(size_t) due] >= chunkStart + chunkLength);
        const int distinct = resting && steadyDepth ? 1 : chunkLength;

        if (steadyDepth)
            std::fill_n (run.depth, distinct, depthRamp.next (controls.depth));
        else
            for (int i = 0; i < chunkLength; ++i)
                run.depth[i] = depthRamp.next (controls.depth);

        if (resting)
        {
            const float restPhase = CurveModel::clampPhase ((float) cycle.phase);
            const auto segment = curve.locate (restPhase, cursor);
            if (segment.curvature != shape.curvature)
                shape = { segment.curvature, shapeExponent (segment.curvature) };
            run.fillSegment (distinct, restPhase, segment, shape.exponent);
        }

        // The cycle, with the restarts that fall into the chunk.
        for (int i = 0; i < (resting ? 0 : chunkLength); ++i)
        {
            const int j = chunkStart + i;
            for (; due < numPending && pendingTriggers[(size_t) due] <= j; ++due)
            {
                ++restarts; // several triggers at one sample each count
                cycle.restart();
            }

            if (controls.hostLocked)
                cycle.lockTo ((double) j * controls.hostPhaseIncrement + controls.hostPhaseStart);

            run.phase[i] = CurveModel::clampPhase ((float) cycle.phase);

            if (! controls.hostLocked)
                cycle.advance (controls);
        }

        // The curve's segment at each phase.
        for (int i = 0; i < (resting ? 0 : chunkLength); ++i)
        {
            const auto segment = curve.locate (run.phase[i], cursor);
            if (segment.curvature != shape.curvature)
                shape = { segment.curvature, shapeExponent (segment.curvature) };
            run.setSegment (i, segment, shape.exponent);
        }
        run.length = distinct;
        run.computeGainTargets();
        value = run.lastLevel();

        // A single target that the smoothing already stands on is every sample's gain.
        if (distinct == 1 && smoother.standsOn (run.targets[0]))
        {
            const float gain = run.targets[0];
            minGain = std::min (minGain, gain);
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (channels[ch] + chunkStart, gain, chunkLength);
            continue;
        }
        std::fill_n (run.targets + distinct, chunkLength - distinct, run.targets[0]);

        float gains[CurveRun::capacity];
        minGain = smoother.smooth (run.targets, gains, chunkLength, minGain);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch] + chunkStart, gains, chunkLength);
    }

    curve.park (cursor);
    triggerCount += restarts;
    depthSmoother = depthRamp;
    gainSmoother = smoother;
    shapeCache = shape;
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
