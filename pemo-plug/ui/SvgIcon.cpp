/*
 * Turns SVG text into a recoloured drawable and draws it.
 */
#include "SvgIcon.h"

namespace pemo::ui
{
std::unique_ptr<juce::Drawable> makeSvgIcon (const char* svgText, juce::Colour colour)
{
    if (svgText == nullptr)
        return nullptr;

    // False leaves the alpha out, giving six hex digits.
    const auto markup = juce::String::fromUTF8 (svgText)
                            .replace ("currentColor", "#" + colour.toDisplayString (false));
    // The pointer refers to markup's own storage, so markup must outlive the parsing call below.
    const auto utf8 = markup.toRawUTF8();
    return juce::Drawable::createFromImageData (utf8, std::strlen (utf8));
}

void drawSvgIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<int> area)
{
    if (icon != nullptr)
        icon->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
} // namespace pemo::ui
