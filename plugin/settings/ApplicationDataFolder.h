#pragma once

#include <juce_core/juce_core.h>

namespace skiv
{
// The user's application-data folder, read afresh on each call; every folder the plug-in keeps
// files in derives from it.
//  - Linux: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (JUCE's own
//    userApplicationDataDirectory ignores XDG_CONFIG_HOME).
//  - Windows: the roaming application-data folder: %APPDATA% when it is an absolute path,
//    else the one the shell knows (FOLDERID_RoamingAppData).
juce::File userApplicationDataFolder();
} // namespace skiv
