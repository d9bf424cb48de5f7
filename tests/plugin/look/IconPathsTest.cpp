/*
 * Checks the icon paths by their geometry, without painting them. For each kind a table gives the
 * bounds of the outline and the number of sub-paths, open and closed. Two helpers walk the path to
 * measure these: one follows its elements, the other its flattened segments.
 */
#include "IconPaths.h"

#include <gtest/gtest.h>

namespace
{
struct SubPaths
{
    int count = 0;
    int closed = 0; // closed with "z", or ending where they started (to the data's 3 decimals)
};

// Counts sub-paths and those that end where they began. finish() judges the current one and runs
// when the next starts, on a close element and after the last element; the open flag keeps it from
// counting one twice.
SubPaths subPathsOf (const juce::Path& path)
{
    SubPaths result;
    juce::Point<float> start, last;
    bool open = false;
    auto finish = [&] {
        if (open && last.getDistanceFrom (start) < 0.01f)
            ++result.closed;
        open = false;
    };
    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                // Must run before start is overwritten, since an open sub-path has no end marker
                // of its own.
                finish();
                ++result.count;
                start = last = { i.x1, i.y1 };
                open = true;
                break;
            case juce::Path::Iterator::lineTo: last = { i.x1, i.y1 }; break;
            // A curve ends at its last pair of coordinates; the pairs before it are control
            // points.
            case juce::Path::Iterator::quadraticTo: last = { i.x2, i.y2 }; break;
            case juce::Path::Iterator::cubicTo: last = { i.x3, i.y3 }; break;
            case juce::Path::Iterator::closePath:
                // Closing draws a line back to the start, so the distance is 0 and finish() counts
                // the sub-path as closed.
                last = start;
                finish();
                break;
        }
    }
    finish();
    return result;
}

// The bounds of the outline a stroke follows (curves flattened, control points left out).
juce::Rectangle<float> outlineBounds (const juce::Path& path)
{
    juce::Array<juce::Point<float>> points;
    for (juce::PathFlatteningIterator i (path, {}, 0.001f); i.next();)
        points.addArray ({ juce::Point<float> (i.x1, i.y1), juce::Point<float> (i.x2, i.y2) });
    return juce::Rectangle<float>::findAreaContainingPoints (points.getRawDataPointer(), points.size());
}
} // namespace

TEST (IconPaths, BoundsOfEveryKind)
{
    struct Row { int kind; float left, top, right, bottom; int subPaths, closed; };
    const Row rows[] = {
        { skiv::undoIcon, 4, 4, 20, 20, 2, 0 },
        { skiv::redoIcon, 4, 4, 20, 20, 2, 0 },
        { skiv::settingsIcon, 3.04f, 2.0f, 20.96f, 22.0f, 2, 2 }, // cog and hub
        { skiv::chevronLeftIcon, 9, 6, 15, 18, 1, 0 },
        { skiv::chevronRightIcon, 9, 6, 15, 18, 1, 0 },
        { skiv::saveIcon, 3, 3, 21, 21, 3, 1 },                 // the disk's outline is closed
        { skiv::headphonesIcon, 3, 3, 21, 21, 1, 0 },
    };
    for (const auto& row : rows)
    {
        const auto path = skiv::makeIconPath (row.kind);
        const auto bounds = outlineBounds (path);
        EXPECT_NEAR (bounds.getX(), row.left, 0.05f) << row.kind;
        EXPECT_NEAR (bounds.getY(), row.top, 0.05f) << row.kind;
        EXPECT_NEAR (bounds.getRight(), row.right, 0.05f) << row.kind;
        EXPECT_NEAR (bounds.getBottom(), row.bottom, 0.05f) << row.kind;
        // Control points included, every icon stays inside its 24 x 24 box.
        EXPECT_TRUE (juce::Rectangle<float> (0, 0, 24, 24).contains (path.getBounds())) << row.kind;

        const auto subPaths = subPathsOf (path);
        EXPECT_EQ (subPaths.count, row.subPaths) << row.kind;
        EXPECT_EQ (subPaths.closed, row.closed) << row.kind;
    }

    // Kinds outside the table, such as 7, one past the last, give an empty path.
    for (const int kind : { 7, -1, 100 })
        EXPECT_TRUE (skiv::makeIconPath (kind).isEmpty()) << kind;
}
