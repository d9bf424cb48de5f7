#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pemo::ui
{
// An icon from SVG markup with every "currentColor" (case-sensitive) replaced by the colour as
// #RRGGBB: one piece of markup serves every theme. The colour's alpha is dropped; opacity
// attributes in the markup still apply. Null when the text does not parse as SVG.
std::unique_ptr<juce::Drawable> makeSvgIcon (const char* svgText, juce::Colour colour);

// Draws the icon centred and scaled to fit the area; nothing for a null icon.
void drawSvgIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<int> area);
} // namespace pemo::ui
