// The factory shape library: its make-up, the rules every shape keeps, and every shape written
// into a real curve editor over a real processor and read back. Writes
// build/screenshots/factory-shapes.png, all 32 shapes as the curve editor draws them.
#include "BandsTestRig.h"
#include "CurveEditor.h"
#include "FactoryShapes.h"

#include <set>

namespace
{
// Checks the factory library as plain data first, then by sending each shape through a curve
// editor into the processor's parameters and back. Written shapes are compared with readsBackAs(),
// which allows for the curvature's rounding. samePoints() is exact and serves the last test, where
// nothing is written and a new band's own curve is compared with Duck. The round trip also draws
// each shape onto the contact sheet.
bool samePoints (const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const CurvePoint& p, const CurvePoint& q) { return p.x == q.x && p.y == q.y && p.c == q.c; });
}

// Positions and levels come back bit for bit. A curvature goes through its parameter's
// normalisation to 0..1 and back, which can move it by one float step (-0.4 reads -0.39999998).
bool readsBackAs (const std::vector<CurvePoint>& read, const std::vector<CurvePoint>& written)
{
    // Given both ends of both ranges, std::equal also fails when the lengths differ, so a lost or
    // added point shows. The step from -0.4 to -0.39999998 is about 3e-8, well inside the 1e-7
    // allowed.
    return std::equal (read.begin(), read.end(), written.begin(), written.end(), [] (const CurvePoint& r, const CurvePoint& w) {
        return r.x == w.x && r.y == w.y && std::abs (r.c - w.c) <= 1.0e-7f;
    });
}
} // namespace

TEST (FactoryShapes, FourCategoriesOfEightShapes)
{
    const auto& library = skiv::factoryShapes();
    EXPECT_EQ (&library, &skiv::factoryShapes()) << "one library for the process";

    struct Expected { const char* name; const char* label; std::vector<std::string> shapes; size_t points; };
    const Expected expected[] = {
        { "Basics", "BASIC", { "Duck", "Fade", "Saw", "Tri", "Sine", "Gate", "Gate 4", "Flat" }, 35 },
        { "Trance Gates", "GATES", { "Gate 2", "Gate 8", "Offbeat", "Triplet", "Broken", "Gate 6", "Shuffle", "Stabs" }, 136 },
        { "Ducking", "DUCK", { "Soft Duck", "Hard Duck", "Long Duck", "Pump", "Double Dip", "Tight Duck", "Swoop", "Triple Dip" }, 41 },
        { "Creative", "CREATIVE", { "Wobble", "Stairs", "Swell", "Heartbeat", "Fade Stutter", "Tremolo", "Bounce", "Glitch" }, 73 },
    };
    // Stops the test here on a wrong count, because the loop below indexes expected[], which has
    // four entries.
    ASSERT_EQ (library.size(), 4u);

    size_t total = 0;
    for (size_t i = 0; i < library.size(); ++i)
    {
        const auto& category = library[i];
        EXPECT_STREQ (category.name, expected[i].name);
        EXPECT_STREQ (category.label, expected[i].label);
        std::vector<std::string> names;
        size_t points = 0;
        for (const auto& shape : category.shapes)
        {
            names.emplace_back (shape.name);
            points += shape.points.size();
        }
        // Compares the names in order, so moving a shape within its category fails as well.
        EXPECT_EQ (names, expected[i].shapes) << category.name;
        EXPECT_EQ (points, expected[i].points) << category.name;
        total += points;
    }
    EXPECT_EQ (total, 285u);
}

