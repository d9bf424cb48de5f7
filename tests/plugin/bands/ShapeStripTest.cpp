// The shape strip under a curve editor of a real processor, in a window that treats clicks as
// the editor does: its tabs, chips and layout, shapes and curve files put on the band as one
// named undo step with every gesture paired, SAVE and LOAD through a stand-in file chooser, and
// the alert window it owns. Writes build/screenshots/shape-strip.png.
#include "BandsTestRig.h"
#include "CurveEditor.h"
#include "CurveFile.h"
#include "FactoryShapes.h"
#include "ShapeStrip.h"
#include "SkivParameterIds.h"

#include <cmath>
#include <map>

namespace p = skiv::palette;

namespace
{
constexpr int stripHeight = 38;

// The curve editor over the strip, as the editor places them.
struct StripPanel : juce::Component
{
    explicit StripPanel (PemoSkivProcessor& p)
        : processor (p), curve (p), strip (curve, p.getUndoManager(), [this] {
              ++applied;
              processor.getParameterTree().copyState();
          })
    {
        addAndMakeVisible (curve);
        addAndMakeVisible (strip);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        strip.setBounds (area.removeFromBottom (stripHeight));
        area.removeFromBottom (10);
        curve.setBounds (area);
    }

    PemoSkivProcessor& processor;
    CurveEditor curve;
    int applied = 0;
    ShapeStrip strip;
};

using StripRig = skiv::test::ShownComponent<StripPanel>;

// Stands in for the file chooser: keeps what was asked and answers when the test says so.
struct ChooserStandIn
{
    explicit ChooserStandIn (ShapeStrip& strip)
    {
        strip.chooseFile = [this] (const ShapeStrip::FileRequest& request, ShapeStrip::FileChosen chosen) {
            requests.push_back (request);
            pending = std::move (chosen);
        };
    }

    void choose (const juce::File& file)
    {
        ASSERT_TRUE (pending != nullptr) << "no chooser open";
        auto chosen = std::exchange (pending, nullptr);
        chosen (file);
    }

    std::vector<ShapeStrip::FileRequest> requests;
    ShapeStrip::FileChosen pending;
};

// Ten points unlike any factory shape, as the band's curve before the test.
std::vector<CurvePoint> tenPoints()
{
    std::vector<CurvePoint> points;
    for (int i = 0; i < 10; ++i)
        points.push_back ({ (float) i / 10.0f, i % 2 == 0 ? 0.25f : 0.75f, (float) (i - 5) / 10.0f });
    return points;
}

// Positions and levels bit for bit; a curvature may move by a float step through its
// parameter's normalisation.
void expectSamePoints (const std::vector<CurvePoint>& actual, const std::vector<CurvePoint>& expected, const std::string& what = {})
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE (actual[i].x == expected[i].x && actual[i].y == expected[i].y && std::abs (actual[i].c - expected[i].c) <= 1.0e-6f)
            << what << " point " << i << ": (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].c << ")";
}

// The band's curve as a fresh state, with nothing to undo.
void startFrom (StripRig& rig, const std::vector<CurvePoint>& points)
{
    rig.content.curve.setPoints (points);
    rig.processor.getParameterTree().copyState();
    rig.processor.getUndoManager().clearUndoHistory();
    rig.gestures.reset();
    rig.content.applied = 0;
}

CurvePoint slotOf (PemoSkivProcessor& processor, int slot, int band)
{
    const auto suffix = bandSuffix (band);
    return { skiv::test::valueOf (processor, pointXParameterId (slot) + suffix),
             skiv::test::valueOf (processor, pointYParameterId (slot) + suffix),
             skiv::test::valueOf (processor, pointCParameterId (slot) + suffix) };
}

void expectSlot (PemoSkivProcessor& processor, int slot, int band, CurvePoint expected)
{
    const auto actual = slotOf (processor, slot, band);
    EXPECT_TRUE (actual.x == expected.x && actual.y == expected.y && actual.c == expected.c)
        << "slot " << slot << ": (" << actual.x << ", " << actual.y << ", " << actual.c << ")";
}

