#pragma once

#include "TagEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pemo::ui::presets
{
// The preset browser's palette and the rules that keep its text readable on any theme. The
// browser, its rows, chips and save card look every colour up here, against the browser
// component, so one call that sets the fourteen ids recolours all of them.
struct BrowserColours
{
    // Each id falls back to the kit colour named beside it when nobody set it.
    enum ColourIds : int
    {
        backdropColourId = 0x6bc30000,    // dimming layer over the editor (at alpha 0.72); kit backdrop
        panelColourId = 0x6bc30001,       // panel and save card body; kit panel
        listColourId = 0x6bc30002,        // list, chip band, base of tinted chips; kit raised
        borderColourId = 0x6bc30003,      // 1 px lines, separators, scroll track, field outline; kit divider
        accentColourId = 0x6bc30004,      // header bands, "SAVE", thumbs, focus, caret, selection; kit accent
        primaryTextColourId = 0x6bc30005, // preset names, selected text in fields; kit strong text
        fieldTextColourId = 0x6bc30006,   // text in fields and chips, always adjusted; kit text
        mutedTextColourId = 0x6bc30007,   // authors, labels, hints, status, flat buttons; kit muted text
        frameColourId = 0x6bc30008,       // 2 px panel outline, drop shadow, card outline; kit outline
        fieldColourId = 0x6bc30009,       // text field background; kit field
        errorColourId = 0x6bc3000a,       // error status and notice; kit error
        selectedRowColourId = 0x6bc3000b, // selected row; kit accent
        chipColourId = 0x6bc3000c,        // inactive chips; kit raised
        activeChipColourId = 0x6bc3000d   // active chips, tag colour without a palette; kit accent
    };

    static constexpr int firstColourId = backdropColourId;
    static constexpr int numColours = 14;
};

// The fourteen colours in id order.
using BrowserColourSet = std::array<juce::Colour, BrowserColours::numColours>;

// The kit id behind a browser id; the kit backdrop for any other id.
int browserFallbackColourId (int colourId) noexcept;

// The component's own colour for the id (or its look-and-feel's), never a parent's; else the
// same for the kit id behind it; else the kit's own colour of that kit id.
juce::Colour colourFor (const juce::Component& component, int colourId);

// What applies when nothing is set: the kit colours of the fallback ids.
BrowserColourSet defaultBrowserColours();

// Sets, or removes, the fourteen ids on the component. The browser restyles afterwards.
void setBrowserColours (juce::Component& component, const BrowserColourSet& colours);
void removeBrowserColours (juce::Component& component);

// A 64-bit FNV-1a hash of the tag's bytes with ASCII letters lower-cased: stable across runs,
// machines and letter case, so a tag keeps its colour.
std::uint64_t tagHash (std::string_view tag) noexcept;

// The tag's colour from the palette (hash modulo its size); none for an empty palette.
std::optional<juce::Colour> tagColourFor (const std::vector<juce::Colour>& palette, std::string_view tag);

// Every font of the preset UI.
juce::Font fontFor (float height, bool bold);

// A colour of the same hue that reaches the ratio against the background: the kit's
// hue-preserving search, falling back to the readable text colour (with the colour's alpha).
// The preset UI asks 4.5 for text; the preset bar 7 for its preset name.
juce::Colour adjustForContrast (juce::Colour colour, juce::Colour background, float ratio);

// The browser's own search box takes a larger font and indent than the save card's fields.
enum class TextFieldRole
{
    searchBox,
    cardField
};

// Field colours, font, indents and justification from the browser's palette.
void styleTextEditor (const juce::Component& browser, juce::TextEditor& editor, TextFieldRole role);

// Scroll bars of the list and the chip band: accent thumb on a faint border-coloured track.
void styleScrollBar (const juce::Component& browser, juce::ScrollBar& scrollBar);

// The accent-filled buttons ("SAVE", the card's save button) and the flat ones that show a face
// only while hovered ("EDIT", "REVEAL", "DELETE", "CLOSE", "CANCEL").
void styleAccentButton (const juce::Component& browser, juce::TextButton& button);
void styleFlatButton (const juce::Component& browser, juce::TextButton& button);

// Chips are coloured through JUCE's four text-button ids; the filter band's chips and the chips
// inside list rows follow slightly different rules.
enum class ChipKind
{
    filter,
    row
};

struct ChipColours
{
    juce::Colour button;                 // buttonColourId: background
    juce::Colour outline;                // buttonOnColourId: drawn as the outline
    juce::Colour text;                   // textColourOffId
    std::optional<juce::Colour> textOn;  // textColourOnId; row chips leave it alone
};

// paletteColour: the tag's colour from the tag palette, none without a palette. Active: the tag
// is among the selected filter tags (ASCII case ignored).
ChipColours chipColours (const juce::Component& browser, ChipKind kind, std::optional<juce::Colour> paletteColour, bool active);
void applyChipColours (juce::TextButton& chip, const ChipColours& colours);

// The save card's tag editor colours from the browser's palette.
TagEditor::Colours tagEditorColours (const juce::Component& browser);
} // namespace pemo::ui::presets
