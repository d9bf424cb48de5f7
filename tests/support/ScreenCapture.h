#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pemo::test
{
// The X root window's pixels in the area (ImageMagick's import, from the Linux side also when
// the program runs under Wine), written to build/screenshots/<name>.png; an invalid image when
// import is missing or fails, or on a Windows that is not Wine.
juce::Image captureScreen (juce::Rectangle<int> area, const juce::String& name);
} // namespace pemo::test