// Every parameter's normalised value by id.
std::map<juce::String, float> snapshot (PemoSkivProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// The ids whose value differs from the snapshot, in parameter order.
juce::StringArray changedSince (PemoSkivProcessor& processor, const std::map<juce::String, float>& before)
{
    juce::StringArray changed;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (before.at (ranged->getParameterID()) != ranged->getValue())
                changed.add (ranged->getParameterID());
    return changed;
}

juce::TextButton* buttonOf (juce::Component& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

juce::StringArray buttonTextsOf (juce::Component& box)
{
    juce::StringArray texts;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

int alertWindowsOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}

// The box the strip shows: "Pemo Skiv", the warning icon, the message and these buttons.
void expectBox (ShapeStrip& strip, const juce::String& message, const juce::StringArray& buttons)
{
    auto* box = strip.getMessageBox();
    ASSERT_NE (box, nullptr) << "no box for: " << message;
    EXPECT_EQ (box->getName(), "Pemo Skiv");
    EXPECT_EQ (box->getDescription(), "Pemo Skiv. " + message);
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttonTextsOf (*box), buttons);
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (alertWindowsOnDesktop(), 1);
}

// Presses a button of the strip's box through the box's own window, as a user does.
void pressBoxButton (ShapeStrip& strip, const juce::String& text)
{
    auto* box = strip.getMessageBox();
    ASSERT_NE (box, nullptr);
    auto* button = buttonOf (*box, text);
    ASSERT_NE (button, nullptr) << text;
    pemo::test::PeerInput input (*box);
    input.click (*button);
    pemo::test::runPendingMessages();
}

// The components of a type on the desktop, top-level windows first, then their children.
template <typename Type>
std::vector<Type*> onDesktop()
{
    std::vector<Type*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (auto* match = dynamic_cast<Type*> (&c))
            found.push_back (match);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        visit (*desktop.getComponent (i));
    return found;
}

// The framework's own file dialog, where no native one is installed: types the name and presses
// the button with that text, through the dialog's window.
void answerDialog (juce::FileChooserDialogBox& dialog, const juce::String& fileName, const juce::String& buttonText)
{
    std::vector<juce::Component*> all;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        all.push_back (&c);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (dialog);
    juce::TextButton* button = nullptr;
    for (auto* c : all)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (c); browser != nullptr && fileName.isNotEmpty())
            browser->setFileName (fileName);
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == buttonText)
            button = b;
    }
    ASSERT_NE (button, nullptr) << buttonText;
    pemo::test::PeerInput input (dialog);
    input.click (*button);
    pemo::test::runPendingMessages();
}

// The rule for the selected tab's text, written out on its own.
float luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return (float) (0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue()));
}

float contrast (juce::Colour a, juce::Colour b)
{
    const float la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour expectedTabText (juce::Colour band)
{
    const juce::Colour nearWhite (0xFFF5F5F7u), nearBlack (0xFF121216u);
    auto text = contrast (nearWhite, band) >= contrast (nearBlack, band) ? nearWhite : nearBlack;
    if (contrast (text, band) < 4.5f)
        text = contrast (juce::Colours::white, band) >= contrast (juce::Colours::black, band) ? juce::Colours::white
                                                                                              : juce::Colours::black;
    return text;
}

class ShapeStripTest : public ::testing::Test
{
protected:
    void SetUp() override { ShapeStrip::lastCategory = 0; }
    void TearDown() override { ShapeStrip::lastCategory = 0; }

    pemo::test::ScopedConfigHome config;
};
} // namespace

TEST_F (ShapeStripTest, TabsAndChipsComeFromTheLibrary)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    const auto& library = skiv::factoryShapes();

    const char* captions[] = { "BASIC", "GATES", "DUCK", "CREATIVE" };
    const char* tooltips[] = { "Basics", "Trance Gates", "Ducking", "Creative" };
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

    EXPECT_EQ (strip.getCurrentCategory(), 0) << "the first strip of the process opens on Basics";
    ASSERT_EQ (strip.getChips().size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* chip = strip.getChips()[i];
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
    EXPECT_EQ (strip.getIndexOfChildComponent (&strip.getLoadButton()), 4 + 8 + 1);
}

TEST_F (ShapeStripTest, LayoutAt900Pixels)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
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

