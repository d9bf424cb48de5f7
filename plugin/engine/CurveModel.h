#pragma once

#include "FastMath.h"
#include "SkivParameterIds.h"

#include <algorithm>
#include <array>
#include <atomic>

// One breakpoint of a band's curve: position in the cycle, level, and the curvature of the
// segment that starts here.
struct CurvePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float c = 0.0f;
};

// The stretch of curve between two neighbouring slots.
struct CurveSegment
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, curvature = 0.0f;

    // The last segment also owns every phase to its right, so the curve is defined up to 1.
    bool contains (float phase, int index) const noexcept
    {
        return phase >= x0 && (phase <= x1 || index == CurveSegment::lastIndex);
    }

    static constexpr int lastIndex = numCurvePoints - 2;
};

// t^e for t in 0..1, written without branches so that a loop of curve levels runs several
// samples at once; t^1 is exactly t, and the ends 0 and 1 stay exact for any exponent.
inline float shapeWithExponent (float t, float exponent) noexcept
{
    const float power = fastExp2 (exponent * fastLog2 (std::max (t, 1.0e-30f)));
    const float shaped = t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : power);
    return exponent == 1.0f ? t : shaped;
}

// The shape exponent of a curvature, 8^-c: c = 0 is a straight line, c > 0 rises early and
// flattens, c < 0 starts slowly and steepens late.
float shapeExponent (float curvature) noexcept;

// t^(8^-c).
inline float curveShape (float t, float curvature) noexcept { return shapeWithExponent (t, shapeExponent (curvature)); }

// Where a phase falls on its segment: the level of the segment's start, the rise to its end,
// how far along it the phase lies and the segment's shape exponent.
struct CurvePosition
{
    float y0 = 0.0f;
    float rise = 0.0f;
    float t = 0.0f;
    float exponent = 1.0f;
};

// The position of a phase on the segment x0..x1 from level y0 to y1. Without branches: the
// engine runs it on a whole run of samples at once.
inline CurvePosition positionOnSegment (float phase, float x0, float x1, float y0, float y1, float exponent) noexcept
{
    const float width = x1 - x0;
    const bool standing = width < 1.0e-6f; // a zero-width or reversed segment stands at its start
    return { y0,
             standing ? 0.0f : y1 - y0,
             standing ? 0.0f : std::clamp ((phase - x0) / width, 0.0f, 1.0f),
             standing ? 1.0f : exponent };
}

inline float curveLevel (float y0, float rise, float t, float exponent) noexcept
{
    return y0 + rise * shapeWithExponent (t, exponent);
}

// A band's breakpoint curve, read live from its 96 point parameters on every evaluation, so an
// edit or an automation move shows at the next sample. The engine evaluates it on the audio
// thread and the curve editor on the message thread; the segment hint is the only state either
// writes, and a hint from the other thread only changes which segment is tried first.
class CurveModel
{
public:
    static constexpr int numSlots = numCurvePoints;
    static constexpr int numSegments = numCurvePoints - 1;

    CurveModel();

    // Binds the slots of one band. A parameter the lookup does not know leaves its slot on an
    // even grid at level 0, so a model with nothing bound is flat 0.
    void loadFromParameters (const RawParameterLookup& lookup, int band);

    CurveSegment segment (int index) const noexcept { return cursorAt (index).read(); }

    // The segment an evaluation starts from: the one the last evaluation took, with the handles
    // of its five values.
    struct Cursor
    {
        int index = 0;
        const std::atomic<float>* x0 = nullptr;
        const std::atomic<float>* y0 = nullptr;
        const std::atomic<float>* x1 = nullptr;
        const std::atomic<float>* y1 = nullptr;
        const std::atomic<float>* c = nullptr;

        CurveSegment read() const noexcept
        {
            constexpr auto relaxed = std::memory_order_relaxed;
            return { x0->load (relaxed), y0->load (relaxed), x1->load (relaxed), y1->load (relaxed), c->load (relaxed) };
        }
    };

    static float clampPhase (float phase) noexcept { return std::clamp (phase, 0.0f, 1.0f); }

    // The level at a phase in 0..1 (phases outside are clamped).
    float evaluate (float phase) const noexcept
    {
        const float p = clampPhase (phase);
        auto at = cursor();
        const auto s = locate (p, at);
        park (at);

        const auto position = positionOnSegment (p, s.x0, s.x1, s.y0, s.y1, shapeExponent (s.curvature));
        return curveLevel (position.y0, position.rise, position.t, position.exponent);
    }

    // The search of evaluate, for a clamped phase: the segment that takes it, read now. The
    // engine runs a block of evaluations from one cursor, taken at the block's start and parked
    // at its end (the remembered segment is only a hint), so that a steady phase costs the five
    // reads of its segment and nothing else.
    Cursor cursor() const noexcept { return cursorAt (std::clamp (lastSegment.load (std::memory_order_relaxed), 0, CurveSegment::lastIndex)); }
    void park (const Cursor& at) const noexcept { lastSegment.store (at.index, std::memory_order_relaxed); }

    CurveSegment locate (float clampedPhase, Cursor& at) const noexcept
    {
        auto s = at.read();
        if (! s.contains (clampedPhase, at.index))
        {
            const auto found = search (clampedPhase, at.index);
            s = found.segment;
            at = found.cursor;
        }
        return s;
    }

    // The segment the last evaluation used.
    int lastSegmentIndex() const noexcept { return lastSegment.load (std::memory_order_relaxed); }

private:
    using Handle = const std::atomic<float>*;

    // The search beyond the segment from: the segment that takes the phase and the cursor on it.
    // The cursor goes in and out by value, so that a loop can hold it in registers.
    struct Found
    {
        CurveSegment segment;
        Cursor cursor;
    };
    Found search (float clampedPhase, int from) const noexcept;

    Cursor cursorAt (int index) const noexcept
    {
        const auto i = (size_t) index;
        return { index, x[i], y[i], x[i + 1], y[i + 1], c[i] };
    }

    std::array<Handle, numSlots> x {}, y {}, c {};
    mutable std::atomic<int> lastSegment { 0 };

    // What unbound slots read.
    std::array<std::atomic<float>, numSlots> gridX {};
    std::atomic<float> zero { 0.0f };
};
