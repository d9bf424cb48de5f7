#pragma once

#include <juce_core/juce_core.h>

namespace skiv
{
// The user's application-data folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config. JUCE's own userApplicationDataDirectory ignores XDG_CONFIG_HOME, so every
// folder the plug-in keeps files in derives from this one instead. Read afresh on each call.
juce::File userApplicationDataFolder();
} // namespace skiv
