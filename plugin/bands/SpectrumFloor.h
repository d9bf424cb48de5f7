#pragma once

#include <cmath>

// Whether a windowed frame's spectrum lies wholly under a display's floor, without the
// transform: no bin's magnitude exceeds the sum of the windowed samples' magnitudes. Where that
// sum stays under the floor (silence, or what is left of a filter's tail), every bin shows 0,
// and the transform, most of a spectrum's work while silence plays, would only confirm it. The
// margin covers the transform's rounding.
inline bool spectrumUnderFloor (const float* windowed, int numSamples, float floorMagnitude) noexcept
{
    float bound = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        bound += std::abs (windowed[i]);
    return bound < 0.99f * floorMagnitude;
}
