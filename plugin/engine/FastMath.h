#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

// Polynomial stand-ins for exp2 and log2 in float, written without branches or conversions so
// that a loop of them runs several samples at once. The gain law and the curve shape need them
// for every band and sample, where the library calls cost as much as all the rest of a band.
// exp2 is within 2e-7 of the exact value relative to it and log2 within 1e-7 absolute; both
// are exact where the curve and the gain must be: exp2 (0) is 1 and log2 (1) is 0.

// 2^x for x in -126 .. 127 (held there outside).
inline float fastExp2 (float x) noexcept
{
    x = std::min (std::max (x, -126.0f), 127.0f);

    // Adding 1.5 * 2^23 rounds x to the nearest integer n, which lands in the low mantissa bits.
    constexpr float roundingShift = 12582912.0f;
    const float shifted = x + roundingShift;
    const float f = x - (shifted - roundingShift); // -0.5 .. 0.5
    const std::int32_t n = std::bit_cast<std::int32_t> (shifted) - std::bit_cast<std::int32_t> (roundingShift);

    const float q = (((0.0013218673f * f + 0.0096716979f) * f + 0.055508930f) * f + 0.24022238f) * f + 0.69314686f;
    const float mantissa = 1.0f + f * q; // 2^f
    return std::bit_cast<float> (std::bit_cast<std::int32_t> (mantissa) + n * (1 << 23));
}

// log2 of a positive, normal float.
inline float fastLog2 (float x) noexcept
{
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)), so that the polynomial runs on a small range
    // around 1.
    constexpr std::int32_t sqrtHalfBits = 0x3f3504f3;
    auto bits = std::bit_cast<std::int32_t> (x);
    const std::int32_t e = (bits - sqrtHalfBits) >> 23;
    bits -= e * (1 << 23);
    const float z = std::bit_cast<float> (bits) - 1.0f;

    const float p = ((((((-0.14620356f * z + 0.23420986f) * z - 0.24882180f) * z + 0.28707561f) * z
                      - 0.36024199f) * z + 0.48092404f) * z - 0.72135276f) * z + 1.4426950f;
    return (float) e + z * p;
}
