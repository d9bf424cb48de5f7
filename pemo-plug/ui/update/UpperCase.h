#pragma once

#include <juce_core/juce_core.h>

namespace pemo::ui::update
{
// Upper case for every script the platform knows, whatever the host's locale: JUCE's own
// toUpperCase goes through towupper, which in the "C" locale a host may run in maps ASCII
// alone (and on Windows takes one UTF-16 unit at a time).
juce::String upperCased (const juce::String& text);
} // namespace pemo::ui::update
