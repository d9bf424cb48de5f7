// One PNG with the preset UI's chips, icon buttons and tag editor in their states, for a person
// to judge: build/screenshots/preset-ui-contact-sheet.png.
#include "BrowserColours.h"
#include "ComponentImages.h"
#include "IconButton.h"
#include "NeoContrast.h"
#include "PeerInput.h"
#include "TagEditor.h"

#include <gtest/gtest.h>

using namespace pemo::ui::presets;
using Ids = BrowserColours;

namespace
{
// Raw string literals, because the markup is full of double quotes. A closing parenthesis followed
// directly by a double quote would end the literal early, so edited markup must not contain that
// pair.
constexpr const char* previousIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m15 18-6-6 6-6"/></svg>)";
constexpr const char* nextIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m9 18 6-6-6-6"/></svg>)";
constexpr const char* saveIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M15.2 3a2 2 0 0 1 1.4.6l3.8 3.8a2 2 0 0 1 .6 1.4V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"/><path d="M17 21v-7a1 1 0 0 0-1-1H8a1 1 0 0 0-1 1v7"/><path d="M7 3v4a1 1 0 0 0 1 1h7"/></svg>)";

// Five opaque colours, in ARGB order. Both the chip rows and the tag editor pictures look their
// tag colours up here, so a tag can be compared between the two sections.
const std::vector<juce::Colour> tagPalette { juce::Colour (0xFFFF2D78u), juce::Colour (0xFF2DD4FFu), juce::Colour (0xFFFFE135u),
                                             juce::Colour (0xFF7CFF6Bu), juce::Colour (0xFF6B3CFFu) };

// A light theme's browser colours, to see the contrast rules at work.
BrowserColourSet lightTheme()
{
    // The fourteen values are matched to the set's members by position. Since they share one type,
    // swapping two still compiles and shows up as nothing but wrong colours in the picture.
    return { juce::Colour (0xFF141419u), juce::Colour (0xFFFCFBF8u), juce::Colour (0xFFEFEDE8u), juce::Colour (0xFFD6D3CCu),
             juce::Colour (0xFFFF2D78u), juce::Colour (0xFF141419u), juce::Colour (0xFFB0ADA6u), juce::Colour (0xFF8A877Fu),
             juce::Colour (0xFF141419u), juce::Colour (0xFFFFFFFFu), juce::Colour (0xFFD03030u), juce::Colour (0xFFFF2D78u),
             juce::Colour (0xFFFFFFFFu), juce::Colour (0xFFFF2D78u) };
}

// Paints one chip off screen in a forced state. A width of 0 means the width the look and feel
// works out for the text; a positive width overrides it, as the "ellipsis" picture does with 90.
juce::Image chipImage (const juce::Component& browser, const juce::String& text, const ChipColours& colours,
                       juce::Button::ButtonState state = juce::Button::buttonNormal, int width = 0)
{
    // Declared before the chip so that it is destroyed after it: the chip points at this object
    // while it is measured and painted.
    ChipLookAndFeel look;
    juce::TextButton chip (text);
    chip.setLookAndFeel (&look);
    applyChipColours (chip, colours);
    chip.setSize (width > 0 ? width : look.chipWidth (text), 20);
    chip.setState (state);
    // The browser's list colour is the backdrop, so translucent parts of a chip blend with the
    // colour of the theme being shown.
    auto image = pemo::test::paintComponent (chip, colourFor (browser, Ids::listColourId), 2.0f);
    // Detached before both locals go out of scope, as JUCE wants no component still using a look
    // and feel when that is deleted.
    chip.setLookAndFeel (nullptr);
    return image;
}

// Takes no browser: the colours are fixed below, which is why the icon section appears once on the
// sheet and not once per theme.
juce::Image iconImage (const char* svg, int style, juce::Button::ButtonState state, bool enabled)
{
    pemo::ui::IconButton button ("Icon", svg, style);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF120716u));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFFE135u));
    button.setPadding (16.0f);
    button.setSize (30, 30);
    button.setEnabled (enabled);
    // Must follow setEnabled. A JUCE button works its state out afresh when its enablement
    // changes, which would wipe a forced state; the "flat disabled" picture asks for buttonOver on
    // a disabled button.
    button.setState (state);
    return pemo::test::paintComponent (button, juce::Colour (0xFF3C2148u), 3.0f);
}

