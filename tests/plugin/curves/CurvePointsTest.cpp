// Point lists evaluated by the engine's rule, and the square step.
#include "CurvePoints.h"
#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<CurvePoint> defaultCurve { { 0.0f, 0.99048293f, 0.0f }, { 0.02f, 0.0f, -1.0f }, { 0.53226489f, 1.0f, 0.0f } };

void expectPoints (const std::vector<CurvePoint>& actual, const std::vector<CurvePoint>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ (actual[i].x, expected[i].x) << "point " << i;
        EXPECT_FLOAT_EQ (actual[i].y, expected[i].y) << "point " << i;
        EXPECT_FLOAT_EQ (actual[i].c, expected[i].c) << "point " << i;
    }
}
} // namespace

TEST (CurvePoints, EvaluatesPlainLists)
{
    for (float phase : { 0.0f, 0.3f, 1.0f })
        EXPECT_FLOAT_EQ (evaluateCurvePoints ({}, phase), 1.0f) << "an empty list is the end marker's level";

    const std::vector<CurvePoint> ramp { { 0, 0, 0 }, { 1, 1, 0 } };
    for (float phase : { 0.0f, 0.25f, 0.5f, 0.9f, 1.0f })
        EXPECT_NEAR (evaluateCurvePoints (ramp, phase), phase, 1.0e-6f);
    EXPECT_FLOAT_EQ (evaluateCurvePoints (ramp, -0.5f), 0.0f);
    EXPECT_FLOAT_EQ (evaluateCurvePoints (ramp, 1.5f), 1.0f);

    EXPECT_NEAR (evaluateCurvePoints ({ { 0, 0, 1 }, { 1, 1, 0 } }, 0.5f), std::pow (0.5f, 0.125f), 1.0e-3f);
    EXPECT_NEAR (evaluateCurvePoints ({ { 0, 0, -1 }, { 1, 1, 0 } }, 0.5f), std::pow (0.5f, 8.0f), 1.0e-3f);

    // After the last point the curve runs to (1, 1) with that point's curvature.
    EXPECT_NEAR (evaluateCurvePoints ({ { 0, 0, 0 }, { 0.5f, 0.0f, 0.0f } }, 0.75f), 0.5f, 1.0e-6f);

    // A first point right of 0: the phases left of it belong to the last segment.
    EXPECT_FLOAT_EQ (evaluateCurvePoints ({ { 0.5f, 0.2f, 0 } }, 0.1f), 1.0f);

    // Only the first 32 points count.
    std::vector<CurvePoint> many;
    for (int i = 0; i < 40; ++i)
        many.push_back ({ (float) i / 40.0f, i < 32 ? 0.0f : 1.0f, 0.0f });
    EXPECT_NEAR (evaluateCurvePoints (many, 0.7f), 0.0f, 1.0e-6f);
    // Thirty-two points leave no slot for the end marker: the curve holds the last level.
    EXPECT_NEAR (evaluateCurvePoints (many, 0.8875f), 0.0f, 1.0e-6f);
}

TEST (CurvePoints, SameLevelsAsTheEngine)
{
    // The shape chips draw with the plain list; the engine plays the parameters.
    PemoSkivProcessor processor;
    const std::vector<CurvePoint> points { { 0, 0.3f, 0.7f }, { 0.2f, 1.0f, -0.4f }, { 0.21f, 0.1f, 0 },
                                           { 0.6f, 0.6f, 1.0f }, { 0.6f, 0.2f, -1.0f }, { 0.95f, 0.8f, 0.3f } };
    auto& tree = processor.getParameterTree();
    for (int slot = 0; slot < numCurvePoints; ++slot)
    {
        const auto point = slot < (int) points.size() ? points[(size_t) slot] : CurvePoint { 1, 1, 0 };
        for (const auto& [id, value] : { std::pair { pointXParameterId (slot), point.x }, std::pair { pointYParameterId (slot), point.y },
                                         std::pair { pointCParameterId (slot), point.c } })
        {
            auto* p = tree.getParameter (id + "_mid");
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    }
    const auto& model = processor.getEngine().curveModel (Band::Mid);
    for (int i = 0; i <= 200; ++i)
    {
        const float phase = (float) i / 200.0f;
        EXPECT_NEAR (evaluateCurvePoints (points, phase), model.evaluate (phase), 1.0e-5f) << phase;
    }
}

TEST (CurvePoints, SquareStepOnTheDefaultCurve)
{
    const float l1 = evaluateCurvePoints (defaultCurve, 0.25f);
    const float l2 = evaluateCurvePoints (defaultCurve, 0.5001f);
    expectPoints (makeSquareStep (defaultCurve, 4, 0.3f, 0.8f),
                  { { 0, 0.99048293f, 0 }, { 0.02f, 0, -1 }, { 0.25f, l1, 0 }, { 0.25f, 0.8f, 0 }, { 0.5f, 0.8f, 0 },
                    { 0.5f, l2, -1 }, { 0.53226489f, 1, 0 } });
}

TEST (CurvePoints, SquareStepCases)
{
    // The last cell closes at 1, or just short of it when the level is 1 (never the end marker).
    expectPoints (makeSquareStep (defaultCurve, 4, 0.9f, 1.0f),
                  { { 0, 0.99048293f, 0 }, { 0.02f, 0, -1 }, { 0.53226489f, 1, 0 }, { 0.75f, 1, 0 }, { 0.75f, 1, 0 }, { 0.999f, 1, 0 } });
    expectPoints (makeSquareStep (defaultCurve, 4, 0.9f, 0.4f),
                  { { 0, 0.99048293f, 0 }, { 0.02f, 0, -1 }, { 0.53226489f, 1, 0 }, { 0.75f, 1, 0 }, { 0.75f, 0.4f, 0 }, { 1, 0.4f, 0 } });

    // The first cell starts at 0 without a lead-in point; values outside 0..1 are clamped.
    const auto first = makeSquareStep (defaultCurve, 2, -3.0f, 7.0f);
    ASSERT_FALSE (first.empty());
    EXPECT_FLOAT_EQ (first[0].x, 0.0f);
    EXPECT_FLOAT_EQ (first[0].y, 1.0f);
    EXPECT_FLOAT_EQ (first[1].x, 0.5f);

    EXPECT_TRUE (makeSquareStep (defaultCurve, 0, 0.5f, 0.5f).empty());
    EXPECT_TRUE (makeSquareStep (defaultCurve, -4, 0.5f, 0.5f).empty());

    // A step that needs more than 32 points is refused.
    std::vector<CurvePoint> full;
    for (int i = 0; i < 31; ++i)
        full.push_back ({ (float) i / 32.0f, 0.5f, 0.0f });
    EXPECT_TRUE (makeSquareStep (full, 32, 0.3f, 0.9f).empty());
}
