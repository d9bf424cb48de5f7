// The shape strip under a curve editor of a real processor, in a window that treats clicks as
// the editor does: its tabs, chips, colours and layout, and shapes put on the band as one named
// undo step with every gesture paired. Writes build/screenshots/shape-strip.png.
#include "ShapeStripTestRig.h"

namespace p = skiv::palette;
using namespace skiv::test;

namespace
{
// The rule for the selected tab's text, written out on its own.
float luminance (juce::Colour c)
{
    // Turns an 8-bit sRGB channel into linear light from 0 to 1. Values up to 10 take the straight
    // part (10 / 255 is 0.0392), 11 and above the power curve: 0x12, which is 18, gives about
    // 0.006.
    auto channel = [] (juce::uint8 v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white has luminance 1 and black 0.
    return (float) (0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue()));
}

float contrast (juce::Colour a, juce::Colour b)
{
    // The lighter colour always goes on top, so the order of the arguments doesn't matter and the
    // result is never below 1. The 0.05 keeps black from dividing by zero: white on black is 1.05
    // / 0.05, or 21.
    const float la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour expectedTabText (juce::Colour band)
{
    // The softer pair is tried first, and the better of the two is taken, with a tie going to the
    // light one. On the pink 0xFFFF2D78 near-black reaches about 5.2 and near-white about 3.3, so
    // near-black stays.
    const juce::Colour nearWhite (0xFFF5F5F7u), nearBlack (0xFF121216u);
    auto text = contrast (nearWhite, band) >= contrast (nearBlack, band) ? nearWhite : nearBlack;
    // Below 4.5 the choice is made afresh between pure white and pure black. On grey 0xFF777777
    // near-black wins with only about 4.2; black then reaches 4.7 against 4.5 for white, so the
    // text is black.
    if (contrast (text, band) < 4.5f)
        text = contrast (juce::Colours::white, band) >= contrast (juce::Colours::black, band) ? juce::Colours::white
                                                                                              : juce::Colours::black;
    return text;
}

} // namespace

TEST_F (ShapeStripTest, TabsAndChipsComeFromTheLibrary)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    const auto& library = skiv::factoryShapes();

    const char* captions[] = { "BASIC", "GATES", "DUCK", "CREATIVE" };
    const char* tooltips[] = { "Basics", "Trance Gates", "Ducking", "Creative" };
    // The count is asserted, not just expected, because the loop reads through the pointer of each
    // tab and a missing one would be null.
    ASSERT_EQ (strip.getCategoryTabs().size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* tab = strip.getCategoryTabs()[i];
        EXPECT_EQ (tab->getButtonText(), captions[i]);
        EXPECT_EQ (tab->getName(), captions[i]);
        EXPECT_EQ (tab->getTooltip(), tooltips[i]);
        EXPECT_TRUE (tab->isVisible());
        EXPECT_EQ (tab->getParentComponent(), &strip);
    }

    // The opening category comes from the static ShapeStrip::lastCategory, so this holds only
    // while that is 0 when the rig is built.
    EXPECT_EQ (strip.getCurrentCategory(), 0) << "the first strip of the process opens on Basics";
    ASSERT_EQ (strip.getChips().size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* chip = strip.getChips()[i];
        // Addresses are compared, not contents: a chip refers to the shape in the library and
        // keeps no copy, so the library must outlive it.
        EXPECT_EQ (&chip->getShape(), &library[0].shapes[(size_t) i]) << "a chip points into the library";
        EXPECT_EQ (chip->getTooltip(), library[0].shapes[(size_t) i].name);
        EXPECT_EQ (chip->getColour(), juce::Colour (0xFFFF2D78u)) << "the band colour before the owner gives one";
        EXPECT_TRUE (chip->isVisible());
    }