// Stands for the save card: panel, a "TAGS" label and the tag editor, the popup's host.
struct Card : juce::Component
{
    juce::Component& browser;
    // The editor gets the card while the card is still being built. That works because the
    // Component base is complete before the members are made, and it is also destroyed after them,
    // so the editor can add its popup to the card and take it away again.
    TagEditor tags { *this };

    explicit Card (juce::Component& b) : browser (b)
    {
        addAndMakeVisible (tags);
        // Leaves 18 px on either side: 18 + 384 + 18 = 420. The height of 78 holds two rows of 26
        // px, 6 px apart, with 10 px above and below.
        tags.setBounds (18, 34, 384, 78);
        // The height leaves room for the popup, a child of the card that would be clipped at its
        // edge. With the field on the second row the popup starts at 34 + 42 + 26 + 2 = 104, and
        // six rows of 24 px plus the outline end at 250.
        setSize (420, 270);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colourFor (browser, Ids::panelColourId));
        g.setColour (colourFor (browser, Ids::mutedTextColourId));
        g.setFont (fontFor (12.0f, true));
        g.drawText ("TAGS", 18, 18, 200, 16, juce::Justification::centredLeft);
    }
};

// Builds a fresh card for one picture. A negative number of downs paints it as set up, with no
// window and nothing typed; 0 types "pa" and leaves the popup as it opens; a higher number then
// presses Down that many times.
juce::Image tagEditorImage (juce::Component& browser, bool withPalette, bool withColours, int downs)
{
    Card card (browser);
    auto& tags = card.tags;
    tags.fontProvider = [] (float height, bool bold) { return fontFor (height, bold); };
    if (withColours)
    {
        // As the save card does it: the tag's palette colour, else the active chip colour.
        tags.tagColour = [&browser, withPalette] (const std::string& tag) {
            // An empty result has two sources, the palette being switched off or tagColourFor
            // finding no colour, and both end in the fallback on the next line.
            const auto colour = withPalette ? tagColourFor (tagPalette, tag) : std::nullopt;
            return colour.value_or (colourFor (browser, Ids::activeChipColourId));
        };
        tags.setColours (tagEditorColours (browser));
    }
    // Goes before setTags, because tags take the spelling of a vocabulary already set: "keys" and
    // "ambient" below become "Keys" and "Ambient". Typing "pa" then offers Pad, Padded Bass and
    // Spade, so Down twice highlights Padded Bass.
    tags.setSuggestions ({ "Pad", "Warm", "Padded Bass", "Bass", "Ambient", "Spade", "Keys", "Lead" });
    tags.setTags ({ "Bass", "keys", "ambient", "a rather long tag name" });

    if (downs >= 0)
    {
        // Key presses need a window and a focused field, so the card is on the desktop for this
        // block.
        pemo::test::ShownOnDesktop shown (card);
        pemo::test::PeerInput input (card);
        tags.focusInput();
        input.type ("pa");
        for (int i = 0; i < downs; ++i)
            input.key (juce::KeyPress (juce::KeyPress::downKey));
        // Painted inside the block, while the card is still shown: the popup closes when the field
        // loses the focus.
        return pemo::test::paintComponent (card);
    }
    return pemo::test::paintComponent (card);
}
} // namespace

