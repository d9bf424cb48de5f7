#pragma once

#include "CurveModel.h"

#include <vector>

// Plain lists of curve points, as the curve editor reads them off a band, the factory shapes
// hold them and the curve files store them: at most 32 points in slot order, x ascending.

// The level of a point list at a phase, by the engine's own rule: the list laid into the 32
// slots (points past 32 ignored, missing slots at the spare point (1, 1, 0)), the phase
// clamped to 0..1, and the segment of the first slot at or left of it shaped by t^(8^-c). An
// empty list is level 1 everywhere. Allocates nothing.
float evaluateCurvePoints (const std::vector<CurvePoint>& points, float phase);

// The curve with a flat step at level y over the grid cell (of divisions cells) that holds x:
// the curve runs into the cell's start, jumps to the level, holds it to the cell's end and
// jumps back to where the curve was, resuming with the curvature of the segment it cut. Empty
// when divisions is not positive or the result would need more than 32 points.
std::vector<CurvePoint> makeSquareStep (const std::vector<CurvePoint>& points, int divisions, float x, float y);
