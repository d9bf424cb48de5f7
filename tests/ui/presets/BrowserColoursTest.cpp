/*
 * Checks how the preset browser gets its colours and fonts and puts them on its widgets. An id is
 * looked up on the browser component, then through a matching kit id down to the kit palette, and
 * text colours may then be shifted until they reach a contrast ratio on their background. The
 * styling tests set a few ids on a bare juce::Component, style a separate widget or ask for a
 * colour set, and read the result back. Expected colours are mostly literals, so a changed palette
 * entry or rule shows up here. Each test builds its own components, so their order does not
 * matter.
 */
#include "BrowserColours.h"
#include "ComponentImages.h"
#include "NeoContrast.h"
#include "NeoFonts.h"
#include "NeoPalette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pemo::ui::presets;
using juce::Colour;
using Ids = BrowserColours;

namespace
{
// A look-and-feel that sets one colour id, to show where colourFor looks.
struct LookWith : juce::LookAndFeel_V4
{
    LookWith (int id, Colour colour) { setColour (id, colour); }
};

// Keeps a component together with the look-and-feel it uses, so a lookup can be tried with a
// colour set on the look-and-feel, on the component or on both.
struct OnLook
{
    juce::Component component;
    LookWith look;
    OnLook (int id, Colour colour) : look (id, colour) { component.setLookAndFeel (&look); }
    // Members are destroyed in reverse order, so look goes before component. The component has to
    // let go of it first, as JUCE asserts in debug builds when a look-and-feel is destroyed while
    // still in use.
    ~OnLook() { component.setLookAndFeel (nullptr); }
};

float ratio (Colour a, Colour b)
{
    return pemo::ui::neoContrastRatio (a, b);
}
} // namespace

TEST (BrowserColours, FourteenIdsFallBackToTheKitPalette)
{
    struct Row { int id; int kitId; juce::uint32 kitColour; };
    // The mapping is no fixed offset, so each pair is spelled out. Several browser ids share a kit
    // id: 0x6bc30004, 0x6bc3000b and 0x6bc3000d all lead to the accent 0x6bc10004, while
    // 0x6bc10005 is the target of none.
    const Row rows[] = {
        { 0x6bc30000, 0x6bc10000, 0xFF120716 }, { 0x6bc30001, 0x6bc10001, 0xFF1A0B1F },
        { 0x6bc30002, 0x6bc10002, 0xFF241030 }, { 0x6bc30003, 0x6bc10003, 0xFF3C2148 },
        { 0x6bc30004, 0x6bc10004, 0xFFFFE135 }, { 0x6bc30005, 0x6bc10006, 0xFFFFFFFF },
        { 0x6bc30006, 0x6bc10007, 0xFFF2EAF4 }, { 0x6bc30007, 0x6bc10008, 0xFFBFA9C9 },
        { 0x6bc30008, 0x6bc10009, 0xFF000000 }, { 0x6bc30009, 0x6bc1000b, 0xFF0C040F },
        { 0x6bc3000a, 0x6bc1000a, 0xFFFF7A7A }, { 0x6bc3000b, 0x6bc10004, 0xFFFFE135 },
        { 0x6bc3000c, 0x6bc10002, 0xFF241030 }, { 0x6bc3000d, 0x6bc10004, 0xFFFFE135 },
    };
    // A browser id added without a row here stops the build. The rows must also stay in id order,
    // because the loop compares row i with defaults[i].
    static_assert (std::size (rows) == Ids::numColours);
    EXPECT_EQ (Ids::activeChipColourId, 0x6bc3000d);

    juce::Component browser;
    const auto defaults = defaultBrowserColours();
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ (browserFallbackColourId (row.id), row.kitId) << std::hex << row.id;
        EXPECT_EQ (colourFor (browser, row.id).getARGB(), row.kitColour) << std::hex << row.id;
        EXPECT_EQ (defaults[i].getARGB(), row.kitColour) << std::hex << row.id;
    }

    // Any other id stands for the kit backdrop.
    for (const int other : { 0, 0x6bc2ffff, 0x6bc3000e })
    {
        // 0x6bc2ffff is one below the first browser id and 0x6bc3000e one past the last, so both
        // edges of the range are covered.
        EXPECT_EQ (browserFallbackColourId (other), 0x6bc10000) << std::hex << other;
        EXPECT_EQ (colourFor (browser, other).getARGB(), 0xFF120716u) << std::hex << other;
    }
}

