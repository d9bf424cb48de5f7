#pragma once

#include "FactoryShape.h"

#include <vector>

namespace skiv
{
// One tab of the shape strip: its tooltip, its caption and its shapes in the order shown.
struct ShapeCategory
{
    const char* name = "";
    const char* label = "";
    std::vector<FactoryShape> shapes;
};

// The built-in shapes: four categories of eight. Built on the first call (thread-safe) and kept,
// unchanged, until the process ends, so callers may hold references and pointers into it.
//
// Every shape has 2 to 32 points, starts at x 0 with x strictly rising and ends with curvature
// 0; none holds a point at x and y of 0.9999 or more, which the curve editor reads as the end of
// a curve, so shapes that end at full level end at x 0.999.
const std::vector<ShapeCategory>& factoryShapes();
} // namespace skiv
