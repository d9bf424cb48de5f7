#include "ComponentImages.h"
#include "NeoFonts.h"
#include "TagEditorFixture.h"
#include "WorkTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using pemo::test::joined;
using pemo::test::TagEditorCard;
using pemo::ui::presets::TagEditor;

namespace
{
const juce::String times = juce::String::fromUTF8 ("\xc3\x97");
} // namespace

TEST (TagEditor, TypedTextIsSplitTrimmedAndKeptFreeOfDuplicates)
{
    TagEditorCard card;
    auto& tags = card.tags;

    // Commas split, spaces go, empty pieces vanish; reading the tags takes the typed text over.
    card.typeText ("  bass , ,\tPad ,lead ,");
    EXPECT_EQ (joined (tags.getTags()), "bass, Pad, lead");
    EXPECT_TRUE (tags.getInput().isEmpty());

    // The same tags in other letter case add nothing; only ASCII letters fold, so the two
    // spellings of a non-ASCII letter are two tags.
    card.typeText ("BASS, pad, LEAD, \xc3\x96lpad, \xc3\xb6lpad, \xc3\x96LPAD");
    EXPECT_EQ (joined (tags.getTags()), "bass, Pad, lead, \xc3\x96lpad, \xc3\xb6lpad");

    // setTags cleans its list the same way, clears the field and closes the popup.
    tags.setSuggestions ({ "keys", "keyboard" });
    card.typeText ("key");
    ASSERT_TRUE (tags.isPopupShowing());
    tags.setTags ({ " Keys ", "keys", "", "  \r\n", "Bass" });
    EXPECT_EQ (joined (tags.getTags()), "keys, Bass");
    EXPECT_FALSE (tags.getPopup().isVisible());
    EXPECT_TRUE (tags.getInput().isEmpty());

    // One chip per tag: the tag, two spaces and a multiplication sign.
    ASSERT_EQ (tags.getNumChips(), 2);
    EXPECT_EQ (tags.getChip (0)->getButtonText(), "keys  " + times);
    EXPECT_EQ (tags.getChip (1)->getTooltip(), "Remove Bass");
    EXPECT_EQ (tags.getChip (1)->getMouseCursor(), juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (tags.getChip (2), nullptr);

    // Nothing typed, nothing added.
    card.typeText ("   ");
    EXPECT_EQ (tags.getTags().size(), 2u);
}

TEST (TagEditor, TagsTakeTheVocabularysSpelling)
{
    TagEditorCard card;
    card.tags.setSuggestions ({ "Pad", "bass", "Ambient" });
    card.typeText ("PAD");
    EXPECT_EQ (joined (card.tags.getTags()), "Pad");
    card.tags.setTags ({ "AMBIENT", "lead" });
    EXPECT_EQ (joined (card.tags.getTags()), "Ambient, lead");
}

TEST (TagEditor, SuggestionsPrefixFirstAtMostSixExactMatchPreselected)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> vocabulary;
        std::vector<std::string> tags;
        const char* typed;
        const char* shown;
        int highlighted;
    };
    const Row rows[] = {
        { "starting before containing, the rest not at all", { "Keys", "Swarm", "Pad", "Warm" }, {}, "war", "Warm, Swarm", -1 },
        { "containing ones that sort first still come after", { "abass", "bass drum", "Bassline", "contrabass" }, {}, "bass", "bass drum, Bassline, abass, contrabass", -1 },
        { "at most six", { "a1", "a2", "a3", "a4", "a5", "a6", "a7", "ba" }, {}, "a", "a1, a2, a3, a4, a5, a6", -1 },
        { "an exact match is highlighted at once", { "pads", "Pad", "spad" }, {}, "PAD ", "Pad, pads, spad", 0 },
        { "a tag already in the list is never offered", { "Swarm", "Warm" }, { "warm" }, "war", "Swarm", -1 },
        { "sorted by folded bytes", { "beta", "Zeta", "alpine", "_a", "Alpha" }, {}, "a", "Alpha, alpine, _a, beta, Zeta", -1 },
        { "an empty field offers nothing", { "pad" }, {}, "", "", -1 },
        { "nor does one of spaces", { "pad", " " }, {}, "   ", "", -1 },
        { "nothing matches", { "pad" }, {}, "zz", "", -1 },
    };
    for (const auto& row : rows)
    {
        TagEditorCard card;
        card.tags.setTags (row.tags);
        card.tags.setSuggestions (row.vocabulary);
        card.typeText (row.typed);
        EXPECT_EQ (card.shown(), row.shown) << row.what;
        EXPECT_EQ (card.tags.getHighlightedSuggestion(), row.highlighted) << row.what;
        EXPECT_EQ (card.tags.isPopupShowing(), *row.shown != 0) << row.what;
        EXPECT_EQ (card.tags.getPopup().isVisible(), *row.shown != 0) << row.what;
    }
}