TEST_F (ShapeStripTest, ChipsShrinkToNothingOnANarrowStrip)
{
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
    ShapeStrip strip (curve, processor.getUndoManager(), {});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        strip.setBounds (0, 0, c.width, stripHeight);
        for (auto* chip : strip.getChips())
        {
            EXPECT_EQ (chip->getWidth(), c.chipWidth);
            EXPECT_GE (chip->getX(), 0);
            EXPECT_LE (chip->getRight(), std::max (c.width, 0));
        }
        EXPECT_EQ (strip.getChips()[0]->getX(), c.firstChipX);
        for (auto* child : strip.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << child->getName();
            EXPECT_TRUE (strip.getLocalBounds().contains (child->getBounds()) || child->getWidth() == 0) << child->getName();
        }
    }
    // What is left for the left side when the buttons take it all: nothing.
    strip.setBounds (0, 0, 100, stripHeight);
    EXPECT_EQ (strip.getLoadButton().getBounds(), juce::Rectangle<int> (44, 0, 56, 38));
    EXPECT_EQ (strip.getSaveButton().getBounds(), juce::Rectangle<int> (0, 0, 40, 38));
    EXPECT_EQ (strip.getCategoryTabs()[0]->getWidth(), 0);
}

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
        EXPECT_EQ (strip.getChips()[0]->getTooltip(), "Gate 2");
        EXPECT_EQ (strip.getChips()[7]->getTooltip(), "Stabs");
        EXPECT_EQ (strip.getChips()[7]->getBounds(), juce::Rectangle<int> (705, 0, 61, 38)) << "laid out at once";

        // The tab shown already: nothing is rebuilt or moved.
        const ShapeChip* before = strip.getChips()[3];
        strip.getChips()[3]->setBounds (1, 2, 3, 4);
        rig.input.click (*tabs[1]);
        EXPECT_EQ (strip.getChips()[3], before);
        EXPECT_EQ (strip.getChips()[3]->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

        rig.input.click (*tabs[3]);
        EXPECT_EQ (strip.getCurrentCategory(), 3);
        EXPECT_EQ (strip.getChips()[0]->getTooltip(), "Wobble");
        EXPECT_EQ (rig.content.applied, 0) << "choosing a category changes no curve";
        rig.expectCleanGestures ({});
    }

    PemoSkivProcessor processor;
    CurveEditor curve (processor);
    ShapeStrip next (curve, processor.getUndoManager(), {});
    EXPECT_EQ (next.getCurrentCategory(), 3) << "a new strip opens on the category chosen last";
    EXPECT_EQ (next.getChips()[0]->getTooltip(), "Wobble");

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

    auto expectTabs = [&] (juce::Colour band) {
        for (int i = 0; i < tabs.size(); ++i)
        {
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
        EXPECT_EQ (ShapeStrip::selectedTabTextColour (band), juce::Colour (c.text));
        EXPECT_EQ (expectedTabText (band), juce::Colour (c.text)) << "the test's own reading of the rule";
        strip.setBandColour (band);
        EXPECT_EQ (strip.getBandColour(), band);
        expectTabs (band);
    }

    // A theme change: SAVE, LOAD and the unselected tabs take the new faces.
    const auto savedCard = p::card, savedText = p::cardText;
    p::card = juce::Colour (0xFFFFFFFFu);
    p::cardText = juce::Colour (0xFF121216u);
    strip.setAccentColour();
    for (auto* button : { &strip.getSaveButton(), &strip.getLoadButton() })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), p::card);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), p::cardText);
    }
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
    const auto before = snapshot (rig.processor);
    rig.input.click (*fade);

    EXPECT_EQ (rig.content.applied, 1);
    expectSamePoints (rig.content.curve.getPoints(), skiv::factoryShapes()[0].shapes[1].points, "after Fade");
    expectSlot (rig.processor, 0, Band::Mid, { 0.0f, 0.0f, 0.0f });
    expectSlot (rig.processor, 1, Band::Mid, { 0.999f, 1.0f, 0.0f });
    for (int slot = 2; slot < numCurvePoints; ++slot)
        expectSlot (rig.processor, slot, Band::Mid, { 1.0f, 1.0f, 0.0f });

    // What changed, each in a gesture: slots 0..9 but for slot 0's x (0 before and after) and
    // slot 5's curvature (0 before and after); slots 10..31 held the empty value already.
    const auto changed = changedSince (rig.processor, before);
    EXPECT_EQ (changed.size(), 3 * 10 - 2);
    rig.expectCleanGestures (changed);

    EXPECT_TRUE (undo.canUndo());
    EXPECT_EQ (undo.getUndoDescription(), "Shape: Fade");
    EXPECT_TRUE (undo.undo());
    expectSamePoints (rig.content.curve.getPoints(), tenPoints(), "after one undo");
    EXPECT_FALSE (undo.canUndo()) << "the shape was one step";
    EXPECT_EQ (undo.getRedoDescription(), "Shape: Fade");
}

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
        rig.content.curve.bindToBand (c.band);
        rig.input.click (*strip.getCategoryTabs()[c.category]);
        rig.gestures.reset();
        rig.content.applied = 0;

        rig.input.click (*strip.getChips()[c.chip]);
        const auto& shape = skiv::factoryShapes()[(size_t) c.category].shapes[(size_t) c.chip];
        ASSERT_STREQ (shape.name, c.name);
        expectSamePoints (rig.content.curve.getPoints(), shape.points);
        EXPECT_EQ (undo.getUndoDescription(), juce::String ("Shape: ") + c.name);
        EXPECT_EQ (rig.content.applied, 1);
        const auto problems = rig.gestures.problems();
        EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
        for (const auto& id : rig.gestures.touched())
            EXPECT_TRUE (id.endsWith (bandSuffix (c.band))) << id << ": only the bound band";
    }
}