TEST (BrowserColours, ColourForLooksAtTheComponentThenTheKitIdNeverTheParent)
{
    const Colour own (0xFF102030u), kit (0xFF405060u);
    const int accent = Ids::accentColourId, kitAccent = pemo::ui::accentColourId;

    // The rows follow the order of precedence: browser id on the component, browser id on its
    // look-and-feel, kit id on the component, kit id on the look-and-feel, kit palette. The second
    // row sets a kit colour on the component itself and still expects the look-and-feel's browser
    // id to win. Each lambda builds its component afresh, so no colour leaks from one row to the
    // next.
    struct Row { const char* where; std::function<Colour()> lookUp; Colour expected; };
    const Row rows[] = {
        { "own browser id", [&] { juce::Component c; c.setColour (accent, own); c.setColour (kitAccent, kit); return colourFor (c, accent); }, own },
        { "look-and-feel's browser id", [&] { OnLook c (accent, own); c.component.setColour (kitAccent, kit); return colourFor (c.component, accent); }, own },
        { "own kit id", [&] { juce::Component c; c.setColour (kitAccent, kit); return colourFor (c, accent); }, kit },
        { "look-and-feel's kit id", [&] { OnLook c (kitAccent, kit); return colourFor (c.component, accent); }, kit },
        { "nothing set: the kit palette", [&] { juce::Component c; return colourFor (c, accent); }, Colour (0xFFFFE135u) },
        { "a parent's colour is not inherited", [&] {
              // The parent sets both the browser id and the kit id, so the palette yellow can come
              // back only if neither step of the lookup climbs to the parent.
              juce::Component parent, child;
              parent.addChildComponent (child);
              parent.setColour (accent, own);
              parent.setColour (kitAccent, kit);
              return colourFor (child, accent);
          }, Colour (0xFFFFE135u) },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.lookUp().getARGB(), row.expected.getARGB()) << row.where;
}

TEST (BrowserColours, SetAndResetTheFourteen)
{
    juce::Component browser;
    BrowserColourSet theme;
    // Gives fourteen different opaque greys, from 0xFF111111 at i = 0 to 0xFFEEEEEE at i = 13, so
    // a colour stored under a neighbour's id would be noticed.
    for (int i = 0; i < Ids::numColours; ++i)
        theme[(size_t) i] = Colour (0xFF000000u | (juce::uint32) (0x111111 * (i + 1) & 0xFFFFFF));

    setBrowserColours (browser, theme);
    for (int i = 0; i < Ids::numColours; ++i)
        EXPECT_EQ (colourFor (browser, Ids::firstColourId + i), theme[(size_t) i]) << i;

    removeBrowserColours (browser);
    const auto defaults = defaultBrowserColours();
    for (int i = 0; i < Ids::numColours; ++i)
    {
        // Comparing colours alone would not prove the removal: defaults written onto the component
        // would read the same, yet would hide whatever a look-and-feel sets.
        EXPECT_FALSE (browser.isColourSpecified (Ids::firstColourId + i)) << i;
        EXPECT_EQ (colourFor (browser, Ids::firstColourId + i), defaults[(size_t) i]) << i;
    }
}

TEST (BrowserColours, TagHashAndPaletteIndex)
{
    struct Row { const char* tag; std::uint64_t hash; size_t indexOfFive; };
    // The index column equals the hash modulo the palette size of five. As 16 leaves remainder 1
    // when divided by 5, the hex digits can simply be summed: those of "bass" give 121, and 121 %
    // 5 = 1. In the escaped rows \x96 ends where it should only because l and L are no hex digits;
    // a following letter from a to f would be read into the escape.
    const Row rows[] = {
        { "bass", 0xd0061daf8b2e91e4ull, 1 },
        { "BASS", 0xd0061daf8b2e91e4ull, 1 },
        { "Pad", 0x7220d3515efa54b4ull, 1 },
        { "", 0x14650fb0739d0383ull, 3 },
        { "lead", 0xc2109d26a2b2c95dull, 4 },
        { "keys", 0x914da5eb40b5836bull, 0 },
        // Only A-Z fold: the bytes of Ö (C3 96) and ö (C3 B6) stay apart, whatever the locale.
        { "\xc3\x96lpad", 0xae9fa0e0913940dbull, 2 },
        { "\xc3\x96LPAD", 0xae9fa0e0913940dbull, 2 },
        { "\xc3\xb6lpad", 0xc4e488421b4fe83bull, 3 },
    };
    const std::vector<Colour> palette { Colour (0xFF000001u), Colour (0xFF000002u), Colour (0xFF000003u),
                                        Colour (0xFF000004u), Colour (0xFF000005u) };
    for (const auto& row : rows)
    {
        EXPECT_EQ (tagHash (row.tag), row.hash) << row.tag;
        const auto colour = tagColourFor (palette, row.tag);
        // Must stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE (colour.has_value()) << row.tag;
        EXPECT_EQ (*colour, palette[row.indexOfFive]) << row.tag;
    }

    // Without a palette no tag has a colour of its own.
    EXPECT_FALSE (tagColourFor ({}, "bass").has_value());
    // A palette of one colours everything alike.
    EXPECT_EQ (tagColourFor ({ Colour (0xFF00FF00u) }, "anything"), Colour (0xFF00FF00u));
}