TEST (TagEditor, RemovedTagIsOfferedAgain)
{
    TagEditorCard card;
    card.tags.setSuggestions ({ "Warm", "Swarm" });
    card.tags.setTags ({ "Warm" });
    card.typeText ("war");
    EXPECT_EQ (card.shown(), "Swarm");

    // A chip's click removes its tag once the click has returned.
    card.tags.getChip (0)->onClick();
    EXPECT_EQ (card.tags.getNumChips(), 1) << "the chip outlives its own click";
    pemo::test::runPendingMessages();
    EXPECT_EQ (card.tags.getNumChips(), 0);
    EXPECT_EQ (card.shown(), "Warm, Swarm");
}

TEST (TagEditor, ChipClickAfterTheTagsChangedRemovesNothing)
{
    TagEditorCard card;
    card.tags.setTags ({ "bass", "pad" });
    auto* stale = card.tags.getChip (0);
    stale->onClick();
    // The owner replaces the tags before the removal runs: the old chip stands for nothing.
    card.tags.setTags ({ "keys", "lead" });
    pemo::test::runPendingMessages();
    EXPECT_EQ (joined (card.tags.getTags()), "keys, lead");

    // A removal still pending when the tag editor goes does nothing either.
    auto other = std::make_unique<TagEditorCard>();
    other->tags.setTags ({ "bass" });
    other->tags.getChip (0)->onClick();
    other.reset();
    pemo::test::runPendingMessages();
}

TEST (TagEditor, PopupGeometryFollowsTheField)
{
    struct Row { int editorWidth; int chips; juce::Rectangle<int> popup; };
    const Row rows[] = {
        // The field at (10, 10) in the editor, which sits at (20, 30) in the card.
        { 300, 0, { 30, 68, 280, 24 * 2 + 2 } },
        { 150, 0, { 30, 68, 220, 24 * 2 + 2 } },   // never narrower than 220
        { 500, 0, { 30, 68, 320, 24 * 2 + 2 } },   // never wider than 320
    };
    for (const auto& row : rows)
    {
        TagEditorCard card;
        card.tags.setSize (row.editorWidth, 46);
        card.tags.setSuggestions ({ "pad", "spade" });
        card.typeText ("pa");
        EXPECT_EQ (card.tags.getPopup().getBounds(), row.popup) << row.editorWidth;
        EXPECT_EQ (card.tags.getPopup().getParentComponent(), &card);
    }

    // When the field moves (here onto the next row, as the editor narrows), the popup follows.
    TagEditorCard card;
    card.tags.setSize (300, 78);
    card.tags.setTags ({ "bass" });
    card.tags.setSuggestions ({ "pad", "spade", "paddle" });
    card.typeText ("pa");
    const auto before = card.tags.getInput().getBounds();
    ASSERT_EQ (before.getY(), 10) << "the field shares the chip's row";
    EXPECT_EQ (card.tags.getPopup().getBounds(), juce::Rectangle<int> (20 + before.getX(), 68, juce::jlimit (220, 320, before.getWidth()), 24 * 3 + 2));
    card.tags.setSize (250, 78);
    EXPECT_EQ (card.tags.getInput().getBounds(), juce::Rectangle<int> (10, 42, 230, 26));
    EXPECT_EQ (card.tags.getPopup().getBounds(), juce::Rectangle<int> (30, 30 + 42 + 26 + 2, 230, 24 * 3 + 2));
}