TEST_F (ShapeStripTest, SaveProposesTheBandsFileAndForcesTheExtension)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    ChooserStandIn chooser (strip);
    skiv::test::setValue (rig.processor, "band_low_active", 1.0f);
    skiv::test::setValue (rig.processor, "band_high_active", 1.0f);
    const auto folder = CurveFile::curvesFolder();

    const std::pair<int, const char*> bands[] = { { Band::Low, "Low curve.pmskiv" }, { Band::Mid, "Mid curve.pmskiv" },
                                                  { Band::High, "High curve.pmskiv" } };
    for (const auto& [band, fileName] : bands)
    {
        rig.content.curve.bindToBand (band);
        rig.input.click (strip.getSaveButton());
        ASSERT_FALSE (chooser.requests.empty());
        const auto& request = chooser.requests.back();
        EXPECT_EQ (request.title, "Save curve");
        EXPECT_EQ (request.initialFile, folder.getChildFile (fileName));
        EXPECT_EQ (request.patterns, "*.pmskiv");
        EXPECT_EQ (request.flags, 134) << "save mode, files, warn about overwriting";
        chooser.choose ({}); // cancelled
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "a cancel writes nothing";
    EXPECT_EQ (strip.getMessageBox(), nullptr) << "and shows nothing";

    // A name typed with another extension is saved as a curve file of that name.
    rig.content.curve.bindToBand (Band::Mid);
    startFrom (rig, tenPoints());
    rig.input.click (strip.getSaveButton());
    chooser.choose (folder.getChildFile ("mine.txt"));
    EXPECT_FALSE (folder.getChildFile ("mine.txt").exists());
    const auto saved = CurveFile::load (folder.getChildFile ("mine.pmskiv"));
    ASSERT_TRUE (saved.loaded) << saved.error;
    EXPECT_EQ (saved.name, "mine");
    expectSamePoints (saved.points, tenPoints());
    EXPECT_EQ (strip.getMessageBox(), nullptr) << "a save that works shows nothing";
    EXPECT_EQ (rig.content.applied, 0);
    EXPECT_FALSE (rig.processor.getUndoManager().canUndo()) << "saving changes no parameter";
    rig.expectCleanGestures ({});
}

