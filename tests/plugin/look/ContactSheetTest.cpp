// One PNG with everything this look draws with, for a person to judge:
// build/screenshots/contact-sheet.png.
#include "BandColours.h"
#include "ButtonPopAnimation.h"
#include "ComponentImages.h"
#include "IconPaths.h"
#include "NeoFonts.h"
#include "NeoLookAndFeel.h"
#include "NeoPalette.h"
#include "PaletteEntries.h"
#include "PemoSkivLookAndFeel.h"

#include <gtest/gtest.h>

namespace p = skiv::palette;

namespace
{
// The first four are conditions of a button; flat is a property of the plug-in's look, which
// skivButton sets and kitButton has no case for.
enum class State { normal, hover, down, disabled, flat };
const std::pair<State, const char*> states[] = {
    { State::normal, "normal" }, { State::hover, "hover" }, { State::down, "down" },
    { State::disabled, "disabled" }, { State::flat, "flat" },
};

// Paints one plug-in button without a window or mouse: the state is forced on the button and its
// colours are read from the palette at the time of the call. The caller therefore sets the theme
// first.
juce::Image skivButton (juce::LookAndFeel& lookAndFeel, State state, int width, int height, const juce::String& text)
{
    juce::TextButton button (text);
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, p::card);
    button.setColour (juce::TextButton::textColourOffId, p::cardText);
    button.setSize (width, height);
    // Comes before setState, because JUCE works out a button's state from the mouse again when its
    // enablement changes and would overwrite the forced one.
    button.setEnabled (state != State::disabled);
    button.getProperties().set (PemoSkivLookAndFeel::flatPropertyId(), state == State::flat);
    // Hover, disabled and flat are all painted as if the mouse were over the button, so the sheet
    // shows that the last two are not raised by it.
    button.setState (state == State::down ? juce::Button::buttonDown
                     : state == State::normal ? juce::Button::buttonNormal : juce::Button::buttonOver);
    auto image = pemo::test::paintComponent (button, p::background);
    button.setLookAndFeel (nullptr);
    return image;
}

// Paints a button of the kit, whose look takes hover and press as amounts from 0 to 1 in
// properties rather than from the button's state. The look is declared before the button, so it is
// destroyed after it.
juce::Image kitButton (State state, bool ghost)
{
    pemo::ui::NeoLookAndFeel lookAndFeel;
    juce::TextButton button ("SAVE");
    button.setLookAndFeel (&lookAndFeel);
    const auto accent = pemo::ui::neoColour (pemo::ui::accentColourId);
    button.setColour (juce::TextButton::buttonColourId, ghost ? juce::Colours::transparentBlack : accent);
    button.setColour (juce::TextButton::buttonOnColourId, ghost ? juce::Colours::transparentBlack : accent);
    button.setColour (juce::TextButton::textColourOffId, ghost ? pemo::ui::neoColour (pemo::ui::mutedTextColourId) : juce::Colours::black);
    button.setColour (juce::TextButton::textColourOnId, ghost ? juce::Colours::white : juce::Colours::black);
    button.setSize (110, 36);
    button.setEnabled (state != State::disabled);
    // A pressed button is also under the mouse, so down sets both amounts to 1. Normal and
    // disabled leave both at 0.
    const double hover = state == State::hover || state == State::down ? 1.0 : 0.0;
    button.getProperties().set (pemo::ui::ButtonPopAnimation::hoverPropertyId(), hover);
    button.getProperties().set (pemo::ui::ButtonPopAnimation::pressPropertyId(), state == State::down ? 1.0 : 0.0);
    auto image = pemo::test::paintComponent (button, pemo::ui::neoColour (pemo::ui::panelColourId));
    button.setLookAndFeel (nullptr);
    return image;
}

juce::Image toggle (juce::LookAndFeel& lookAndFeel, bool on, int size)
{
    juce::ToggleButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setToggleState (on, juce::dontSendNotification);
    button.setSize (size, size);
    auto image = pemo::test::paintComponent (button, p::background);
    button.setLookAndFeel (nullptr);
    return image;
}