TEST (BrowserColours, AdjustForContrastReachesTheRatioOrGivesTheReadableColour)
{
    // The fixed seed repeats the same 20000 cases on every run, so a failure can be reproduced and
    // the two counts checked at the end stay the same.
    juce::Random random (20261012);
    int adjusted = 0, fellBack = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Keeps the low 32 bits, so alpha is random too, whereas the background is forced opaque.
        // The wanted ratio cycles through 3, 4.5 and 7 with i.
        const Colour colour ((juce::uint32) random.nextInt64());
        const Colour background ((juce::uint32) random.nextInt() | 0xFF000000u);
        const float wanted = i % 3 == 0 ? 3.0f : i % 3 == 1 ? 4.5f : 7.0f;
        const auto result = adjustForContrast (colour, background, wanted);
        const auto readable = pemo::ui::neoReadableTextColour (background);

        // Holds for each way out of the function: unchanged, adjusted or fallen back, the result
        // keeps the alpha of the colour passed in.
        ASSERT_EQ (result.getAlpha(), colour.getAlpha()) << colour.toDisplayString (true) << " on " << background.toDisplayString (false);
        if (ratio (colour, background) >= wanted)
        {
            ASSERT_EQ (result, colour) << "a colour that reads already comes back unchanged";
            continue;
        }
        // The readable colour is accepted here without measuring its ratio, so callers can count
        // on the wanted ratio only when the result is an adjusted colour. An adjustment that
        // happens to land on the readable colour is counted as a fallback as well.
        if (result == readable.withAlpha (colour.getAlpha()))
        {
            ++fellBack;
            continue;
        }
        ++adjusted;
        // Measured on the finished colour and without slack, so rounding to 8-bit channels must
        // not drop it below the wanted ratio.
        ASSERT_GE (ratio (result, background), wanted) << colour.toDisplayString (true) << " on " << background.toDisplayString (false);
        // Same hue, moved towards the side the readable text colour is on.
        const bool lighter = pemo::ui::neoRelativeLuminance (readable) > 0.5f;
        // The 0.01 forgives rounding when the colour should get lighter. When it should get darker
        // the test is strict: brightness has to fall by more than 0.01.
        EXPECT_EQ (result.getBrightness() >= colour.getBrightness() - 0.01f, lighter)
            << colour.toDisplayString (true) << " on " << background.toDisplayString (false);
        // Hue means little in greyish or very dark colours, where one 8-bit step can swing it far,
        // so only clearly coloured results are compared.
        if (colour.getSaturation() > 0.2f && result.getSaturation() > 0.2f && result.getBrightness() > 0.2f)
        {
            const float hueDistance = std::abs (result.getHue() - colour.getHue());
            // Hue is a circle from 0 to 1, so the shorter way round counts: 0.995 and 0.005 differ
            // by 0.99 directly but by only 0.01 across the wrap, which passes.
            EXPECT_LT (std::min (hueDistance, 1.0f - hueDistance), 0.02f)
                << colour.toDisplayString (true) << " -> " << result.toDisplayString (true);
        }
    }
    // Both ways out were taken.
    EXPECT_GT (adjusted, 1000);
    // Guards against a loop that passes without ever having taken the fallback branch.
    EXPECT_GT (fellBack, 10);
}