TEST (PresetUiContactSheet, ChipsIconButtonsAndTagEditor)
{
    // No colours are set on kit, so its pictures show what colourFor gives for a component without
    // a set of its own.
    juce::Component kit, light;
    setBrowserColours (light, lightTheme());

    pemo::test::ContactSheet sheet (940, juce::Colour (0xFF202020u), juce::Colours::white);
    for (auto* browser : { &kit, &light })
    {
        const juce::String theme = browser == &kit ? "kit palette" : "light theme";
        sheet.heading ("Chips, " + theme + " (2x): states, filter chips, row chips");
        // No tag colour and not active: the plain filter chip that the next four pictures share,
        // so they differ in state or width alone.
        const auto quiet = chipColours (*browser, ChipKind::filter, std::nullopt, false);
        sheet.add (chipImage (*browser, "bass  12", quiet), "normal");
        sheet.add (chipImage (*browser, "bass  12", quiet, juce::Button::buttonOver), "hover");
        sheet.add (chipImage (*browser, "bass  12", quiet, juce::Button::buttonDown), "pressed");
        sheet.add (chipImage (*browser, "a very long tag name  3", quiet, juce::Button::buttonNormal, 90), "ellipsis");
        sheet.add (chipImage (*browser, "pad  4", chipColours (*browser, ChipKind::filter, std::nullopt, true)), "active");
        sheet.newRow();
        for (const auto* tag : { "bass", "pad", "keys", "lead", "Ambient" })
        {
            // Looked up once for the pair, so that "off" and "on" differ in nothing but the active
            // flag.
            const auto colour = tagColourFor (tagPalette, tag);
            sheet.add (chipImage (*browser, juce::String (tag) + "  2", chipColours (*browser, ChipKind::filter, colour, false)),
                       juce::String (tag) + " off");
            sheet.add (chipImage (*browser, juce::String (tag) + "  2", chipColours (*browser, ChipKind::filter, colour, true)),
                       juce::String (tag) + " on");
        }
        sheet.newRow();
        // Gives four row chips per theme: off and on, each with the palette's colour for "keys"
        // and with no tag colour.
        for (const bool active : { false, true })
        {
            sheet.add (chipImage (*browser, "keys", chipColours (*browser, ChipKind::row, tagColourFor (tagPalette, "keys"), active)),
                       active ? "row, on" : "row, off");
            sheet.add (chipImage (*browser, "keys", chipColours (*browser, ChipKind::row, std::nullopt, active)),
                       active ? "row, no palette, on" : "row, no palette, off");
        }
    }

    sheet.heading ("Icon buttons (3x): previous, next, save; filled with padding 16, and flat");
    const std::pair<const char*, const char*> icons[] = { { previousIcon, "previous" }, { nextIcon, "next" }, { saveIcon, "save" } };
    // Four pictures per icon. "disabled" uses the normal state with the button switched off, so no
    // hover effect is mixed in.
    for (const auto& [svg, name] : icons)
    {
        sheet.add (iconImage (svg, pemo::ui::IconButton::filledStyle, juce::Button::buttonNormal, true), name);
        sheet.add (iconImage (svg, pemo::ui::IconButton::filledStyle, juce::Button::buttonOver, true), "hover");
        sheet.add (iconImage (svg, pemo::ui::IconButton::filledStyle, juce::Button::buttonDown, true), "pressed");
        sheet.add (iconImage (svg, pemo::ui::IconButton::filledStyle, juce::Button::buttonNormal, false), "disabled");
    }
    sheet.newRow();
    sheet.add (iconImage (saveIcon, pemo::ui::IconButton::flatStyle, juce::Button::buttonNormal, true), "flat idle");
    sheet.add (iconImage (saveIcon, pemo::ui::IconButton::flatStyle, juce::Button::buttonOver, true), "flat hover");
    sheet.add (iconImage (saveIcon, pemo::ui::IconButton::flatStyle, juce::Button::buttonOver, false), "flat disabled");

    sheet.heading ("Tag editor: typed \"pa\", popup open");
    // The arguments after the browser are the palette, the colours and the number of Down presses.
    sheet.add (tagEditorImage (kit, false, true, 0), "kit palette, nothing highlighted");
    sheet.add (tagEditorImage (kit, true, true, 2), "tag palette, Down twice");
    sheet.add (tagEditorImage (light, true, true, 1), "light theme, tag palette, Down once");
    sheet.add (tagEditorImage (kit, false, false, -1), "before setColours: transparent but the grey hint");

    // The one check is that the file was written. How the pictures look is not tested.
    const auto file = pemo::test::saveScreenshot (sheet.render(), "preset-ui-contact-sheet");
    EXPECT_TRUE (file.existsAsFile());
}