juce::Image knob (juce::LookAndFeel& lookAndFeel, float position)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setSize (48, 48);
    // Maps a position from 0 to 1 onto the slider's range; with JUCE's default range of 0 to 10,
    // 0.4 becomes the value 4.
    slider.setValue (slider.getMinimum() + position * (slider.getMaximum() - slider.getMinimum()));
    auto image = pemo::test::paintComponent (slider, p::background);
    slider.setLookAndFeel (nullptr);
    return image;
}

juce::Image text (const juce::Font& font, const juce::String& line)
{
    // The image is cut to the measured line plus 4 px each way, so a 28 px font gives an image 32
    // px high.
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt (font.getStringWidthFloat (line)) + 4),
                       juce::roundToInt (font.getHeight()) + 4, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (p::background);
    g.setColour (p::text);
    g.setFont (font);
    // The last argument turns the ellipsis off, so a line that measures slightly too wide is not
    // shortened to dots.
    g.drawText (line, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

juce::Image icon (int kind, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (p::well);
    // Icon paths are drawn in a 24 x 24 box, so a 48 px icon has scale 2. The transform moves the
    // path's points but does not widen the stroke, which is why the 2 px thickness is multiplied
    // by the scale as well and becomes 4 px.
    const float scale = (float) size / 24.0f;
    g.setColour (p::wellText);
    g.strokePath (skiv::makeIconPath (kind),
                  juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::scale (scale));
    return image;
}

// Draws the palette as it stands at the call, one 26 px cell for each entry. The 27 entries make a
// strip 702 px wide, which fits the 960 px sheet.
juce::Image swatches()
{
    const auto entries = skiv::test::paletteEntries();
    constexpr int size = 26;
    juce::Image image (juce::Image::ARGB, (int) entries.size() * size, size + 6, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (p::background);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Entry i fills 22 px from x = 26 * i + 2. The frame drawn 1 px outside it keeps a swatch
        // visible when its colour equals the background.
        const juce::Rectangle<int> cell ((int) i * size + 2, 2, size - 4, size - 4);
        g.setColour (entries[i].colour);
        g.fillRect (cell);
        g.setColour (p::textDim);
        g.drawRect (cell.expanded (1), 1);
    }
    return image;
}
} // namespace