TEST (BrowserColours, AdjustForContrastExamples)
{
    // By the WCAG formula this field has a relative luminance of about 0.195. White on it reaches
    // only about 4.3:1 and black about 4.9:1, so 4.5 can be met only by going darker.
    const Colour greyText (0xFF8A8A8Au), greyField (0xFF7A7A7Au);
    // Near-black suits this field better, so the text goes darker, hue and all.
    const auto darker = adjustForContrast (greyText, greyField, 4.5f);
    EXPECT_GE (ratio (darker, greyField), 4.5f);
    EXPECT_LT (darker.getBrightness(), greyText.getBrightness());

    // A blue on a dark field brightens and stays blue.
    const Colour blue (0xFF2040A0u), dark (0xFF181818u);
    // The blue starts at about 1.9:1 on this field by the WCAG formula, so it has a long way to go
    // and its hue could easily drift.
    const auto brighter = adjustForContrast (blue, dark, 4.5f);
    EXPECT_GE (ratio (brighter, dark), 4.5f);
    EXPECT_GT (brighter.getBrightness(), blue.getBrightness());
    EXPECT_NEAR (brighter.getHue(), blue.getHue(), 0.01f);

    // The preset bar's 7:1 asks more than the browser's 4.5:1.
    const auto seven = adjustForContrast (blue, dark, 7.0f);
    EXPECT_GE (ratio (seven, dark), 7.0f);
    // Both calls start from the same blue, and on a dark field a higher ratio needs more light, so
    // the 7:1 result must be the brighter one.
    EXPECT_GT (seven.getBrightness(), brighter.getBrightness());

    // Light text that already reads stays as it is.
    EXPECT_EQ (adjustForContrast (Colour (0xFFF2EAF4u), Colour (0xFF0C040Fu), 4.5f), Colour (0xFFF2EAF4u));
}

TEST (BrowserColours, FontsAreTheKits)
{
    const auto bold = fontFor (13.0f, true);
    EXPECT_FLOAT_EQ (bold.getHeight(), 13.0f);
    EXPECT_TRUE (bold.getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));
    // Compares typeface pointers, not names, so a font of the same name loaded as a second object
    // would fail.
    EXPECT_EQ (bold.getTypefacePtr(), pemo::ui::neoTypeface (true));
    EXPECT_EQ (fontFor (15.0f, false).getTypefacePtr(), pemo::ui::neoTypeface (false));
}

TEST (BrowserColours, StyleTextEditorForSearchBoxAndCardFields)
{
    juce::Component browser;
    browser.setColour (Ids::fieldColourId, Colour (0xFF202020u));
    browser.setColour (Ids::fieldTextColourId, Colour (0xFF303030u)); // unreadable on the field
    browser.setColour (Ids::accentColourId, Colour (0xFFFF2D78u));
    browser.setColour (Ids::borderColourId, Colour (0xFF445566u));
    browser.setColour (Ids::primaryTextColourId, Colour (0xFFFAFAFAu));

    struct Row { TextFieldRole role; float fontHeight; int indent; };
    const Row rows[] = { { TextFieldRole::searchBox, 17.0f, 14 }, { TextFieldRole::cardField, 15.0f, 8 } };
    for (const auto& row : rows)
    {
        juce::TextEditor field;
        // JUCE's editor keeps font and colour with each stretch of text, and setting them applies
        // only to what is inserted later. Text put in before the styling shows whether the
        // existing stretch is restyled too.
        field.setText ("typed before styling");
        styleTextEditor (browser, field, row.role);

        EXPECT_FLOAT_EQ (field.getFont().getHeight(), row.fontHeight);
        EXPECT_EQ (field.getLeftIndent(), row.indent);
        EXPECT_EQ (field.getTopIndent(), 0);
        EXPECT_EQ (field.getJustificationType(), juce::Justification::centredLeft);

        const auto text = field.findColour (juce::TextEditor::textColourId);
        // The text colour set on the browser, 0x303030 on 0x202020, must not come through as it
        // is; only the ratio is checked, not the exact shade.
        EXPECT_GE (ratio (text, Colour (0xFF202020u)), 4.5f);
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), Colour (0xFF202020u));
        EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), Colour (0xFFFF2D78u).withAlpha (0.35f));
        EXPECT_EQ (field.findColour (juce::TextEditor::highlightedTextColourId), Colour (0xFFFAFAFAu));
        EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), Colour (0xFF445566u));
        EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), Colour (0xFFFF2D78u));
        EXPECT_EQ (field.findColour (juce::CaretComponent::caretColourId), Colour (0xFFFF2D78u));

        // Text typed before takes the new colour and font too.
        field.setSize (300, 34);
        const auto image = pemo::test::paintComponent (field);
        // Glyph edges blend into the field, so the match is loose (40) and a modest number of
        // pixels is enough.
        EXPECT_GT (pemo::test::countPixels (image, image.getBounds(), text, 40), 20);
    }
}