TEST (TagEditor, ChipsFlowAndWrap)
{
    TagEditorCard card;
    auto& tags = card.tags;
    tags.setSize (300, 110);
    tags.setTags ({ "bass", "pad", "a much longer tag than these", "keys" });

    // Left to right from (10, 10) with 6 px gaps, 280 px to a row, rows 32 px apart; a chip is
    // as wide as its text in 11 px bold plus 16.
    pemo::ui::presets::ChipLookAndFeel look;
    look.fontCallback = [] (float height, bool bold) { return pemo::ui::makeNeoFont (height, bold); };
    int x = 10, y = 10;
    for (int i = 0; i < tags.getNumChips(); ++i)
    {
        auto* chip = tags.getChip (i);
        const int w = look.chipWidth (chip->getButtonText());
        if (x > 10 && x + w > 290)
        {
            x = 10;
            y += 32;
        }
        EXPECT_EQ (chip->getBounds(), juce::Rectangle<int> (x, y, w, 26)) << i;
        x += w + 6;
    }
    EXPECT_GT (tags.getChip (3)->getY(), 10) << "the row wrapped";

    // The field takes the rest of the row when 180 px or more are left, else the next row.
    const auto field = tags.getInput().getBounds();
    if (290 - x >= 180)
        EXPECT_EQ (field, juce::Rectangle<int> (x, y, 290 - x, 26));
    else
        EXPECT_EQ (field, juce::Rectangle<int> (10, y + 32, 280, 26));

    // A chip wider than the row is cut to it.
    tags.setTags ({ std::string (200, 'w') });
    EXPECT_EQ (tags.getChip (0)->getBounds(), juce::Rectangle<int> (10, 10, 280, 26));
    EXPECT_EQ (tags.getInput().getBounds(), juce::Rectangle<int> (10, 42, 280, 26));
}

TEST (TagEditor, ChipColoursFromTheTagColourOrTheRecord)
{
    TagEditorCard card;
    TagEditor::Colours colours;
    colours.chip = juce::Colour (0xFF241030u);
    colours.chipOutline = juce::Colour (0xFF3C2148u);
    colours.chipText = juce::Colour (0xFFF2EAF4u);
    card.tags.setColours (colours);
    card.tags.setTags ({ "bass" });
    auto* chip = card.tags.getChip (0);
    EXPECT_EQ (chip->findColour (juce::TextButton::buttonColourId), colours.chip);
    EXPECT_EQ (chip->findColour (juce::TextButton::buttonOnColourId), colours.chipOutline);
    EXPECT_EQ (chip->findColour (juce::TextButton::textColourOffId), colours.chipText);

    // With a colour per tag the text is near-black on light yellow, near-white on dark blue.
    card.tags.tagColour = [] (const std::string& tag) {
        return tag == "sun" ? juce::Colour (0xFFFFF3A0u) : juce::Colour (0xFF1A237Eu);
    };
    card.tags.setTags ({ "sun", "night" });
    const juce::Colour nearBlack (0xFF121216u), nearWhite (0xFFF5F5F7u);
    EXPECT_EQ (card.tags.getChip (0)->findColour (juce::TextButton::textColourOffId), nearBlack);
    EXPECT_EQ (card.tags.getChip (0)->findColour (juce::TextButton::buttonOnColourId), nearBlack.withAlpha (0.35f));
    EXPECT_EQ (card.tags.getChip (1)->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF1A237Eu));
    EXPECT_EQ (card.tags.getChip (1)->findColour (juce::TextButton::textColourOffId), nearWhite);
}

