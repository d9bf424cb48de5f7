/*
 * Supplies the UI and brand fonts from embedded font data. Each typeface is built on first request
 * and kept in a function static, so later fonts share it and differ only in height.
 */
#include "NeoFonts.h"

#include "FallbackTypeface.h"
#include "PemoUiFonts.h"

namespace pemo::ui
{
namespace
{
// Each face draws what it has and DejaVu Sans of the same weight the rest, glyph by glyph.
juce::Typeface::Ptr withDejaVuFallback (const char* data, int size, bool bold)
{
    const auto* fallback = bold ? PemoUiFonts::DejaVuSansBold_ttf : PemoUiFonts::DejaVuSans_ttf;
    const int fallbackSize = bold ? PemoUiFonts::DejaVuSansBold_ttfSize : PemoUiFonts::DejaVuSans_ttfSize;
    auto typeface = FallbackTypeface::create (data, (size_t) size, fallback, (size_t) fallbackSize);
    // Fires only when the main face does not load; if just the fallback fails, create() returns
    // the main face alone and this passes.
    jassert (typeface != nullptr);
    return typeface;
}
} // namespace

juce::Typeface::Ptr neoTypeface (bool bold)
{
    // The first call builds both weights, whichever was asked for.
    static const juce::Typeface::Ptr regular =
        withDejaVuFallback (PemoUiFonts::LiberationSansRegular_ttf, PemoUiFonts::LiberationSansRegular_ttfSize, false);
    static const juce::Typeface::Ptr boldFace =
        withDejaVuFallback (PemoUiFonts::LiberationSansBold_ttf, PemoUiFonts::LiberationSansBold_ttfSize, true);
    return bold ? boldFace : regular;
}

juce::Font makeNeoFont (float height, bool bold)
{
    return juce::Font (neoTypeface (bold)).withHeight (height);
}

juce::Typeface::Ptr brandTypeface()
{
    // This face has one weight, and being extra bold it is paired with the bold fallback.
    static const juce::Typeface::Ptr brand =
        withDejaVuFallback (PemoUiFonts::ManropeExtraBold_ttf, PemoUiFonts::ManropeExtraBold_ttfSize, true);
    return brand;
}

juce::Font makeBrandFont (float height)
{
    return juce::Font (brandTypeface()).withHeight (height);
}
} // namespace pemo::ui
