#include "FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FastMath, Exp2StaysWithinFloatPrecision)
{
    double worst = 0.0;
    for (float x = -126.0f; x <= 127.0f; x += 0.001953125f * 3.0f)
        worst = std::max (worst, std::abs (fastExp2 (x) / std::exp2 ((double) x) - 1.0));
    EXPECT_LT (worst, 3.0e-7);

    // Exact where the gain law needs it: no depth or full level must give exactly unity.
    EXPECT_EQ (fastExp2 (0.0f), 1.0f);
    EXPECT_EQ (fastExp2 (-0.0f), 1.0f);
    for (int n = -126; n <= 127; n += 7)
        EXPECT_EQ (fastExp2 ((float) n), std::exp2 ((float) n)) << n;

    // Held at the ends of the normal range.
    EXPECT_EQ (fastExp2 (-1000.0f), std::exp2 (-126.0f));
    EXPECT_TRUE (std::isfinite (fastExp2 (1000.0f)));
}

TEST (FastMath, Log2StaysWithinFloatPrecision)
{
    double worst = 0.0;
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0173f)
        worst = std::max (worst, std::abs (fastLog2 (x) - std::log2 ((double) x)));
    EXPECT_LT (worst, 4.0e-6); // absolute, on values up to 100

    double worstNearOne = 0.0;
    for (float x = 0.5f; x < 2.0f; x += 0.0001f)
        worstNearOne = std::max (worstNearOne, std::abs (fastLog2 (x) - std::log2 ((double) x)));
    EXPECT_LT (worstNearOne, 2.0e-7);

    EXPECT_EQ (fastLog2 (1.0f), 0.0f);
    for (int n = -100; n <= 100; n += 9)
        EXPECT_EQ (fastLog2 (std::exp2 ((float) n)), (float) n) << n;
}
