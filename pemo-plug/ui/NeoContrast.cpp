/*
 * Measures contrast between colours and picks or adjusts colours to reach a wanted ratio. Channels
 * are linearised and weighted into a luminance, two luminances make a ratio, and both colour
 * choosers decide by that ratio.
 */
#include "NeoContrast.h"

#include <cmath>

namespace pemo::ui
{
namespace
{
float linearised (juce::uint8 channel) noexcept
{
    const float c = (float) channel / 255.0f;
    return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

float neoRelativeLuminance (juce::Colour colour) noexcept
{
    return 0.2126f * linearised (colour.getRed())
         + 0.7152f * linearised (colour.getGreen())
         + 0.0722f * linearised (colour.getBlue());
}

float neoContrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const float la = neoRelativeLuminance (a);
    const float lb = neoRelativeLuminance (b);
    // Taking max and min makes the order of the arguments irrelevant, and the 0.05 keeps the
    // divisor above zero for black.
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour neoReadableTextColour (juce::Colour background) noexcept
{
    const juce::Colour nearWhite (0xFFF5F5F7u), nearBlack (0xFF121216u);
    const float whiteRatio = neoContrastRatio (nearWhite, background);
    const float blackRatio = neoContrastRatio (nearBlack, background);
    if (std::max (whiteRatio, blackRatio) >= 4.5f)
        return whiteRatio >= blackRatio ? nearWhite : nearBlack;

    const juce::Colour white (0xFFFFFFFFu), black (0xFF000000u);
    return neoContrastRatio (white, background) >= neoContrastRatio (black, background) ? white : black;
}

juce::Colour neoEnsureContrast (juce::Colour colour, juce::Colour background, float minimumRatio) noexcept
{
    if (neoContrastRatio (colour, background) >= minimumRatio)
        return colour;

    const auto readable = neoReadableTextColour (background);
    // The readable colour is white, black or close to one of them, so 0.5 separates the two cases.
    const bool lighten = neoRelativeLuminance (readable) > 0.5f;
    const float hue = colour.getHue(), saturation = colour.getSaturation(), brightness = colour.getBrightness();
    const float alpha = colour.getFloatAlpha();

    // Full saturation is tried first to stay near the original. Less saturation helps where
    // brightness alone cannot: pure blue is already at full brightness yet dark.
    for (const float factor : { 1.0f, 0.75f, 0.5f, 0.25f })
    {
        for (int i = 1; i <= 24; ++i)
        {
            const float t = (float) i / 24.0f;
            // Step 24 reaches the limit, 1 or 0. From brightness 0.4, step 12 gives 0.7 when
            // lightening and 0.2 when darkening.
            const float b = lighten ? std::min (1.0f, brightness + (1.0f - brightness) * t)
                                    : std::max (0.0f, brightness * (1.0f - t));
            const auto candidate = juce::Colour::fromHSV (hue, factor * saturation, b, alpha);
            if (neoContrastRatio (candidate, background) >= minimumRatio)
                return candidate;
        }
    }
    return readable.withAlpha (colour.getAlpha());
}
} // namespace pemo::ui