    EXPECT_EQ (strip.getSaveButton().getButtonText(), "SAVE");
    EXPECT_EQ (strip.getLoadButton().getButtonText(), "LOAD");
    EXPECT_TRUE (strip.getSaveButton().isEnabled());
    EXPECT_TRUE (strip.getLoadButton().isEnabled());
    EXPECT_TRUE (strip.getSaveButton().getTooltip().isEmpty());
    EXPECT_TRUE (strip.getLoadButton().getTooltip().isEmpty());
    // SAVE and LOAD come after the tabs and chips, so they are drawn over them when squeezed.
    EXPECT_EQ (strip.getIndexOfChildComponent (&strip.getSaveButton()), 4 + 8);
    // Indices count from 0: tabs and chips take 0 to 11, SAVE 12 and LOAD 13. JUCE paints children
    // in this order, so chips added later must go in below the two buttons to keep it.
    EXPECT_EQ (strip.getIndexOfChildComponent (&strip.getLoadButton()), 4 + 8 + 1);
}

// Every position is written out as a number, so a change to any gap or width shows at the child it
// moved. A tab ends at its x plus its width, and the next one starts 4 px on: 57 + 53 + 4 is 114.
TEST_F (ShapeStripTest, LayoutAt900Pixels)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    // The strip sits at the bottom of the 200 px window: 200 - 38 is 162. The child bounds below
    // are relative to the strip, so their y is 0.
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 162, 900, 38));

    // LOAD at the right edge, SAVE 4 px before it; the tabs from the left with 4 px between;
    // 8 px more, then 8 chips of 61 px at a pitch of 65 in the 522 px left.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &strip.getLoadButton(), { 844, 0, 56, 38 } },
        { &strip.getSaveButton(), { 784, 0, 56, 38 } },
        { strip.getCategoryTabs()[0], { 0, 0, 53, 38 } },
        { strip.getCategoryTabs()[1], { 57, 0, 53, 38 } },
        { strip.getCategoryTabs()[2], { 114, 0, 46, 38 } },
        { strip.getCategoryTabs()[3], { 164, 0, 74, 38 } },
        { strip.getChips()[0], { 250, 0, 61, 38 } },
        { strip.getChips()[1], { 315, 0, 61, 38 } },
        { strip.getChips()[2], { 380, 0, 61, 38 } },
        { strip.getChips()[3], { 445, 0, 61, 38 } },
        { strip.getChips()[4], { 510, 0, 61, 38 } },
        { strip.getChips()[5], { 575, 0, 61, 38 } },
        { strip.getChips()[6], { 640, 0, 61, 38 } },
        { strip.getChips()[7], { 705, 0, 61, 38 } },
    };
    for (const auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " " << child->getTitle();
}