TEST_F (ShapeStripTest, AFileIsNeverReplacedWithoutAWarning)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();
    startFrom (rig, tenPoints());
    const juce::String oldText = "an older curve";

    struct Case
    {
        const char* chosen;  // what the chooser returned (it warned about this name)
        const char* existing; // already in the folder
        const char* written;  // the file the curve goes to
        bool asks;
    };
    const Case cases[] = {
        { "mine", "mine.pmskiv", "mine.pmskiv", true },
        { "mine.txt", "mine.pmskiv", "mine.pmskiv", true },
        { "Mine.PMSKIV", "Mine.pmskiv", "Mine.pmskiv", true },
        { "mine.pmskiv", "mine.pmskiv", "mine.pmskiv", false }, // the chooser asked already
        { "mine", "mine", "mine.pmskiv", false },                // the one it asked about stays
        { "mine", nullptr, "mine.pmskiv", false },
    };
    for (const auto& c : cases)
    {
        for (const bool replace : { false, true })
        {
            if (! c.asks && ! replace)
                continue;
            SCOPED_TRACE (juce::String (c.chosen) + (replace ? ", replace" : ", cancel"));
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
            const auto target = folder.getChildFile (c.written);
            if (c.existing != nullptr)
            {
                ASSERT_TRUE (folder.getChildFile (c.existing).replaceWithText (oldText));
            }

            rig.input.click (strip.getSaveButton());
            chooser.choose (folder.getChildFile (c.chosen));
            if (c.asks)
            {
                expectBox (strip, "There's already a file called " + target.getFullPathName() + ".\n\nDo you want to replace it?",
                           { "Replace", "Cancel" });
                EXPECT_EQ (target.loadFileAsString(), oldText) << "nothing written while the question is open";
                pressBoxButton (strip, replace ? "Replace" : "Cancel");
                EXPECT_EQ (strip.getMessageBox(), nullptr);
                EXPECT_EQ (alertWindowsOnDesktop(), 0);
            }
            EXPECT_EQ (strip.getMessageBox(), nullptr);
            if (replace)
            {
                const auto saved = CurveFile::load (target);
                ASSERT_TRUE (saved.loaded) << saved.error;
                expectSamePoints (saved.points, tenPoints());
            }
            else
            {
                EXPECT_EQ (target.loadFileAsString(), oldText);
            }
            if (c.existing != nullptr && juce::String (c.existing) != c.written)
            {
                EXPECT_EQ (folder.getChildFile (c.existing).loadFileAsString(), oldText);
            }
        }
    }

    // The strip closed while the question is open: nothing is written.
    auto late = std::make_unique<StripPanel> (rig.processor);
    ChooserStandIn lateChooser (late->strip);
    const auto target = folder.getChildFile ("late.pmskiv");
    ASSERT_TRUE (target.replaceWithText (oldText));
    late->strip.saveCurveTo (folder.getChildFile ("late"));
    juce::Component::SafePointer<juce::AlertWindow> box (late->strip.getMessageBox());
    ASSERT_NE (box, nullptr);
    late.reset();
    pemo::test::runPendingMessages();
    EXPECT_TRUE (box == nullptr) << "the box goes with the strip";
    EXPECT_EQ (target.loadFileAsString(), oldText);
}

TEST_F (ShapeStripTest, SaveFailuresShowTheirMessage)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();

    // No active point: slot 0 holds the end marker already.
    startFrom (rig, tenPoints());
    skiv::test::setValue (rig.processor, pointXParameterId (0) + "_mid", 1.0f);
    skiv::test::setValue (rig.processor, pointYParameterId (0) + "_mid", 1.0f);
    ASSERT_TRUE (rig.content.curve.getPoints().empty());
    rig.input.click (strip.getSaveButton());
    chooser.choose (folder.getChildFile ("empty"));
    expectBox (strip, "There are no breakpoints to save.", { "OK" });
    EXPECT_FALSE (folder.getChildFile ("empty.pmskiv").exists());
    pressBoxButton (strip, "OK");
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    EXPECT_EQ (alertWindowsOnDesktop(), 0);

    startFrom (rig, tenPoints());
    // A parent that is a file cannot become a folder.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    rig.input.click (strip.getSaveButton());
    chooser.choose (blocker.getChildFile ("inside.pmskiv"));
    expectBox (strip, "Could not create " + blocker.getFullPathName(), { "OK" });

    // A folder in the file's place cannot be written over; the new box replaces the open one.
    juce::Component::SafePointer<juce::AlertWindow> previous (strip.getMessageBox());
    const auto taken = folder.getChildFile ("taken.pmskiv");
    ASSERT_TRUE (taken.createDirectory());
    strip.saveCurveTo (taken);
    EXPECT_TRUE (previous == nullptr) << "the earlier box was dismissed";
    expectBox (strip, "Could not write " + taken.getFullPathName(), { "OK" });
    EXPECT_TRUE (taken.isDirectory());
    pressBoxButton (strip, "OK");
    EXPECT_EQ (alertWindowsOnDesktop(), 0);
}

