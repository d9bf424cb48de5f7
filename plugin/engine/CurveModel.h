#pragma once

#include "SkivParameterIds.h"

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

// t^(8^-c): c = 0 is a straight line, c > 0 rises early and flattens, c < 0 starts slowly.
float curveShape (float t, float curvature) noexcept;

// A band's breakpoint curve, read live from its 96 point parameters on every evaluation, so an
// edit or an automation move shows at the next sample. The engine evaluates it on the audio
// thread and the curve editor on the message thread; the segment hint is the only state either
// writes, and a hint from the other thread only changes which segment is tried first.
class CurveModel
{
public:
    static constexpr int numSlots = numCurvePoints;
    static constexpr int numSegments = numCurvePoints - 1;

    // Binds the slots of one band; a parameter the lookup does not know leaves its slot unbound.
    void loadFromParameters (const RawParameterLookup& lookup, int band);

    CurveSegment segment (int index) const noexcept;

    // The level at a phase in 0..1 (phases outside are clamped).
    float evaluate (float phase) const noexcept;

    // The segment the last evaluation used.
    int lastSegmentIndex() const noexcept { return lastSegment.load (std::memory_order_relaxed); }

private:
    using Handle = const std::atomic<float>*;

    std::array<Handle, numSlots> x {}, y {}, c {};
    mutable std::atomic<int> lastSegment { 0 };
};