// The strip stands alone here, without a window: setBounds lays the children out at once, so any
// width can be tried on the same object.
TEST_F (ShapeStripTest, ChipsShrinkToNothingOnANarrowStrip)
{
    // Chip width is the room less seven gaps of 4 px, divided by 8 and cut to a whole number,
    // never below 0. At 900 px the room is 900 - 128 - 250 = 522, and (522 - 28) / 8 gives 61; at
    // 414 px it is 36, which gives 1. Once the tabs are cut, the first chip moves to the end of
    // what is left: 300 - 128 = 172.
    struct Case
    {
        int width;
        int chipWidth;
        int firstChipX;
    };
    // 996 is the strip in the editor. The buttons and gaps on the right take 128 px and the tabs
    // with their gaps 250, so below 414 px the chips have no room (at 378 the formula would give
    // them -3 px), below 378 the tabs are cut to what is left, and below 128 the buttons too.
    const Case cases[] = { { 996, 73, 250 }, { 900, 61, 250 }, { 450, 5, 250 }, { 414, 1, 250 }, { 400, 0, 250 },
                           { 378, 0, 250 }, { 300, 0, 172 }, { 200, 0, 72 }, { 60, 0, 0 }, { 0, 0, 0 } };
    PemoSkivProcessor processor;
    CurveEditor curve (processor);
    // The callback is empty because no chip is clicked in this test.
    ShapeStrip strip (curve, processor.getUndoManager(), {});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        strip.setBounds (0, 0, c.width, stripHeight);
        for (auto* chip : strip.getChips())
        {
            EXPECT_EQ (chip->getWidth(), c.chipWidth);
            EXPECT_GE (chip->getX(), 0);
            // A chip of no width must still lie inside the strip, so chips may pile up at the end
            // of the left part but never run past the right edge.
            EXPECT_LE (chip->getRight(), std::max (c.width, 0));
        }
        EXPECT_EQ (strip.getChips()[0]->getX(), c.firstChipX);
        for (auto* child : strip.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << child->getName();
            // A child squeezed to no width can't be seen, so its position is let off. A child with
            // any width must lie wholly inside.
            EXPECT_TRUE (strip.getLocalBounds().contains (child->getBounds()) || child->getWidth() == 0) << child->getName();
        }
    }
    // What is left for the left side when the buttons take it all: nothing.
    strip.setBounds (0, 0, 100, stripHeight);
    // LOAD is placed first and keeps its 56 px, from 44 to 100. After the gap of 4 px, 40 px
    // remain for SAVE, which is cut to that, and the tabs get nothing.
    EXPECT_EQ (strip.getLoadButton().getBounds(), juce::Rectangle<int> (44, 0, 56, 38));
    EXPECT_EQ (strip.getSaveButton().getBounds(), juce::Rectangle<int> (0, 0, 40, 38));
    EXPECT_EQ (strip.getCategoryTabs()[0]->getWidth(), 0);
}