TEST_F (ShapeStripTest, LoadPutsTheCurveOnTheBandAsOneNamedStep)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    auto& undo = rig.processor.getUndoManager();
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();

    // Written out of x order; the band gets them sorted.
    const std::vector<CurvePoint> unsorted { { 0.5f, 0.2f, 0.0f }, { 0.0f, 1.0f, -0.5f }, { 0.25f, 0.0f, 0.5f } };
    juce::String error;
    ASSERT_TRUE (CurveFile::save (unsorted, "Bumps", folder.getChildFile ("bumps.pmskiv"), error)) << error;
    startFrom (rig, tenPoints());

    rig.input.click (strip.getLoadButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    const auto& request = chooser.requests.back();
    EXPECT_EQ (request.title, "Load curve");
    EXPECT_EQ (request.initialFile, folder);
    EXPECT_EQ (request.patterns, "*.pmskiv");
    EXPECT_EQ (request.flags, 5) << "open mode, files";

    const auto before = snapshot (rig.processor);
    chooser.choose (folder.getChildFile ("bumps.pmskiv"));
    expectSamePoints (rig.content.curve.getPoints(), { { 0.0f, 1.0f, -0.5f }, { 0.25f, 0.0f, 0.5f }, { 0.5f, 0.2f, 0.0f } });
    for (int slot = 3; slot < numCurvePoints; ++slot)
        expectSlot (rig.processor, slot, Band::Mid, { 1.0f, 1.0f, 0.0f });
    EXPECT_EQ (rig.content.applied, 1);
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    rig.expectCleanGestures (changedSince (rig.processor, before));
    EXPECT_EQ (undo.getUndoDescription(), "Load curve: Bumps");
    EXPECT_TRUE (undo.undo());
    expectSamePoints (rig.content.curve.getPoints(), tenPoints(), "after one undo");
    EXPECT_FALSE (undo.canUndo());

    // A cancelled chooser changes nothing.
    rig.gestures.reset();
    rig.input.click (strip.getLoadButton());
    chooser.choose ({});
    expectSamePoints (rig.content.curve.getPoints(), tenPoints());
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    rig.expectCleanGestures ({});
}

TEST_F (ShapeStripTest, BrokenFilesShowTheirMessageAndLeaveTheBand)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    auto& undo = rig.processor.getUndoManager();
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();
    startFrom (rig, tenPoints());

    const auto good = [] (const juce::String& members) { return "{\"type\":\"pmskiv.curve\"" + members + "}"; };
    struct Case
    {
        const char* fileName;
        juce::String text; // nothing written when empty and the file name says "missing"
        juce::String message;
    };
    const juce::String unreadable = "Not a valid .pmskiv file (unreadable JSON).";
    const Case cases[] = {
        { "array.pmskiv", "[1, 2]", unreadable },
        { "empty.pmskiv", "", unreadable },
        { "broken.pmskiv", "{\"type\": ", unreadable },
        { "upper.pmskiv", "{\"type\":\"PMSKIV.CURVE\",\"version\":1,\"points\":[{}]}", "Not an Pemo Skiv curve file." },
        { "untyped.pmskiv", "{\"version\":1,\"points\":[{}]}", "Not an Pemo Skiv curve file." },
        { "two.pmskiv", good (",\"version\":2,\"points\":[{}]"), "This curve was saved by a newer version of Pemo Skiv." },
        { "two-text.pmskiv", good (",\"version\":\"2\",\"points\":[{}]"), "This curve was saved by a newer version of Pemo Skiv." },
        { "nopoints.pmskiv", good (",\"version\":1,\"points\":[]"), "That curve file has no breakpoints." },
        { "nolist.pmskiv", good (",\"version\":1"), "That curve file has no breakpoints." },
        { "unusable.pmskiv", good (",\"version\":1,\"points\":[1,\"a\",null]"), "That curve file has no usable breakpoints." },
    };

    juce::Component::SafePointer<juce::AlertWindow> previous;
    auto expectUntouched = [&] (const juce::String& what) {
        expectSamePoints (rig.content.curve.getPoints(), tenPoints(), what.toStdString());
        EXPECT_FALSE (undo.canUndo()) << what << ": no undo step";
        EXPECT_EQ (rig.content.applied, 0) << what;
        rig.expectCleanGestures ({});
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.fileName);
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithText (c.text));
        // The box is modal: with one open, the answer of a chooser launched before comes in.
        if (strip.getMessageBox() == nullptr)
        {
            rig.input.click (strip.getLoadButton());
            chooser.choose (file);
        }
        else
        {
            strip.loadCurveFrom (file);
            EXPECT_TRUE (previous == nullptr) << "the new box replaced the open one";
        }
        expectBox (strip, c.message, { "OK" });
        previous = strip.getMessageBox();
        expectUntouched (c.fileName);
        if (i % 2 == 1)
        {
            pressBoxButton (strip, "OK");
            EXPECT_EQ (strip.getMessageBox(), nullptr);
        }
    }

    for (const auto& missing : { folder.getChildFile ("gone.pmskiv"), folder })
    {
        strip.loadCurveFrom (missing);
        expectBox (strip, "File not found: " + missing.getFullPathName(), { "OK" });
        expectUntouched (missing.getFullPathName());
    }
    pressBoxButton (strip, "OK");
    EXPECT_EQ (alertWindowsOnDesktop(), 0);
}