TEST (BrowserColours, ButtonsAndScrollBars)
{
    juce::Component browser;
    browser.setColour (Ids::accentColourId, Colour (0xFFFFE135u));
    browser.setColour (Ids::mutedTextColourId, Colour (0xFF9988AAu));
    browser.setColour (Ids::borderColourId, Colour (0xFF3C2148u));
    // The readable text on the yellow accent. The save button uses it in both states, the close
    // button only when on, since only then does the accent fill it.
    const Colour nearBlack (0xFF121216u);

    juce::TextButton save, close;
    styleAccentButton (browser, save);
    styleFlatButton (browser, close);
    EXPECT_EQ (save.findColour (juce::TextButton::buttonColourId), Colour (0xFFFFE135u));
    EXPECT_EQ (save.findColour (juce::TextButton::buttonOnColourId), Colour (0xFFFFE135u));
    EXPECT_EQ (save.findColour (juce::TextButton::textColourOffId), nearBlack);
    EXPECT_EQ (save.findColour (juce::TextButton::textColourOnId), nearBlack);
    EXPECT_EQ (close.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (close.findColour (juce::TextButton::buttonOnColourId), Colour (0xFFFFE135u));
    EXPECT_EQ (close.findColour (juce::TextButton::textColourOffId), Colour (0xFF9988AAu));
    EXPECT_EQ (close.findColour (juce::TextButton::textColourOnId), nearBlack);

    juce::ScrollBar bar (true);
    styleScrollBar (browser, bar);
    EXPECT_EQ (bar.findColour (juce::ScrollBar::thumbColourId), Colour (0xFFFFE135u));
    EXPECT_EQ (bar.findColour (juce::ScrollBar::trackColourId), Colour (0xFF3C2148u).withAlpha (0.4f));
    EXPECT_EQ (bar.findColour (juce::ScrollBar::backgroundColourId), juce::Colours::transparentBlack);
}

TEST (BrowserColours, ChipColourRules)
{
    // The kit palette throughout: list 0x241030, border 0x3C2148, chips 0x241030, active chips
    // the accent 0xFFE135, field text 0xF2EAF4 (readable on the dark chips as it is).
    juce::Component browser;
    const Colour list (0xFF241030u), border (0xFF3C2148u), accent (0xFFFFE135u), fieldText (0xFFF2EAF4u);
    const Colour nearBlack (0xFF121216u), nearWhite (0xFFF5F5F7u);
    // One light and one dark tag colour, so that both near-black and near-white are called for as
    // readable text.
    const Colour yellowTag (0xFFFFE680u), blueTag (0xFF1A2A80u);
    // An inactive filter chip shows its tag colour only as a 28 % tint over the list: 0x241030
    // with 0x1A2A80 on top gives roughly 0x211746, still dark enough for the field text.
    const auto tinted = list.overlaidWith (blueTag.withAlpha (0.28f));

    struct Row
    {
        const char* chip;
        ChipKind kind;
        std::optional<Colour> palette;
        bool active;
        Colour button, outline, text;
        // Empty for row chips, which means that applyChipColours leaves the button's own on-state
        // text colour alone.
        std::optional<Colour> textOn;
    };
    // With a palette colour the kinds differ: a filter chip is filled with it only while active,
    // but a row chip is filled in both states and shows activity by its outline, full strength
    // against 0.35. Without one, both kinds share button, outline and text, and differ only in
    // textOn.
    const Row rows[] = {
        { "filter, palette, active", ChipKind::filter, yellowTag, true, yellowTag, nearBlack.withAlpha (0.5f), nearBlack, nearBlack },
        { "filter, palette, inactive", ChipKind::filter, blueTag, false, tinted, blueTag, fieldText, fieldText },
        { "filter, no palette, active", ChipKind::filter, std::nullopt, true, accent, nearBlack.withAlpha (0.5f), nearBlack, nearBlack },
        { "filter, no palette, inactive", ChipKind::filter, std::nullopt, false, list, border, fieldText, fieldText },
        { "row, palette, active", ChipKind::row, blueTag, true, blueTag, nearWhite, nearWhite, std::nullopt },
        { "row, palette, inactive", ChipKind::row, blueTag, false, blueTag, nearWhite.withAlpha (0.35f), nearWhite, std::nullopt },
        { "row, no palette, active", ChipKind::row, std::nullopt, true, accent, nearBlack.withAlpha (0.5f), nearBlack, std::nullopt },
        { "row, no palette, inactive", ChipKind::row, std::nullopt, false, list, border, fieldText, std::nullopt },
    };
    for (const auto& row : rows)
    {
        const auto colours = chipColours (browser, row.kind, row.palette, row.active);
        EXPECT_EQ (colours.button, row.button) << row.chip;
        EXPECT_EQ (colours.outline, row.outline) << row.chip;
        EXPECT_EQ (colours.text, row.text) << row.chip;
        EXPECT_EQ (colours.textOn, row.textOn) << row.chip;

        juce::TextButton chip;
        // A green that no rule produces serves as a marker: it must survive when textOn is empty
        // and be replaced when it holds a colour.
        chip.setColour (juce::TextButton::textColourOnId, Colour (0xFF00FF00u));
        applyChipColours (chip, colours);
        EXPECT_EQ (chip.findColour (juce::TextButton::buttonColourId), row.button) << row.chip;
        EXPECT_EQ (chip.findColour (juce::TextButton::textColourOnId), row.textOn.value_or (Colour (0xFF00FF00u))) << row.chip;
    }

    // Quiet chips on a light theme get darkened text.
    browser.setColour (Ids::chipColourId, Colour (0xFFEFEDE8u));
    browser.setColour (Ids::fieldTextColourId, Colour (0xFFCCCCCCu));
    const auto light = chipColours (browser, ChipKind::filter, std::nullopt, false);
    EXPECT_GE (ratio (light.text, Colour (0xFFEFEDE8u)), 4.5f);
}

TEST (BrowserColours, TagEditorColoursFromTheBrowser)
{
    juce::Component browser;
    browser.setColour (Ids::fieldColourId, Colour (0xFFFFFFFFu));
    browser.setColour (Ids::listColourId, Colour (0xFFF0F0F0u));
    // About 1.9:1 on the white field by the WCAG formula, and less on the slightly darker list, so
    // input and popup text each have to be adjusted against their own background.
    browser.setColour (Ids::fieldTextColourId, Colour (0xFFBBBBBBu));
    browser.setColour (Ids::mutedTextColourId, Colour (0xFFCCCCCCu));
    // Differs from the accent on purpose of telling them apart: chips must take this blue, while
    // caret, accent and popup highlight follow the pink.
    browser.setColour (Ids::activeChipColourId, Colour (0xFF2040A0u));
    browser.setColour (Ids::accentColourId, Colour (0xFFFF2D78u));

    const auto colours = tagEditorColours (browser);
    EXPECT_EQ (colours.background, Colour (0xFFFFFFFFu));
    EXPECT_EQ (colours.inputBackground, Colour (0xFFFFFFFFu));
    // No border colour was set on this browser, so this also covers an id that falls through to
    // the kit palette.
    EXPECT_EQ (colours.outline, colourFor (browser, Ids::borderColourId));
    EXPECT_EQ (colours.chip, Colour (0xFF2040A0u));
    EXPECT_EQ (colours.chipText, Colour (0xFFF5F5F7u));
    EXPECT_EQ (colours.chipOutline, Colour (0xFFF5F5F7u).withAlpha (0.5f));
    EXPECT_GE (ratio (colours.inputText, Colour (0xFFFFFFFFu)), 4.5f);
    EXPECT_GE (ratio (colours.popupText, Colour (0xFFF0F0F0u)), 4.5f);
    EXPECT_EQ (colours.popupBackground, Colour (0xFFF0F0F0u));
    EXPECT_EQ (colours.caret, Colour (0xFFFF2D78u));
    EXPECT_EQ (colours.accent, Colour (0xFFFF2D78u));
    EXPECT_EQ (colours.popupHighlightedText, pemo::ui::neoReadableTextColour (Colour (0xFFFF2D78u)));
    EXPECT_GE (ratio (colours.placeholderText, Colour (0xFFFFFFFFu)), 4.5f);
    // 0.7 x 255 is 178.5, so the expected alpha is made with withAlpha as well and rounds the same
    // way, instead of being written as a number.
    EXPECT_EQ (colours.placeholderText.getAlpha(), Colour (0xFF000000u).withAlpha (0.7f).getAlpha());
}