TEST (ContactSheet, EverythingTheLookDrawsWith)
{
    // The palette is shared by the whole process, and the sheet below is given its background and
    // text colours when it is built, so the defaults have to be in place first.
    skiv::theme::setBandColours ({});
    PemoSkivLookAndFeel lookAndFeel;
    pemo::test::ContactSheet sheet (960, p::background, p::text);

    for (const int height : { 26, 12 })
    {
        sheet.heading ("Plug-in buttons, " + juce::String (height) + " px");
        // The 26 px buttons are 96 px wide with a long text, the 12 px ones 60 px wide with a
        // short one.
        for (const auto& [state, name] : states)
            sheet.add (skivButton (lookAndFeel, state, height == 26 ? 96 : 60, height, height == 26 ? "INITIALIZE" : "LOAD"), name);
    }
    sheet.heading ("Kit buttons (preset browser, update notice): solid and ghost");
    for (const auto& [state, name] : states)
        if (state != State::flat)
            sheet.add (kitButton (state, false), name);
    for (const auto state : { State::normal, State::hover, State::down })
        sheet.add (kitButton (state, true), juce::String ("ghost ") + (state == State::normal ? "rest" : state == State::hover ? "hover" : "down"));

    sheet.heading ("Toggles (9, 20, 30 px) and knobs");
    // 9 px is the smallest whole size at which the toggle draws a glyph; at 8 px it stays empty.
    for (const int size : { 9, 20, 30 })
        for (const bool on : { false, true })
            sheet.add (toggle (lookAndFeel, on, size), on ? "on" : "off");
    for (const float position : { 0.0f, 0.4f, 1.0f })
        sheet.add (knob (lookAndFeel, position), juce::String (position));

    // The same controls in a light theme, where shadows and outlines are ink on paper.
    skiv::theme::setBandColours (skiv::theme::themes()[6].config);
    // The look keeps its own copy of the palette. Without this call the toggles and the knob would
    // keep their dark theme colours, while the buttons, which skivButton colours from the palette
    // directly, would already be light.
    lookAndFeel.refreshColours();
    sheet.heading ("Light theme (Paper): buttons at 26 and 12 px, toggles, knob");
    for (const auto& [state, name] : states)
        sheet.add (skivButton (lookAndFeel, state, 96, 26, "INITIALIZE"), name);
    sheet.newRow();
    for (const auto& [state, name] : states)
        sheet.add (skivButton (lookAndFeel, state, 60, 12, "LOAD"), name);
    for (const bool on : { false, true })
        sheet.add (toggle (lookAndFeel, on, 30), on ? "on" : "off");
    sheet.add (knob (lookAndFeel, 0.4f), "0.4");
    // Both the palette and the look's copy go back to the defaults; the text and icon helpers
    // below read the palette directly.
    skiv::theme::setBandColours ({});
    lookAndFeel.refreshColours();

    sheet.heading ("Fonts: Liberation Sans regular and bold, Manrope ExtraBold for the brand, DejaVu Sans for what they lack");
    for (const float height : { 7.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 15.0f, 17.0f, 19.0f })
        sheet.add (text (pemo::ui::makeNeoFont (height, false), "Depth 0.40") , juce::String (height, 0) + " regular");
    sheet.newRow();
    for (const float height : { 7.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 15.0f, 17.0f, 19.0f })
        sheet.add (text (pemo::ui::makeNeoFont (height, true), "PRESETS"), juce::String (height, 0) + " bold");
    sheet.newRow();
    sheet.add (text (pemo::ui::makeBrandFont (28.0f), "SKIV"), "brand 28");
    sheet.newRow();
    // Marks the texts use, then names in other scripts: Latin, Greek, Cyrillic and Hebrew from
    // the UI face, Arabic, Armenian and Georgian from DejaVu.
    for (const char* sample : { "Scanning\xe2\x80\xa6  \xc3\x97  \xe2\x86\x92 ALL  \xc2\xb7  \xe2\x80\x94",
                                "Pr\xc3\xa9sence \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd4\xb2\xd5\xa1\xd6\x80\xd5\xa5\xd6\x82 \xe1\x83\x92\xe1\x83\x90\xe1\x83\x9b\xe1\x83\x90\xe1\x83\xa0\xe1\x83\xaf\xe1\x83\x9d\xe1\x83\x91\xe1\x83\x90" })
        for (const bool bold : { false, true })
            sheet.add (text (pemo::ui::makeNeoFont (13.0f, bold), juce::String::fromUTF8 (sample)), bold ? "13 bold" : "13 regular");

    sheet.heading ("Icons at 24 and 48 px");
    // Indexed by icon kind, so the order must follow the kind constants and there must be a name
    // for each of the numIconKinds kinds.
    const char* iconNames[] = { "undo", "redo", "settings", "left", "right", "save", "headphones" };
    for (const int size : { 24, 48 })
        for (int kind = 0; kind < skiv::numIconKinds; ++kind)
            sheet.add (icon (kind, size), iconNames[kind]);

    sheet.heading ("Palettes: 27 entries in declaration order, every theme dark and light");
    for (const auto& theme : skiv::theme::themes())
        for (const bool dark : { true, false })
        {
            // Works on a copy, so the theme table stays as it is. Each theme appears in its own
            // mode and in the opposite one; Pemo is dark, so its light strip is marked as
            // switched.
            auto config = theme.config;
            config.dark = dark;
            // Has to come before swatches(), which reads the palette.
            skiv::theme::setBandColours (config);
            sheet.add (swatches(), juce::String (theme.name) + (dark ? " dark" : " light")
                                       + (config == theme.config ? "" : " (mode switched)"));
            sheet.newRow();
        }
    // Leaves the defaults behind for tests that run later in the same process.
    skiv::theme::setBandColours ({});

    const auto image = sheet.render();
    const auto file = pemo::test::saveScreenshot (image, "contact-sheet");
    EXPECT_TRUE (file.existsAsFile());
    // A loose lower bound which shows that the rows were laid out; how they look is left to the
    // person who opens the PNG.
    EXPECT_GT (image.getHeight(), 600);
}
