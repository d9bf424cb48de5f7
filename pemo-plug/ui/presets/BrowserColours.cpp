/*
 * Works out the preset browser's colours and puts them on its controls. Lookups on a component go
 * through colourFor, which pairs a browser id with the kit id that browserFallbackColourId names
 * for it. The style functions store the resulting colours on the controls as plain values, so they
 * have to be called again after a browser colour changes. Chips take two steps: chipColours
 * decides the colours without touching a control, and applyChipColours writes them to one.
 */
#include "BrowserColours.h"

#include "ComponentColours.h"
#include "NeoContrast.h"
#include "NeoFonts.h"
#include "NeoPalette.h"

namespace pemo::ui::presets
{
namespace
{
using Ids = BrowserColours;
} // namespace

// Maps a browser id to the kit id that supplies its colour when needed. The entries are matched by
// position alone, so a new browser id needs its entry at the same offset. Several ids may share
// one kit colour: offsets 4, 11 and 13 all give the accent.
int browserFallbackColourId (int colourId) noexcept
{
    // In browser id order.
    static constexpr std::array<int, BrowserColours::numColours> fallbacks {
        pemo::ui::backdropColourId, pemo::ui::panelColourId, pemo::ui::raisedColourId, pemo::ui::dividerColourId,
        pemo::ui::accentColourId, pemo::ui::strongTextColourId, pemo::ui::textColourId, pemo::ui::mutedTextColourId,
        pemo::ui::outlineColourId, pemo::ui::fieldColourId, pemo::ui::errorColourId, pemo::ui::accentColourId,
        pemo::ui::raisedColourId, pemo::ui::accentColourId,
    };
    const auto index = colourId - BrowserColours::firstColourId;
    // An id outside the browser's range gets the backdrop id, so callers always receive a valid
    // kit id.
    if (index < 0 || index >= BrowserColours::numColours)
        return pemo::ui::backdropColourId;
    return fallbacks[(size_t) index];
}

juce::Colour colourFor (const juce::Component& component, int colourId)
{
    return pemo::ui::componentColour (component, colourId, browserFallbackColourId (colourId));
}

// The kit's own colours in browser id order, read straight from the palette: colours set on a
// component or look-and-feel play no part.
BrowserColourSet defaultBrowserColours()
{
    BrowserColourSet colours;
    for (int i = 0; i < BrowserColours::numColours; ++i)
        colours[(size_t) i] = pemo::ui::neoColour (browserFallbackColourId (BrowserColours::firstColourId + i));
    return colours;
}

// Entry i belongs to firstColourId + i, the same order defaultBrowserColours fills.
void setBrowserColours (juce::Component& component, const BrowserColourSet& colours)
{
    for (int i = 0; i < BrowserColours::numColours; ++i)
        component.setColour (BrowserColours::firstColourId + i, colours[(size_t) i]);
}

// Clears the whole id range on the component itself, including colours that were set one at a time
// and not through setBrowserColours.
void removeBrowserColours (juce::Component& component)
{
    for (int i = 0; i < BrowserColours::numColours; ++i)
        component.removeColour (BrowserColours::firstColourId + i);
}

// Hashes byte by byte, XOR first and then multiply, with unsigned arithmetic that wraps at 64
// bits. ASCII capitals are folded, so "Bass" and "bass" agree; other bytes, such as those of UTF-8
// letters, count as they are. Changing a constant or the folding would give existing tags other
// colours.
std::uint64_t tagHash (std::string_view tag) noexcept
{
    std::uint64_t h = 0x14650fb0739d0383ull;
    for (const char c : tag)
    {
        // Where char is signed, a byte of 0x80 or more would be sign-extended in the XOR and the
        // hash would differ between platforms.
        auto b = static_cast<unsigned char> (c);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char> (b - 'A' + 'a');
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::optional<juce::Colour> tagColourFor (const std::vector<juce::Colour>& palette, std::string_view tag)
{
    // An empty palette would make the remainder below a division by zero.
    if (palette.empty())
        return std::nullopt;
    // The choice depends on the palette's size and order as well as the tag: with 8 colours a hash
    // of 21 gives entry 5. Different tags can share a colour.
    return palette[(size_t) (tagHash (tag) % (std::uint64_t) palette.size())];
}

juce::Font fontFor (float height, bool bold)
{
    return pemo::ui::makeNeoFont (height, bold);
}

juce::Colour adjustForContrast (juce::Colour colour, juce::Colour background, float ratio)
{
    return pemo::ui::neoEnsureContrast (colour, background, ratio);
}

void styleTextEditor (const juce::Component& browser, juce::TextEditor& editor, TextFieldRole role)
{
    const auto background = colourFor (browser, Ids::fieldColourId);
    // The text is adjusted against the field it is drawn on, so the background has to be resolved
    // first.
    const auto text = adjustForContrast (colourFor (browser, Ids::fieldTextColourId), background, 4.5f);
    const auto accent = colourFor (browser, Ids::accentColourId);

    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, text);
    // A TextEditor keeps a colour with each stretch of text, so setting textColourId alone would
    // leave existing text as it was. True makes text typed later use the colour too.
    editor.applyColourToAllText (text, true);
    editor.setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.35f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, colourFor (browser, Ids::primaryTextColourId));
    editor.setColour (juce::TextEditor::outlineColourId, colourFor (browser, Ids::borderColourId));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor.setColour (juce::CaretComponent::caretColourId, accent);

    const bool searchBox = role == TextFieldRole::searchBox;
    // As with the colour, this restyles the existing text and sets the font for later typing.
    editor.applyFontToAllText (fontFor (searchBox ? 17.0f : 15.0f, false), true);
    editor.setIndents (searchBox ? 14 : 8, 0);
    editor.setJustification (juce::Justification::centredLeft);
}

void styleScrollBar (const juce::Component& browser, juce::ScrollBar& scrollBar)
{
    scrollBar.setColour (juce::ScrollBar::thumbColourId, colourFor (browser, Ids::accentColourId));
    // withAlpha sets the alpha to 0.4 whatever the border colour's own alpha is.
    scrollBar.setColour (juce::ScrollBar::trackColourId, colourFor (browser, Ids::borderColourId).withAlpha (0.4f));
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

// The on and off colours are equal, so neither toggling nor the label's hover blend changes how
// the button is coloured.
void styleAccentButton (const juce::Component& browser, juce::TextButton& button)
{
    const auto accent = colourFor (browser, Ids::accentColourId);
    const auto text = pemo::ui::neoReadableTextColour (accent);
    button.setColour (juce::TextButton::buttonColourId, accent);
    button.setColour (juce::TextButton::buttonOnColourId, accent);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::textColourOnId, text);
}

void styleFlatButton (const juce::Component& browser, juce::TextButton& button)
{
    const auto accent = colourFor (browser, Ids::accentColourId);
    // A colour that is not opaque makes NeoLookAndFeel draw the button as a ghost: its face takes
    // buttonOnColourId as hover rises, while the label eases from the muted text to a colour
    // readable on the accent.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, accent);
    button.setColour (juce::TextButton::textColourOffId, colourFor (browser, Ids::mutedTextColourId));
    button.setColour (juce::TextButton::textColourOnId, pemo::ui::neoReadableTextColour (accent));
}

// Picks one of five cases: a row chip with a tag colour, an active or inactive filter chip with
// one, and an active or inactive chip without one. The results are in the order button, outline,
// text, textOn.
ChipColours chipColours (const juce::Component& browser, ChipKind kind, std::optional<juce::Colour> paletteColour, bool active)
{
    // Text on a chip filled with a strong colour is near-white or near-black, whichever reads
    // best; on the quiet inactive chips it is the field text made readable.
    const auto quietText = [&browser] (juce::Colour button) {
        return adjustForContrast (colourFor (browser, Ids::fieldTextColourId), button, 4.5f);
    };
    const bool filter = kind == ChipKind::filter;
    // Row chips carry no textOn, which tells applyChipColours to leave that colour alone.
    const auto textOn = [filter] (juce::Colour text) { return filter ? std::optional<juce::Colour> (text) : std::nullopt; };

    if (paletteColour.has_value())
    {
        const auto tag = *paletteColour;
        if (! filter)
        {
            // Row chips always show their tag colour; the outline marks the active ones.
            const auto text = pemo::ui::neoReadableTextColour (tag);
            return { tag, active ? text : text.withAlpha (0.35f), text, std::nullopt };
        }
        if (active)
        {
            const auto text = pemo::ui::neoReadableTextColour (tag);
            return { tag, text.withAlpha (0.5f), text, text };
        }
        // An inactive filter chip is the list colour tinted with its tag colour, outlined in it.
        const auto button = colourFor (browser, Ids::listColourId).overlaidWith (tag.withAlpha (0.28f));
        // Contrast is measured against the tinted blend, since that is what lies behind the text.
        // Over an opaque list colour, a channel of 100 under a tag channel of 200 becomes about
        // 128.
        const auto text = quietText (button);
        return { button, tag, text, text };
    }

    if (active)
    {
        const auto button = colourFor (browser, Ids::activeChipColourId);
        const auto text = pemo::ui::neoReadableTextColour (button);
        return { button, text.withAlpha (0.5f), text, textOn (text) };
    }
    const auto button = colourFor (browser, Ids::chipColourId);
    const auto text = quietText (button);
    return { button, colourFor (browser, Ids::borderColourId), text, textOn (text) };
}

// TextButton has no outline id of its own, so the outline travels in buttonOnColourId.
void applyChipColours (juce::TextButton& chip, const ChipColours& colours)
{
    chip.setColour (juce::TextButton::buttonColourId, colours.button);
    chip.setColour (juce::TextButton::buttonOnColourId, colours.outline);
    chip.setColour (juce::TextButton::textColourOffId, colours.text);
    // Without a value, a textColourOnId set earlier on the same button stays in force.
    if (colours.textOn.has_value())
        chip.setColour (juce::TextButton::textColourOnId, *colours.textOn);
}

// The popup and the input field have different backgrounds, so the same field text is adjusted
// once against each and the two results may differ.
TagEditor::Colours tagEditorColours (const juce::Component& browser)
{
    const auto field = colourFor (browser, Ids::fieldColourId);
    const auto list = colourFor (browser, Ids::listColourId);
    const auto accent = colourFor (browser, Ids::accentColourId);
    const auto chip = colourFor (browser, Ids::activeChipColourId);
    const auto chipText = pemo::ui::neoReadableTextColour (chip);
    const auto fieldText = colourFor (browser, Ids::fieldTextColourId);

    TagEditor::Colours colours;
    colours.background = field;
    colours.outline = colourFor (browser, Ids::borderColourId);
    colours.chip = chip;
    colours.chipOutline = chipText.withAlpha (0.5f);
    colours.chipText = chipText;
    colours.inputBackground = field;
    colours.inputText = adjustForContrast (fieldText, field, 4.5f);
    colours.caret = accent;
    colours.popupBackground = list;
    colours.popupOutline = colourFor (browser, Ids::borderColourId);
    colours.popupText = adjustForContrast (fieldText, list, 4.5f);
    colours.accent = accent;
    colours.popupHighlightedText = pemo::ui::neoReadableTextColour (accent);
    // The alpha goes on last, so the adjustment works on the solid colour.
    colours.placeholderText = adjustForContrast (colourFor (browser, Ids::mutedTextColourId), field, 4.5f).withAlpha (0.7f);
    return colours;
}
} // namespace pemo::ui::presets
