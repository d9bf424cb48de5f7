#pragma once

#include <bit>
#include <cstdint>

// Whether two values are the same bit for bit. The engine skips work whose inputs did not
// change; for that, 0 and -0 are different inputs (they can give different results), and a NaN
// is the same input as itself.
inline bool sameBits (float a, float b) noexcept { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); }
inline bool sameBits (double a, double b) noexcept { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b); }
