/*
 * Binds a band's curve slots to their values and finds the segment for a phase. The constructor
 * points the slots at the model's own fallbacks, loadFromParameters swaps in the parameters the
 * lookup knows, and search serves locate once a phase has left its segment.
 */
#include "CurveModel.h"

#include <algorithm>
#include <cmath>

float shapeExponent (float curvature) noexcept
{
    // 2^(-3c) equals 8^-c: c = 1 gives 1/8, c = -1 gives 8.
    return std::exp2 (-3.0f * curvature);
}

CurveModel::CurveModel()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        gridX[(size_t) slot].store ((float) slot / 31.0f);
        x[(size_t) slot] = &gridX[(size_t) slot];
        y[(size_t) slot] = &zero;
        c[(size_t) slot] = &zero;
    }
}

void CurveModel::loadFromParameters (const RawParameterLookup& lookup, int band)
{
    const juce::String suffix (bandSuffix (band));
    const auto find = [&] (const juce::String& id, Handle unbound) -> Handle
    {
        auto* value = lookup ? lookup (id + suffix) : nullptr;
        return value != nullptr ? value : unbound;
    };

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto i = (size_t) slot;
        x[i] = find (pointXParameterId (slot), &gridX[i]);
        y[i] = find (pointYParameterId (slot), &zero);
        c[i] = find (pointCParameterId (slot), &zero);
    }
}

CurveModel::Found CurveModel::search (float p, int from) const noexcept
{
    // A phase moving forward usually enters the next segment, so that one is tried before the
    // scan.
    int index = from + 1;
    bool found = false;
    CurveSegment s;

    if (index <= CurveSegment::lastIndex)
    {
        s = segment (index);
        found = s.contains (p, index);
    }

    // The full scan; when nothing contains the phase it ends on the last segment, which is the
    // one to take.
    for (int i = 0; ! found && i <= CurveSegment::lastIndex; ++i)
    {
        index = i;
        s = segment (i);
        found = s.contains (p, i);
    }

    return { s, cursorAt (index) };
}