TEST_F (ShapeStripTest, TheFrameworksOwnChooserRoad)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native file dialog is installed; this road is the framework's own dialog";

    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    const auto folder = CurveFile::curvesFolder();
    startFrom (rig, tenPoints());
    const auto mine = folder.getChildFile ("mine.pmskiv");
    ASSERT_TRUE (mine.replaceWithText ("an older curve"));

    // SAVE opens a dialog on the proposed file; LOAD replaces it with its own.
    rig.input.click (strip.getSaveButton());
    auto dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0]->getName(), "Save curve");
    auto browsers = onDesktop<juce::FileBrowserComponent>();
    ASSERT_EQ (browsers.size(), 1u);
    EXPECT_TRUE (browsers[0]->isSaveMode());
    EXPECT_EQ (browsers[0]->getSelectedFile (0), folder.getChildFile ("Mid curve.pmskiv"));

    juce::Component::SafePointer<juce::Component> saveDialog (dialogs[0]);
    strip.getLoadButton().triggerClick();
    pemo::test::runPendingMessages();
    EXPECT_TRUE (saveDialog == nullptr) << "one chooser at a time";
    dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0]->getName(), "Load curve");
    EXPECT_EQ (onDesktop<juce::FileBrowserComponent>()[0]->getRoot(), folder);
    answerDialog (*dialogs[0], {}, "Cancel");
    EXPECT_TRUE (onDesktop<juce::FileChooserDialogBox>().empty());
    EXPECT_EQ (strip.getMessageBox(), nullptr);

    // "mine" is new to the dialog, which asks nothing; "mine.pmskiv" is not, so the strip asks.
    rig.input.click (strip.getSaveButton());
    dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    answerDialog (*dialogs[0], "mine", "Save");
    EXPECT_TRUE (onDesktop<juce::FileChooserDialogBox>().empty());
    expectBox (strip, "There's already a file called " + mine.getFullPathName() + ".\n\nDo you want to replace it?",
               { "Replace", "Cancel" });
    EXPECT_EQ (mine.loadFileAsString(), "an older curve");
    pressBoxButton (strip, "Replace");
    auto saved = CurveFile::load (mine);
    ASSERT_TRUE (saved.loaded) << saved.error;
    expectSamePoints (saved.points, tenPoints());

    // Typed with the extension, the dialog's own warning is the only one.
    startFrom (rig, skiv::factoryShapes()[0].shapes[2].points);
    rig.input.click (strip.getSaveButton());
    dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    answerDialog (*dialogs[0], "mine.pmskiv", "Save");
    auto warnings = onDesktop<juce::AlertWindow>();
    ASSERT_EQ (warnings.size(), 1u) << "the dialog's warning";
    EXPECT_EQ (warnings[0]->getName(), "File already exists");
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    {
        auto* overwrite = buttonOf (*warnings[0], "Overwrite");
        ASSERT_NE (overwrite, nullptr);
        pemo::test::PeerInput input (*warnings[0]);
        input.click (*overwrite);
        pemo::test::runMessageLoopFor (50);
    }
    EXPECT_EQ (strip.getMessageBox(), nullptr) << "asked once, by the dialog";
    EXPECT_TRUE (onDesktop<juce::FileChooserDialogBox>().empty());
    saved = CurveFile::load (mine);
    ASSERT_TRUE (saved.loaded) << saved.error;
    expectSamePoints (saved.points, skiv::factoryShapes()[0].shapes[2].points);
}