// The block destroys the first rig before the next strip is built. The two have no processor or
// editor in common, so the category can only pass from one to the other through the static
// lastCategory.
TEST_F (ShapeStripTest, TabsSelectTheCategoryAndTheNextStripOpensOnIt)
{
    {
        StripRig rig (900, 200);
        auto& strip = rig.content.strip;
        auto& tabs = strip.getCategoryTabs();

        rig.input.click (*tabs[1]);
        EXPECT_EQ (strip.getCurrentCategory(), 1);
        EXPECT_EQ (ShapeStrip::lastCategory, 1);
        ASSERT_EQ (strip.getChips().size(), 8);
        // The first and last tooltips show that the chips were made anew for the new category, and
        // not just that the index changed.
        EXPECT_EQ (strip.getChips()[0]->getTooltip(), "Gate 2");
        EXPECT_EQ (strip.getChips()[7]->getTooltip(), "Stabs");
        EXPECT_EQ (strip.getChips()[7]->getBounds(), juce::Rectangle<int> (705, 0, 61, 38)) << "laid out at once";

        // The tab shown already: nothing is rebuilt or moved.
        const ShapeChip* before = strip.getChips()[3];
        // Bounds that no layout would give. If the second click laid the strip out again the chip
        // would jump back, and if it rebuilt the chips the pointer would most likely differ as
        // well.
        strip.getChips()[3]->setBounds (1, 2, 3, 4);
        rig.input.click (*tabs[1]);
        EXPECT_EQ (strip.getChips()[3], before);
        EXPECT_EQ (strip.getChips()[3]->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

        rig.input.click (*tabs[3]);
        EXPECT_EQ (strip.getCurrentCategory(), 3);
        EXPECT_EQ (strip.getChips()[0]->getTooltip(), "Wobble");
        EXPECT_EQ (rig.content.applied, 0) << "choosing a category changes no curve";
        // Category clicks must not touch a parameter, or a host would record automation while the
        // user is only browsing.
        rig.expectCleanGestures ({});
    }

    PemoSkivProcessor processor;
    CurveEditor curve (processor);
    ShapeStrip next (curve, processor.getUndoManager(), {});
    EXPECT_EQ (next.getCurrentCategory(), 3) << "a new strip opens on the category chosen last";
    EXPECT_EQ (next.getChips()[0]->getTooltip(), "Wobble");

    // An index beyond the last category must not reach the library. The constructor limits it to
    // the range 0 to 3, so 17 opens the last one.
    ShapeStrip::lastCategory = 17;
    ShapeStrip clamped (curve, processor.getUndoManager(), {});
    EXPECT_EQ (clamped.getCurrentCategory(), 3) << "limited to the categories there are";
}

TEST_F (ShapeStripTest, TabColoursFollowTheBandAndTheTheme)
{
    PemoSkivProcessor processor;
    CurveEditor curve (processor);
    ShapeStrip strip (curve, processor.getUndoManager(), {});
    auto& tabs = strip.getCategoryTabs();

    // Checks the whole strip for one band colour: the selected tab wears it with a readable text
    // colour, the other tabs keep the card colours of the palette, and every chip follows the
    // band.
    auto expectTabs = [&] (juce::Colour band) {
        for (int i = 0; i < tabs.size(); ++i)
        {
            // Read from the strip on each pass, so the helper stays right whichever category the
            // strip opened on.
            const bool selected = i == strip.getCurrentCategory();
            EXPECT_EQ (tabs[i]->findColour (juce::TextButton::buttonColourId), selected ? band : p::card) << i;
            EXPECT_EQ (tabs[i]->findColour (juce::TextButton::textColourOffId), selected ? expectedTabText (band) : p::cardText) << i;
        }
        for (auto* chip : strip.getChips())
            EXPECT_EQ (chip->getColour(), band);
    };
    expectTabs (juce::Colour (0xFFFF2D78u));

    struct Case
    {
        juce::uint32 band;
        juce::uint32 text;
    };
    // Near-black on the pink and green; near-white on a deep blue; where neither near colour
    // reaches 4.5 (the light blue and two greys), pure black or pure white.
    const Case cases[] = { { 0xFFFF2D78u, 0xFF121216u }, { 0xFF00CC44u, 0xFF121216u }, { 0xFF1A3AA0u, 0xFFF5F5F7u },
                           { 0xFF1A73FFu, 0xFF000000u }, { 0xFF777777u, 0xFF000000u }, { 0xFF747474u, 0xFFFFFFFFu } };
    for (const auto& c : cases)
    {
        const juce::Colour band (c.band);
        SCOPED_TRACE (band.toDisplayString (true).toStdString());
        // The grey 0xFF747474 shows how close the limit is. Near-white wins the first round with
        // about 4.3, still under 4.5; then white reaches 4.7 and black just under 4.5, so the text
        // is white, where the slightly lighter 0xFF777777 gets black.
        EXPECT_EQ (ShapeStrip::selectedTabTextColour (band), juce::Colour (c.text));
        // The table is checked against the helper above too, so a mistake in the helper can't hide
        // behind expectTabs, which relies on it.
        EXPECT_EQ (expectedTabText (band), juce::Colour (c.text)) << "the test's own reading of the rule";
        strip.setBandColour (band);
        EXPECT_EQ (strip.getBandColour(), band);
        expectTabs (band);
    }

    // A theme change: SAVE, LOAD and the unselected tabs take the new faces.
    const auto savedCard = p::card, savedText = p::cardText;
    // The palette entries are variables shared by the whole process. They are changed here as a
    // theme switch would change them, and put back at the end so that later tests see the usual
    // colours.
    p::card = juce::Colour (0xFFFFFFFFu);
    p::cardText = juce::Colour (0xFF121216u);
    // The buttons hold the colours they were given, so changing the palette alone doesn't reach
    // them. This call makes the strip read it again.
    strip.setAccentColour();
    for (auto* button : { &strip.getSaveButton(), &strip.getLoadButton() })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), p::card);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), p::cardText);
    }
    // The band colour is still that of the last case: a theme change must leave the selected tab
    // and the chips on it.
    expectTabs (strip.getBandColour());
    p::card = savedCard;
    p::cardText = savedText;
}

