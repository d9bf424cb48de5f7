#pragma once

#include "CurveModel.h"
#include "CycleRate.h"
#include "GainSmoothing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// What the editor reads of a band after each block.
struct BandLiveState
{
    float phase = 0.0f;
    float curveValue = 1.0f;
    float gain = 1.0f; // the smallest gain of the last block
    int triggerCount = 0;
};

// The per-block values of a band's cycle, taken once from its parameters.
struct CycleControls
{
    float depth = 0.0f;
    double phaseIncrement = 0.0; // phase advance per sample
    float smoothingMs = 1.5f;
    bool oneShot = false;    // "Transient" with "Envelope": play once per trigger
    bool hostLocked = false; // "Sync" following a playing host
    double hostPhaseStart = 0.0;
    double hostPhaseIncrement = 0.0;
};

// One band's cycle: where its curve stands, how it moves, and the smoothed gain it gives. The
// processor writes the host fields before every block; everything else belongs to the audio
// thread, except the live values, which the editor reads.
class BandState
{
public:
    static constexpr int maxPendingTriggers = 16;

    bool hostPlaying = false;
    double hostPosition = 0.0; // quarter notes
    double hostTempo = 120.0;  // beats per minute

    void attachParameters (const RawParameterLookup& lookup, int band);

    void prepare (double sampleRate);
    void reset();

    // "skiv_trigger" is "Transient": triggers restart the cycle.
    bool isTransientTriggered() const noexcept;

    CycleRate cycleRate() const noexcept;
    double periodSeconds() const noexcept; // 0 for a standing cycle
    CycleControls cycleControls() const noexcept;

    // Restarts the cycle at this sample of the coming block; the 17th trigger of a block is dropped.
    void queueTrigger (int offset) noexcept;

    // Steps the cycle through the band's buffer and applies the gain in place.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // For a block in which the band did not run its cycle: queued triggers still restart it.
    void flushTriggers() noexcept;
    void startCycle() noexcept;

    BandLiveState liveState() const noexcept;

    const CurveModel& curveModel() const noexcept { return curve; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    // What a block's controls are worked out from: the raw parameter values (or their
    // fallbacks) in the order depth, smoothing, rate mode, rate, trigger, envelope mode, and the
    // host's tempo and playing flag; the host position only moves the host phase.
    struct ControlInputs
    {
        std::array<float, 6> raw {};
        double tempo = 0.0;
        double rate = 0.0; // the sample rate
        bool playing = false;

        bool sameAs (const ControlInputs& other) const noexcept;
    };

    ControlInputs readControlInputs() const noexcept;
    static CycleControls controlsFor (const ControlInputs& inputs, double& cyclesPerBeat) noexcept;
    CycleControls blockControls() noexcept;

    int rateMode() const noexcept;
    void publish (float curveValue, float gain) noexcept;

    double sampleRate = 44100.0;
    CurveModel curve;

    // The exponent 8^-c of the segment last read: the curvature rarely changes from one sample
    // to the next, and the exponent costs a call.
    struct ShapeCache
    {
        float curvature = 0.0f;
        float exponent = 1.0f;
    };
    ShapeCache shapeCache;

    const std::atomic<float>* enabled = nullptr;
    const std::atomic<float>* depth = nullptr;
    const std::atomic<float>* rate = nullptr;
    const std::atomic<float>* rateModeValue = nullptr;
    const std::atomic<float>* trigger = nullptr;
    const std::atomic<float>* envMode = nullptr;
    const std::atomic<float>* smooth = nullptr;

    // Kept in double: in float a slow cycle at a high sample rate loses most of its increment
    // to rounding, and at 384 kHz a 0.01 Hz cycle stops moving.
    double phase = 0.0;
    std::array<int, maxPendingTriggers> pendingTriggers {};
    int pendingCount = 0;
    int triggerCount = 0;
    bool running = false;

    struct ControlsMemo
    {
        ControlInputs inputs;
        CycleControls controls;
        double cyclesPerBeat = 1.0;
        bool valid = false;
    };
    ControlsMemo controlsMemo;

    // What periodSeconds last worked out, and from what.
    struct PeriodMemo
    {
        float modeValue = 0.0f, rateValue = 0.0f;
        double tempo = 0.0, seconds = 0.0;
        bool valid = false;
    };
    mutable PeriodMemo periodMemo;

    DepthSmoother depthSmoother;
    GainSmoother gainSmoother;

    struct Live
    {
        std::atomic<float> phase { 0.0f };
        std::atomic<float> curveValue { 1.0f };
        std::atomic<float> gain { 1.0f };
        std::atomic<int> triggerCount { 0 };
    };
    Live live;
};
