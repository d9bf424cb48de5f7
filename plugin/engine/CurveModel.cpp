#include "CurveModel.h"

#include <algorithm>
#include <cmath>

float curveShape (float t, float curvature) noexcept
{
    if (curvature == 0.0f || t <= 0.0f || t >= 1.0f)
        return t;

    // 8^-c as 2^(-3c), and t^e as 2^(e log2 t): two cheap calls instead of two powf.
    const float exponent = std::exp2 (-3.0f * curvature);
    return std::exp2 (exponent * std::log2 (t));
}

void CurveModel::loadFromParameters (const RawParameterLookup& lookup, int band)
{
    const juce::String suffix (bandSuffix (band));
    for (int slot = 0; slot < numSlots; ++slot)
    {
        x[(size_t) slot] = lookup ? lookup (pointXParameterId (slot) + suffix) : nullptr;
        y[(size_t) slot] = lookup ? lookup (pointYParameterId (slot) + suffix) : nullptr;
        c[(size_t) slot] = lookup ? lookup (pointCParameterId (slot) + suffix) : nullptr;
    }
}

CurveSegment CurveModel::segment (int index) const noexcept
{
    // An unbound slot sits on an even grid at level 0, so a model with nothing bound is flat 0.
    const auto read = [] (Handle h, float fallback) { return h != nullptr ? h->load (std::memory_order_relaxed) : fallback; };
    const auto i = (size_t) index;

    return { read (x[i], (float) index / 31.0f),
             read (y[i], 0.0f),
             read (x[i + 1], (float) (index + 1) / 31.0f),
             read (y[i + 1], 0.0f),
             read (c[i], 0.0f) };
}

float CurveModel::evaluate (float phase) const noexcept
{
    const float p = std::clamp (phase, 0.0f, 1.0f);
    const int hint = std::clamp (lastSegment.load (std::memory_order_relaxed), 0, CurveSegment::lastIndex);

    int index = hint;
    auto s = segment (index);

    if (! s.contains (p, index))
    {
        bool found = false;
        if (hint + 1 <= CurveSegment::lastIndex)
        {
            index = hint + 1;
            s = segment (index);
            found = s.contains (p, index);
        }

        // The full scan; when nothing contains the phase it ends on the last segment, which
        // is the one to take.
        for (int i = 0; ! found && i <= CurveSegment::lastIndex; ++i)
        {
            index = i;
            s = segment (i);
            found = s.contains (p, i);
        }
    }

    lastSegment.store (index, std::memory_order_relaxed);

    const float width = s.x1 - s.x0;
    if (width < 1.0e-6f)
        return s.y0;

    const float t = std::clamp ((p - s.x0) / width, 0.0f, 1.0f);
    return s.y0 + (s.y1 - s.y0) * curveShape (t, s.curvature);
}