TEST (TagEditor, FieldColoursFontAndIndents)
{
    TagEditorCard card;
    TagEditor::Colours colours;
    colours.inputBackground = juce::Colour (0xFF0C040Fu);
    colours.inputText = juce::Colour (0xFFF2EAF4u);
    colours.outline = juce::Colour (0xFF3C2148u);
    colours.accent = juce::Colour (0xFFFFE135u);
    colours.caret = juce::Colour (0xFFFF2D78u);
    colours.placeholderText = juce::Colour (0xB3BFA9C9u);
    std::vector<float> heights;
    card.tags.fontProvider = [&heights] (float height, bool bold) {
        heights.push_back (height);
        return pemo::ui::makeNeoFont (height, bold);
    };
    card.tags.setColours (colours);

    auto& field = card.tags.getInput();
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), colours.inputBackground);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), colours.inputText);
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightedTextColourId), colours.inputText);
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), colours.accent.withAlpha (0.35f));
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), colours.outline);
    EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), colours.accent);
    EXPECT_EQ (field.findColour (juce::CaretComponent::caretColourId), colours.caret);
    EXPECT_EQ (field.getTextToShowWhenEmpty(), "Add a tag, Enter to add");
    EXPECT_FLOAT_EQ (field.getFont().getHeight(), 14.0f);
    EXPECT_EQ (field.getLeftIndent(), 8);
    EXPECT_EQ (field.getTopIndent(), 0);
    EXPECT_EQ (field.getJustificationType(), juce::Justification::centredLeft);
    // The owner's font function served the field.
    EXPECT_NE (std::find (heights.begin(), heights.end(), 14.0f), heights.end());
}

TEST (TagEditor, BeforeColoursOnlyTheGreyHintShows)
{
    TagEditorCard card;
    card.tags.setSuggestions ({ "pad" });
    const auto image = pemo::test::paintComponent (card);
    int hint = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() == 0)
                continue;
            ++hint;
            if (pixel.getAlpha() < 64)
                continue; // too faint to tell its colour after premultiplying
            EXPECT_TRUE (std::abs (pixel.getRed() - 0x80) <= 2 && pixel.getRed() == pixel.getGreen() && pixel.getGreen() == pixel.getBlue())
                << x << ", " << y << ": " << pixel.toDisplayString (true);
        }
    EXPECT_GT (hint, 50);
}

