#pragma once

#include <juce_core/juce_core.h>

namespace skiv::theme
{
// The band colours (ARGB) and the dark flag: what the settings file keeps as "theme", and the
// record the editor's colour set is made of. Plain 32-bit values keep the settings store free
// of the graphics module; juce::Colour takes them as they are.
struct ThemeConfig
{
    juce::uint32 low = 0xFF1A73FF;
    juce::uint32 mid = 0xFFFF2D78;
    juce::uint32 high = 0xFF00CC44;
    bool dark = true;

    bool operator== (const ThemeConfig&) const = default;
};
} // namespace skiv::theme
