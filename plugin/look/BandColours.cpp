/*
 * Holds one colour set for the whole process and rewrites the global palette entries from it.
 * setBandColours stores the set first and then recomputes, so both agree when it returns.
 * recomputePalette on its own changes only the palette, and bandColours() keeps returning the
 * stored set. Nothing here locks, so readers and writers have to share one thread.
 */
#include "BandColours.h"

#include "NeoContrast.h"
#include "SkivPalette.h"

namespace skiv::theme
{
namespace
{
ThemeConfig& processColours()
{
    // Built on the first call, so code that asks during static initialisation still finds a
    // constructed set.
    static ThemeConfig colours;
    return colours;
}

juce::Colour shade (bool dark, juce::uint32 darkValue, juce::uint32 lightValue)
{
    return juce::Colour (dark ? darkValue : lightValue);
}
} // namespace

const ThemeConfig& bandColours()
{
    return processColours();
}

void setBandColours (const ThemeConfig& config)
{
    processColours() = config;
    recomputePalette (config);
}

void recomputePalette (const ThemeConfig& config)
{
    using pemo::ui::neoEnsureContrast;
    using pemo::ui::neoReadableTextColour;
    namespace p = skiv::palette;

    const bool dark = config.dark;
    const juce::Colour low (config.low), mid (config.mid), high (config.high);
    const auto baseText = shade (dark, 0xFFEDEDED, 0xFF141419);

    // The base values of the mode.
    const auto background = shade (dark, 0xFF141414, 0xFFEFEDE8);
    // Base colours needed again below are held in locals, so the derived entries don't depend on
    // the order in which the palette is written.
    const auto handleFill = shade (dark, 0xFFF8F5F0, 0xFFFFFFFF);
    const auto outline = shade (dark, 0xFF000000, 0xFF141419);
    const auto well = shade (dark, 0xFF0A0A0A, 0xFFFCFBF8);
    const auto surface = shade (dark, 0xFF1E1E1E, 0xFFFFFFFF);
    const auto card = shade (dark, 0xFF32323A, 0xFFFFFFFF);

    p::background = background;
    p::handleFill = handleFill;
    p::outline = outline;
    p::well = well;
    p::divider = shade (dark, 0xFF222222, 0xFFD6D3CC);
    p::surface = surface;
    p::track = shade (dark, 0xFF444444, 0xFFBDBAB3);
    p::card = card;
    p::inputTrace = shade (dark, 0xFF4A4A4A, 0xFFB0ADA6);

    // What derives from them, each made readable on the colour it is drawn on.
    p::handleText = neoReadableTextColour (handleFill);
    p::text = neoEnsureContrast (baseText, background, 4.5f);
    // Dimming moves the text 45% of the way to the background: in dark mode a channel goes from
    // 237 to about 139. The contrast step comes last because the dimming may take the text below
    // 4.5.
    p::textDim = neoEnsureContrast (baseText.interpolatedWith (background, 0.45f), background, 4.5f);
    // Raised surfaces step away from the base in the direction that has room: the light surface is
    // already pure white and could not get brighter.
    p::surfaceRaised = dark ? surface.brighter (0.05f) : surface.darker (0.05f);
    p::surfaceHigh = dark ? surface.brighter (0.18f) : surface.darker (0.18f);
    p::textOnSurface = neoEnsureContrast (baseText.interpolatedWith (surface, 0.2f), surface, 4.5f);
    p::error = neoEnsureContrast (shade (dark, 0xFFFF6666, 0xFFC42B2B), surface, 4.5f);
    p::shadow = outline;
    p::cardText = neoReadableTextColour (card);
    const auto wellText = neoEnsureContrast (baseText, well, 4.5f);
    p::wellText = wellText;
    p::playhead = wellText;
    // A mark needs only a ratio of 3, where text gets 4.5.
    p::thresholdMarker = neoEnsureContrast (shade (dark, 0xFFFFB020, 0xFFB35C00), well, 3.0f);

    // The band colours, and the accent that follows the mid band.
    p::bandLow = low;
    p::bandMid = mid;
    p::bandHigh = high;
    p::accent = mid;
    p::accentReadable = neoEnsureContrast (mid, background, 3.0f);
    // Keeps the hue of the mid band and replaces saturation and brightness: a deep shade in dark
    // mode, a pale tint in light mode.
    p::accentDeep = dark ? mid.withSaturation (0.85f).withBrightness (0.3f)
                         : mid.withSaturation (0.35f).withBrightness (0.92f);
}

const std::vector<ThemePreset>& themes()
{
    static const std::vector<ThemePreset> table {
        { "Pemo", { 0xFF1A73FF, 0xFFFF2D78, 0xFF00CC44, true } },
        { "Void", { 0xFF6C6CFF, 0xFFB388FF, 0xFF7DF9FF, true } },
        { "Nord", { 0xFF81A1C1, 0xFF88C0D0, 0xFFA3BE8C, true } },
        { "Gruvbox", { 0xFF83A598, 0xFFFE8019, 0xFFB8BB26, true } },
        { "Sunset", { 0xFFFF6B6B, 0xFFFFD93D, 0xFFFF8CC8, true } },
        { "Mono", { 0xFF9A9A9A, 0xFFE6E6E6, 0xFF6E6E6E, true } },
        { "Paper", { 0xFF2F6F4F, 0xFFD6453D, 0xFF8A5A00, false } },
        { "Daylight", { 0xFF2563EB, 0xFFD62D6B, 0xFF0F7A3D, false } },
    };
    return table;
}
} // namespace skiv::theme