TEST (FactoryShapes, EveryShapeKeepsTheRulesOfACurve)
{
    // Declared outside both loops, so a name must be unique across the categories, not just within
    // one.
    std::set<std::string> names;
    std::vector<std::string> full;
    for (const auto& category : skiv::factoryShapes())
    {
        for (const auto& shape : category.shapes)
        {
            const auto& points = shape.points;
            EXPECT_TRUE (names.insert (shape.name).second) << "a second " << shape.name;
            // Has to stop the test: front() and back() below are undefined on an empty list.
            ASSERT_GE (points.size(), 2u) << shape.name;
            EXPECT_LE (points.size(), 32u) << shape.name;
            if (points.size() == 32)
                full.emplace_back (shape.name);

            EXPECT_EQ (points.front().x, 0.0f) << shape.name;
            EXPECT_EQ (points.back().c, 0.0f) << shape.name;
            for (size_t i = 0; i < points.size(); ++i)
            {
                const auto& p = points[i];
                EXPECT_TRUE (p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1 && p.c >= -1 && p.c <= 1) << shape.name << " " << i;
                // Unused slots hold x 1 and y 1, so a real point there would end the curve early.
                // One coordinate at 1 is fine: (1, 0.5) and (0.5, 1) both pass.
                EXPECT_FALSE (p.x >= 0.9999f && p.y >= 0.9999f) << shape.name << " point " << i << " reads as the end";
                if (i > 0)
                {
                    // Strictly greater: two points may not share an x, so even a gate's steep edge
                    // needs a small step in x.
                    EXPECT_GT (p.x, points[i - 1].x) << shape.name << " point " << i;
                }
            }
        }
    }
    EXPECT_EQ (names.size(), 32u);
    // Just one shape uses the full 32 points. A second one, or a shorter Gate 8, fails here.
    EXPECT_EQ (full, std::vector<std::string> { "Gate 8" });
}

TEST (FactoryShapes, EachShapeReadsBackUnchangedFromTheCurveEditor)
{
    skiv::test::ShownComponent<CurveEditor> rig (984, 227);
    auto& editor = rig.content;

    // Room for a category's eight pictures in a row: each is 240 px wide, which leaves 22 px
    // apiece for spacing.
    pemo::test::ContactSheet sheet (8 * 262, skiv::palette::background, skiv::palette::text);
    for (const auto& category : skiv::factoryShapes())
    {
        sheet.heading (juce::String (category.name) + " (" + category.label + ")");
        for (const auto& shape : category.shapes)
        {
            // The mid band last, so the sheet shows its colour.
            for (int band : { Band::Low, Band::High, Band::Mid })
            {
                // Binding comes before setPoints(), so that the points land in this band's
                // parameters.
                editor.bindToBand (band);
                editor.setPoints (shape.points);
                EXPECT_TRUE (readsBackAs (editor.getPoints(), shape.points)) << shape.name << " on band " << band;
                EXPECT_EQ (editor.pointCount(), (int) shape.points.size()) << shape.name;

                // Every slot past the shape holds the empty-slot value.
                const auto suffix = band == Band::Low ? "_low" : band == Band::High ? "_high" : "_mid";
                // Matters when a shorter shape follows a longer one on the same band: Offbeat is
                // written over the 32 points of Gate 8, and any slot not emptied would keep a
                // point of the old shape.
                for (int slot = (int) shape.points.size(); slot < numCurvePoints; ++slot)
                {
                    const auto empty = skiv::test::valueOf (rig.processor, pointXParameterId (slot) + suffix) == 1.0f
                                    && skiv::test::valueOf (rig.processor, pointYParameterId (slot) + suffix) == 1.0f
                                    && skiv::test::valueOf (rig.processor, pointCParameterId (slot) + suffix) == 0.0f;
                    EXPECT_TRUE (empty) << shape.name << " slot " << slot << " on band " << band;
                }
            }

            // The editor keeps this small size for the shapes that follow, so all but the first
            // are written and read back at 240 by 120.
            editor.setBounds (0, 0, 240, 120);
            // Puts the playhead at the start, at the curve's own level there, so that the pictures
            // differ by shape alone.
            editor.setPlayhead (0.0f, evaluateCurvePoints (shape.points, 0.0f));
            sheet.add (pemo::test::paintComponent (editor), shape.name);
        }
    }
    // Asked once at the end, so it covers the writes of all 32 shapes on three bands.
    const auto problems = rig.gestures.problems();
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
    pemo::test::saveScreenshot (sheet.render(), "factory-shapes");
}

TEST (FactoryShapes, DuckIsTheCurveANewBandStartsWith)
{
    PemoSkivProcessor processor;
    // Declared after the processor it refers to, and so destroyed before it.
    CurveEditor editor (processor);
    const auto& duck = skiv::factoryShapes().front().shapes.front();
    ASSERT_STREQ (duck.name, "Duck");
    for (int band : { Band::Low, Band::Mid, Band::High })
    {
        editor.bindToBand (band);
        // An exact comparison works here because no setPoints() came before: these are the values
        // the band starts with.
        EXPECT_TRUE (samePoints (editor.getPoints(), duck.points)) << band;
    }
}
