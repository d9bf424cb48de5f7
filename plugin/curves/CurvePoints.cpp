/*
 * Evaluates a curve given as a point list and cuts a flat step into such a list. Both rely on x
 * ascending. The step builder samples the old curve through the evaluator at the cell's two edges,
 * then builds a new list from the points outside the cell and leaves its input untouched.
 */
#include "CurvePoints.h"

#include <cmath>

namespace
{
constexpr CurvePoint sparePoint { 1.0f, 1.0f, 0.0f };

CurvePoint slotOf (const std::vector<CurvePoint>& points, int slot) noexcept
{
    return slot < (int) points.size() ? points[(size_t) slot] : sparePoint;
}
} // namespace

float evaluateCurvePoints (const std::vector<CurvePoint>& points, float phase)
{
    const float p = CurveModel::clampPhase (phase);

    // The segment of the first slot at or left of the phase; the last segment also takes
    // everything right of its start, and a phase left of the first slot.
    int segment = CurveSegment::lastIndex;
    for (int i = 0; i < CurveSegment::lastIndex; ++i)
    {
        // Both ends count, so a phase on a shared x takes the earlier segment: where two points
        // form a jump, the level before it.
        if (p >= slotOf (points, i).x && p <= slotOf (points, i + 1).x)
        {
            segment = i;
            break;
        }
    }

    const auto from = slotOf (points, segment);
    const auto to = slotOf (points, segment + 1);
    const auto position = positionOnSegment (p, from.x, to.x, from.y, to.y, shapeExponent (from.c));
    return curveLevel (position.y0, position.rise, position.t, position.exponent);
}

std::vector<CurvePoint> makeSquareStep (const std::vector<CurvePoint>& points, int divisions, float x, float y)
{
    if (divisions <= 0)
        return {};

    const float cellWidth = 1.0f / (float) divisions;
    // The outer clamp matters at x 1: with 4 divisions the floor gives 4, which becomes cell 3,
    // from 0.75 to 1.
    const int cell = std::clamp ((int) std::floor (std::clamp (x, 0.0f, 1.0f) * (float) divisions), 0, divisions - 1);
    const float level = std::clamp (y, 0.0f, 1.0f);
    const float start = (float) cell * cellWidth;
    const float end = std::min ((float) (cell + 1) * cellWidth, 1.0f);
    const float after = end + 0.0001f;

    // Sampled on the edge for the level before any jump there, but just past the end for the level
    // after one.
    const float startLevel = evaluateCurvePoints (points, start);
    const float afterLevel = evaluateCurvePoints (points, std::min (after, 1.0f));

    float resumeCurvature = 0.0f;
    for (const auto& point : points)
        if (point.x <= after)
            resumeCurvature = point.c;

    std::vector<CurvePoint> result;
    result.reserve (points.size() + 4);
    for (const auto& point : points)
        if (point.x < start - 0.0001f)
            result.push_back (point);

    // A step in the first cell has nothing to run in from, so it opens directly at its level.
    if (start > 0.0001f)
        result.push_back ({ start, startLevel, 0.0f });
    result.push_back ({ start, level, 0.0f });

    if (end < 0.9999f)
    {
        result.push_back ({ end, level, 0.0f });
        result.push_back ({ end, afterLevel, resumeCurvature });
        for (const auto& point : points)
            if (point.x > after)
                result.push_back (point);
    }
    else
    {
        // The closing point must not sit on (1, 1), where it would read as the end marker.
        result.push_back ({ level >= 1.0f ? 0.999f : 1.0f, level, 0.0f });
    }

    // Counted after the cell's old points are dropped, so even a full list can take a step that
    // replaces enough of them.
    if (result.size() > (size_t) numCurvePoints)
        return {};
    return result;
}
