#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pemo::ui
{
// Contrast by the WCAG 2 rules, so that text and marks stay legible on whatever colours a theme
// picks. Alpha is ignored throughout: the colours are judged as if opaque. All pure.

// Relative luminance 0..1 of the sRGB-linearised channels.
float neoRelativeLuminance (juce::Colour colour) noexcept;

// (lighter luminance + 0.05) / (darker luminance + 0.05): 1 for equal colours, 21 for black on white.
float neoContrastRatio (juce::Colour a, juce::Colour b) noexcept;

// Near-white 0xFFF5F5F7 or near-black 0xFF121216, whichever contrasts more with the background
// (near-white on a tie); pure white or black (white on a tie) when even the better one stays
// below 4.5:1.
juce::Colour neoReadableTextColour (juce::Colour background) noexcept;

// The colour itself when it reaches minimumRatio against the background. Otherwise the first
// colour of the same hue and alpha that does, moving the brightness in 24 steps towards the
// readable text colour's side (lighter on a dark background, darker on a light one) at
// saturation factors 1, 0.75, 0.5 and 0.25; failing all 96, the readable text colour with the
// colour's alpha.
juce::Colour neoEnsureContrast (juce::Colour colour, juce::Colour background, float minimumRatio) noexcept;
} // namespace pemo::ui