TEST_F (ShapeStripTest, FadeIsOneUndoStepWithEveryGesturePaired)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    auto& undo = rig.processor.getUndoManager();
    startFrom (rig, tenPoints());
    expectSamePoints (rig.content.curve.getPoints(), tenPoints(), "before");

    auto* fade = strip.getChips()[1];
    ASSERT_EQ (fade->getTooltip(), "Fade");
    // Taken before the click, so that the difference afterwards lists exactly what the shape
    // moved.
    const auto before = snapshot (rig.processor);
    rig.input.click (*fade);

    EXPECT_EQ (rig.content.applied, 1);
    expectSamePoints (rig.content.curve.getPoints(), skiv::factoryShapes()[0].shapes[1].points, "after Fade");
    expectSlot (rig.processor, 0, Band::Mid, { 0.0f, 0.0f, 0.0f });
    // Fade ends at x 0.999 and not at 1. With its y of 1 a point at x 1 would be the same as the
    // empty value in the slots behind it, and the curve would end one point early.
    expectSlot (rig.processor, 1, Band::Mid, { 0.999f, 1.0f, 0.0f });
    for (int slot = 2; slot < numCurvePoints; ++slot)
        expectSlot (rig.processor, slot, Band::Mid, { 1.0f, 1.0f, 0.0f });

    // What changed, each in a gesture: slots 0..9 but for slot 0's x (0 before and after) and
    // slot 5's curvature (0 before and after); slots 10..31 held the empty value already.
    const auto changed = changedSince (rig.processor, before);
    // Ten slots of three parameters make 30, less the two that keep their value: 28. The empty
    // slots from 10 on add nothing.
    EXPECT_EQ (changed.size(), 3 * 10 - 2);
    // A gesture on a parameter that didn't change would fail here too, so the strip must skip
    // those and not simply write every slot.
    rig.expectCleanGestures (changed);

    EXPECT_TRUE (undo.canUndo());
    EXPECT_EQ (undo.getUndoDescription(), "Shape: Fade");
    EXPECT_TRUE (undo.undo());
    expectSamePoints (rig.content.curve.getPoints(), tenPoints(), "after one undo");
    EXPECT_FALSE (undo.canUndo()) << "the shape was one step";
    // Undo keeps the name of the step, so the same text is offered for redo.
    EXPECT_EQ (undo.getRedoDescription(), "Shape: Fade");
}

// Four rows reach all three bands and all four categories without trying every pair.
TEST_F (ShapeStripTest, EveryBandTakesShapesOfEveryCategory)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    auto& undo = rig.processor.getUndoManager();
    skiv::test::setValue (rig.processor, "band_low_active", 1.0f);
    skiv::test::setValue (rig.processor, "band_high_active", 1.0f);

    struct Case
    {
        int band, category, chip;
        const char* name;
    };
    const Case cases[] = { { Band::Low, 1, 1, "Gate 8" }, { Band::High, 2, 3, "Pump" }, { Band::Mid, 3, 2, "Swell" },
                           { Band::Mid, 0, 2, "Saw" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The curve is bound to the band before the chip is clicked, because the strip writes to
        // whatever band its editor is bound to at that moment.
        rig.content.curve.bindToBand (c.band);
        rig.input.click (*strip.getCategoryTabs()[c.category]);
        // Cleared after the tab click, so that what is recorded belongs to the chip alone. The
        // undo history is not cleared: the steps pile up, and the description checked is that of
        // the newest.
        rig.gestures.reset();
        rig.content.applied = 0;

        rig.input.click (*strip.getChips()[c.chip]);
        const auto& shape = skiv::factoryShapes()[(size_t) c.category].shapes[(size_t) c.chip];
        // Ties the row to the library: if shapes were reordered, the test would stop here with the
        // two names and not go on to compare the wrong curve. The macro compares the characters,
        // not the pointers.
        ASSERT_STREQ (shape.name, c.name);
        expectSamePoints (rig.content.curve.getPoints(), shape.points);
        EXPECT_EQ (undo.getUndoDescription(), juce::String ("Shape: ") + c.name);
        EXPECT_EQ (rig.content.applied, 1);
        const auto problems = rig.gestures.problems();
        // front() may not be called on an empty list, so the message is picked first, even when
        // the check passes.
        EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
        // Parameter ids end in the suffix of their band, so a gesture on a neighbouring band shows
        // up by its id alone.
        for (const auto& id : rig.gestures.touched())
            EXPECT_TRUE (id.endsWith (bandSuffix (c.band))) << id << ": only the bound band";
    }
}

