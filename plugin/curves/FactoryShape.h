#pragma once

#include "CurveModel.h"

#include <vector>

namespace skiv
{
// One curve shape of the factory library: its name (a shape chip's tooltip) and its points.
// The library lives until the process ends, so chips and strips keep pointers into it.
struct FactoryShape
{
    const char* name = "";
    std::vector<CurvePoint> points;
};
} // namespace skiv
