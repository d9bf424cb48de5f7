#pragma once

#include "ThemeConfig.h"

#include <vector>

// The colour theme: the process-wide band colour set, the palette computed from it, and the
// themes the user can pick. Message thread only.
namespace skiv::theme
{
// The set every editor in the process paints with; starts at the "Pemo" theme.
const ThemeConfig& bandColours();

// Makes a set the process-wide one and recomputes the palette from it. Repaints nothing and
// leaves the look-and-feel's colour ids alone: the editor refreshes those afterwards.
void setBandColours (const ThemeConfig& config);

// Rewrites every skiv::palette entry from the dark flag and the band colours, each once:
// first the dark or light base values, then what derives from them.
void recomputePalette (const ThemeConfig& config);

struct ThemePreset
{
    const char* name;
    ThemeConfig config;
};

// The theme presets in the order they are offered; the first is the default set.
const std::vector<ThemePreset>& themes();
} // namespace skiv::theme