TEST_F (ShapeStripTest, Screenshots)
{
    pemo::test::ContactSheet sheet (940, p::background, p::text);
    // Paints the strip alone on the background colour, without the curve editor above it.
    auto stripImage = [] (StripRig& rig) { return pemo::test::paintComponent (rig.content.strip, p::background); };

    {
        StripRig rig (900, 200);
        auto& strip = rig.content.strip;
        sheet.heading ("Shape strip, 900 px, each category on the mid band (chips start at x 250, pitch 65)");
        for (int category = 0; category < 4; ++category)
        {
            // triggerClick only posts the click, so the messages are run before painting.
            // Otherwise the picture would still show the category before.
            strip.getCategoryTabs()[category]->triggerClick();
            pemo::test::runPendingMessages();
            sheet.add (stripImage (rig), strip.getCategoryTabs()[category]->getTooltip());
        }

        sheet.heading ("BASIC on the low and the high band colours; SAVE hovered on the last");
        strip.getCategoryTabs()[0]->triggerClick();
        pemo::test::runPendingMessages();
        // Only the colour changes here; the curve stays bound to the mid band.
        strip.setBandColour (p::bandLow);
        sheet.add (stripImage (rig), "low band colour");
        strip.setBandColour (p::bandHigh);
        // The pointer moves onto SAVE after the low band picture has been taken, so the hover
        // shows on the last one only.
        rig.input.moveTo (strip.getSaveButton(), { 20, 12 });
        sheet.add (stripImage (rig), "high band colour");

        // The error box as a user sees it.
        strip.loadCurveFrom (CurveFile::curvesFolder().getChildFile ("gone.pmskiv"));
        // The box is dereferenced on the lines that follow, so a missing one has to stop the test
        // here.
        ASSERT_NE (strip.getMessageBox(), nullptr);
        sheet.heading ("The error box of a LOAD whose file is gone, and the question before replacing a file");
        sheet.add (pemo::test::paintComponent (*strip.getMessageBox()), "error");
        const auto existing = CurveFile::curvesFolder().getChildFile ("mine.pmskiv");
        ASSERT_TRUE (existing.replaceWithText ("old"));
        // mine.txt is turned into mine.pmskiv, which was written just above, so the strip asks.
        // The new question also takes the place of the error box that is still open.
        strip.saveCurveTo (existing.withFileExtension ("txt"));
        ASSERT_NE (strip.getMessageBox(), nullptr);
        sheet.add (pemo::test::paintComponent (*strip.getMessageBox()), "replace?");
        pressBoxButton (strip, "Cancel");
    }
    {
        sheet.heading ("Narrow strips: 450 px (chips 5 px) and 300 px (CREATIVE cut to 8 px, chips 0 px)");
        // Each width gets a rig of its own, since the size is given when the rig is built. At 300
        // px the left part has 172 px and CREATIVE starts at 164, which leaves it 8.
        for (int width : { 450, 300 })
        {
            StripRig rig (width, 200);
            sheet.add (stripImage (rig), juce::String (width) + " px");
        }
    }
    pemo::test::saveScreenshot (sheet.render(), "shape-strip");
}
