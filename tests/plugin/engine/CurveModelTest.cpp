/*
 * Checks how a band's curve turns a phase into a level, from the slot parameters to the segment
 * that is picked and the shape within it. The model is bound to its parameters once, and later
 * edits reach it through that binding with no reload. Evaluation also remembers the segment it
 * used last, so a result can depend on the call before it.
 */
#include "CurveModel.h"
#include "EngineParameters.h"

#include <gtest/gtest.h>

using pemo::test::EngineParameters;

namespace
{
struct CurveRig
{
    // Declared before the model, which keeps reading these values, so that it is destroyed after
    // it.
    EngineParameters parameters;
    CurveModel model;

    CurveRig() { model.loadFromParameters (parameters.lookup(), Band::Mid); }
};
} // namespace

TEST (CurveModel, DefaultCurve)
{
    CurveRig rig;
    struct Row { float phase, level, tolerance; };
    const Row rows[] = {
        { 0.0f, 0.99048293f, 0.0f },
        { 0.02f, 0.0f, 0.0f },
        { 0.27f, 0.0032f, 0.0001f },
        { 0.53226489f, 1.0f, 0.0f },
        { 1.0f, 1.0f, 0.0f },
        { -0.5f, 0.99048293f, 0.0f }, // clamped to 0
        { 1.5f, 1.0f, 0.0f },         // clamped to 1
    };
    for (const auto& row : rows)
        EXPECT_NEAR (rig.model.evaluate (row.phase), row.level, row.tolerance) << "phase " << row.phase;

    // t on the curved segment is about 0.488 and the level is its eighth power.
    const float t = (0.27f - 0.02f) / (0.53226489f - 0.02f);
    EXPECT_NEAR (rig.model.evaluate (0.27f), std::pow (t, 8.0f), 1.0e-6f);
}

TEST (CurveModel, RepeatedPhaseKeepsItsSegment)
{
    CurveRig rig;
    const float first = rig.model.evaluate (0.3f);
    const int segment = rig.model.lastSegmentIndex();
    // Phase 0.3 lies between slot 1 at 0.02 and slot 2 at about 0.532, and a segment has the
    // number of its first slot.
    EXPECT_EQ (segment, 1);
    EXPECT_EQ (rig.model.evaluate (0.3f), first);
    EXPECT_EQ (rig.model.lastSegmentIndex(), segment);
}

// Segments include both their ends, so at 0.5 several of them match and the one used last wins.
// Coming from 0.25 that is segment 0, which ends at level 0; coming from 0.75 it is segment 2,
// which starts at level 1.
TEST (CurveModel, VerticalStepDependsOnTheHint)
{
    CurveRig rig;
    rig.parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f } });

    EXPECT_EQ (rig.model.evaluate (0.4f), 0.0f);
    EXPECT_EQ (rig.model.evaluate (0.6f), 1.0f);

    rig.model.evaluate (0.25f);
    ASSERT_EQ (rig.model.lastSegmentIndex(), 0);
    EXPECT_EQ (rig.model.evaluate (0.5f), 0.0f);

    rig.model.evaluate (0.75f);
    ASSERT_EQ (rig.model.lastSegmentIndex(), 2);
    EXPECT_EQ (rig.model.evaluate (0.5f), 1.0f);
}

TEST (CurveModel, PhaseBeforeTheFirstSlot)
{
    CurveRig rig;
    rig.parameters.setCurve (Band::Mid, { { 0.2f, 0.5f, 0.0f }, { 0.6f, 0.3f, 0.0f } });

    // No segment holds 0.1: the last one is taken with t clamped to 0, the y of slot 30.
    EXPECT_EQ (rig.model.evaluate (0.1f), 1.0f);
    // Halfway from 0.2 to 0.6, so halfway from level 0.5 to 0.3.
    EXPECT_NEAR (rig.model.evaluate (0.4f), 0.4f, 1.0e-6f);
}

TEST (CurveModel, CurvatureShapesTheSegment)
{
    CurveRig rig;
    // Full curvature either way is an eighth root or an eighth power: 0.5^(1/8) = 0.917 and 0.5^8
    // = 0.0039. Zero is a straight line.
    for (const auto& [curvature, level] : { std::pair { 1.0f, 0.917004f }, { -1.0f, 0.00390625f }, { 0.0f, 0.5f } })
    {
        rig.parameters.setCurve (Band::Mid, { { 0.0f, 0.0f, curvature }, { 1.0f, 1.0f, 0.0f } });
        EXPECT_NEAR (rig.model.evaluate (0.5f), level, 1.0e-5f) << "curvature " << curvature;
    }

    // The ends stay fixed under curvature, so neighbouring segments still meet.
    EXPECT_EQ (curveShape (0.0f, 0.7f), 0.0f);
    EXPECT_EQ (curveShape (1.0f, -0.7f), 1.0f);
}

TEST (CurveModel, ReversedSlotsAndMissingParameters)
{
    CurveRig rig;
    // Slots 0..29 rise to x 0.29, then slot 30 (0.9, 0.4) and slot 31 (0.5, 0.8) run backwards.
    for (int slot = 0; slot < 30; ++slot)
    {
        rig.parameters.set (pointXParameterId (slot) + "_mid", (float) slot / 100.0f);
        rig.parameters.set (pointYParameterId (slot) + "_mid", 0.2f);
    }
    rig.parameters.set ("skiv_point_x_30_mid", 0.9f);
    rig.parameters.set ("skiv_point_y_30_mid", 0.4f);
    rig.parameters.set ("skiv_point_x_31_mid", 0.5f);
    rig.parameters.set ("skiv_point_y_31_mid", 0.8f);

    // The reversed last segment still owns everything from its start and gives its first level.
    EXPECT_EQ (rig.model.evaluate (0.95f), 0.4f);
    EXPECT_EQ (rig.model.lastSegmentIndex(), 30);
    // Segment 29 runs from (0.29, 0.2) to (0.9, 0.4) and takes this phase, although slot 31 stands
    // at 0.5 as well: 0.2 + 0.2 x 0.21 / 0.61 = 0.269.
    EXPECT_NEAR (rig.model.evaluate (0.5f), 0.2f + 0.2f * (0.5f - 0.29f) / (0.9f - 0.29f), 1.0e-6f);

    CurveModel unbound;
    unbound.loadFromParameters ([] (const juce::String&) -> std::atomic<float>* { return nullptr; }, Band::Low);
    for (float phase : { 0.0f, 0.3f, 1.0f })
        EXPECT_EQ (unbound.evaluate (phase), 0.0f);
    // Without parameters the 32 slots lie evenly from 0 to 1 at level 0, so slot 3 stands at 3/31.
    EXPECT_NEAR (unbound.segment (3).x0, 3.0f / 31.0f, 1.0e-7f);
}

TEST (CurveModel, EditsShowAtTheNextEvaluation)
{
    CurveRig rig;
    EXPECT_EQ (rig.model.evaluate (0.02f), 0.0f);
    // Slot 1 stands at phase 0.02, so the new level comes out there unchanged.
    rig.parameters.set ("skiv_point_y_1_mid", 0.75f);
    EXPECT_EQ (rig.model.evaluate (0.02f), 0.75f);

    // Each band reads its own slots.
    CurveModel low;
    low.loadFromParameters (rig.parameters.lookup(), Band::Low);
    EXPECT_EQ (low.evaluate (0.02f), 0.0f);
}