TEST_F (ShapeStripTest, ChooserAnswersAfterTheStripIsGoneDoNothing)
{
    PemoSkivProcessor processor;
    const auto folder = CurveFile::curvesFolder();
    juce::String error;
    ASSERT_TRUE (CurveFile::save ({ { 0.0f, 0.5f, 0.0f } }, "Half", folder.getChildFile ("half.pmskiv"), error));

    ShapeStrip::FileChosen saveAnswer, loadAnswer;
    {
        CurveEditor curve (processor);
        ShapeStrip strip (curve, processor.getUndoManager(), [] { FAIL() << "no strip to apply to"; });
        ChooserStandIn chooser (strip);
        strip.getSaveButton().triggerClick();
        pemo::test::runPendingMessages();
        saveAnswer = std::move (chooser.pending);
        strip.getLoadButton().triggerClick();
        pemo::test::runPendingMessages();
        loadAnswer = std::move (chooser.pending);
        ASSERT_TRUE (saveAnswer != nullptr && loadAnswer != nullptr);
    }
    const auto before = CurveEditor (processor).getPoints();
    saveAnswer (folder.getChildFile ("after.pmskiv"));
    loadAnswer (folder.getChildFile ("half.pmskiv"));
    EXPECT_FALSE (folder.getChildFile ("after.pmskiv").exists());
    expectSamePoints (CurveEditor (processor).getPoints(), before);
    EXPECT_EQ (alertWindowsOnDesktop(), 0);
}

TEST_F (ShapeStripTest, Screenshots)
{
    pemo::test::ContactSheet sheet (940, p::background, p::text);
    auto stripImage = [] (StripRig& rig) { return pemo::test::paintComponent (rig.content.strip, p::background); };

    {
        StripRig rig (900, 200);
        auto& strip = rig.content.strip;
        sheet.heading ("Shape strip, 900 px, each category on the mid band (chips start at x 250, pitch 65)");
        for (int category = 0; category < 4; ++category)
        {
            strip.getCategoryTabs()[category]->triggerClick();
            pemo::test::runPendingMessages();
            sheet.add (stripImage (rig), strip.getCategoryTabs()[category]->getTooltip());
        }

        sheet.heading ("BASIC on the low and the high band colours; SAVE hovered on the last");
        strip.getCategoryTabs()[0]->triggerClick();
        pemo::test::runPendingMessages();
        strip.setBandColour (p::bandLow);
        sheet.add (stripImage (rig), "low band colour");
        strip.setBandColour (p::bandHigh);
        rig.input.moveTo (strip.getSaveButton(), { 20, 12 });
        sheet.add (stripImage (rig), "high band colour");

        // The error box as a user sees it.
        strip.loadCurveFrom (CurveFile::curvesFolder().getChildFile ("gone.pmskiv"));
        ASSERT_NE (strip.getMessageBox(), nullptr);
        sheet.heading ("The error box of a LOAD whose file is gone, and the question before replacing a file");
        sheet.add (pemo::test::paintComponent (*strip.getMessageBox()), "error");
        const auto existing = CurveFile::curvesFolder().getChildFile ("mine.pmskiv");
        ASSERT_TRUE (existing.replaceWithText ("old"));
        strip.saveCurveTo (existing.withFileExtension ("txt"));
        ASSERT_NE (strip.getMessageBox(), nullptr);
        sheet.add (pemo::test::paintComponent (*strip.getMessageBox()), "replace?");
        pressBoxButton (strip, "Cancel");
    }
    {
        sheet.heading ("Narrow strips: 450 px (chips 5 px) and 300 px (CREATIVE cut to 8 px, chips 0 px)");
        for (int width : { 450, 300 })
        {
            StripRig rig (width, 200);
            sheet.add (stripImage (rig), juce::String (width) + " px");
        }
    }
    pemo::test::saveScreenshot (sheet.render(), "shape-strip");
}