TEST (TagEditor, PopupBelongsToTheHostWhileTheEditorLives)
{
    juce::Component host;
    auto editor = std::make_unique<TagEditor> (host);
    host.addAndMakeVisible (*editor);
    auto* popup = &editor->getPopup();
    EXPECT_EQ (popup->getParentComponent(), &host);
    EXPECT_FALSE (popup->isVisible());
    EXPECT_FALSE (popup->getWantsKeyboardFocus());
    EXPECT_FALSE (popup->getMouseClickGrabsKeyboardFocus());

    // Hiding the editor closes the popup.
    editor->setBounds (0, 0, 300, 46);
    editor->setSuggestions ({ "pad" });
    editor->getInput().setText ("p", true);
    pemo::test::runPendingMessages();
    EXPECT_TRUE (popup->isVisible());
    editor->setVisible (false);
    EXPECT_FALSE (popup->isVisible());

    editor.reset();
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

// A preset of tens of thousands of tags (a broken generator's, a hostile download's): the tag
// editor takes them in, offers suggestions and adds and removes tags in about the time it takes
// to copy them, makes chips only for the tags that lie within its bounds, and keeps every tag.
TEST (TagEditor, ManyTagsAreTakenInAtOnceAndOnlyTheChipsInViewAreMade)
{
    constexpr int count = 20'000;
    constexpr double longestAllowedMs = 50.0;
    // "t100000", "t100001", ...
    const auto numbered = [] (char letter, int i) { return std::string (1, letter).append (std::to_string (i)); };
    std::vector<std::string> many, vocabulary;
    for (int i = 0; i < count; ++i)
        many.push_back (numbered ('t', 100'000 + i));
    many.push_back ("T100007");             // a duplicate in other letter case
    many.push_back ("  t100008 ");
    for (int i = 0; i < 5'000; ++i)
        vocabulary.push_back (numbered ('v', i));
    vocabulary.push_back ("Warm");
    vocabulary.push_back ("T100003");       // the library's spelling wins

    TagEditorCard card;
    auto& tags = card.tags;
    tags.setSuggestions (vocabulary);
    double longest = 0;
    const auto timed = [&] (const std::function<void()>& step) {
        longest = std::max (longest, pemo::test::threadMilliseconds (step));
    };

    timed ([&] { tags.setTags (many); });
    const auto kept = tags.getTags();
    ASSERT_EQ (kept.size(), size_t (count));
    EXPECT_EQ (kept[3], "T100003");
    EXPECT_EQ (kept.back(), numbered ('t', 100'000 + count - 1));

    // The first tags in order, as many as begin within the 300 x 46 editor: one row of them, and
    // the top 4 px of the next.
    const auto expectChipsInView = [&] (const std::vector<std::string>& list, const char* where) {
        ASSERT_GT (tags.getNumChips(), 0) << where;
        EXPECT_LT (tags.getNumChips(), 100) << where;
        for (int i = 0; i < tags.getNumChips(); ++i)
        {
            auto* chip = tags.getChip (i);
            if (chip->getButtonText() != juce::String (list[(size_t) i]) + "  " + times
                || ! tags.getLocalBounds().intersects (chip->getBounds()))
            {
                ADD_FAILURE() << where << ": chip " << i << " \"" << chip->getButtonText() << "\" at " << chip->getBounds().toString();
                break;
            }
        }
    };
    expectChipsInView (kept, "after setTags");
    EXPECT_EQ (tags.getChip (tags.getNumChips() - 1)->getY(), 42);

    // Typing is offered the vocabulary's tags, and Tab adds one at the end.
    timed ([&] { card.typeText ("war"); });
    EXPECT_EQ (card.shown(), "Warm");
    timed ([&] { tags.getInput().keyPressed (juce::KeyPress (juce::KeyPress::tabKey)); });
    timed ([&] { card.typeText ("t10000"); });
    EXPECT_EQ (card.shown(), "") << "the one suggestion that matches is in the list already";
    timed ([&] { card.typeText (""); });
    EXPECT_EQ (tags.getTags().back(), "Warm");
    EXPECT_EQ (tags.getTags().size(), size_t (count + 1));

    // Backspace in the empty field takes the last tag, which has no chip.
    timed ([&] { tags.getInput().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)); });
    EXPECT_EQ (tags.getTags().size(), size_t (count));
    EXPECT_EQ (tags.getTags().back(), kept.back());

    // A taller editor shows more rows, and so more chips; a chip's click removes its own tag.
    timed ([&] { tags.setSize (300, 46 + 2 * 32); });
    const int shownBefore = tags.getNumChips();
    expectChipsInView (kept, "taller");
    EXPECT_EQ (tags.getChip (shownBefore - 1)->getY(), 10 + 3 * 32);
    tags.getChip (1)->onClick();
    timed ([&] { pemo::test::runPendingMessages(); });
    const auto afterRemoval = tags.getTags();
    ASSERT_EQ (afterRemoval.size(), size_t (count - 1));
    EXPECT_EQ (afterRemoval[1], kept[2]);
    expectChipsInView (afterRemoval, "after a removal");

    std::cout << "Longest step over " << count << " tags: " << longest << " ms\n";
    EXPECT_LT (longest, longestAllowedMs);
}
