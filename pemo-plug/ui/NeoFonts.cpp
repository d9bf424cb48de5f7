#include "NeoFonts.h"

#include "PemoUiFonts.h"

namespace pemo::ui
{
namespace
{
juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    jassert (typeface != nullptr);
    return typeface;
}
} // namespace

juce::Typeface::Ptr neoTypeface (bool bold)
{
    static const juce::Typeface::Ptr regular = createTypeface (PemoUiFonts::DejaVuSans_ttf, PemoUiFonts::DejaVuSans_ttfSize);
    static const juce::Typeface::Ptr boldFace = createTypeface (PemoUiFonts::DejaVuSansBold_ttf, PemoUiFonts::DejaVuSansBold_ttfSize);
    return bold ? boldFace : regular;
}

juce::Font makeNeoFont (float height, bool bold)
{
    return juce::Font (neoTypeface (bold)).withHeight (height);
}

juce::Typeface::Ptr brandTypeface()
{
    static const juce::Typeface::Ptr brand = createTypeface (PemoUiFonts::DejaVuSansBold_ttf, PemoUiFonts::DejaVuSansBold_ttfSize);
    return brand;
}

juce::Font makeBrandFont (float height)
{
    return juce::Font (brandTypeface()).withHeight (height);
}
} // namespace pemo::ui
