/*
 * Looks up a kit colour by the id's offset from the first id, so the table must keep the enum's
 * order.
 */
#include "NeoPalette.h"

#include <array>

namespace pemo::ui
{
juce::Colour neoColour (int colourId) noexcept
{
    // In id order, from backdropColourId.
    static constexpr std::array<juce::uint32, numNeoColourIds> defaults {
        0xFF120716, 0xFF1A0B1F, 0xFF241030, 0xFF3C2148, 0xFFFFE135, 0xFF52430A,
        0xFFFFFFFF, 0xFFF2EAF4, 0xFFBFA9C9, 0xFF000000, 0xFFFF7A7A, 0xFF0C040F,
    };

    // accentColourId, for example, gives index 4 and so 0xFFFFE135.
    const auto index = colourId - firstNeoColourId;
    if (index < 0 || index >= numNeoColourIds)
        return juce::Colour (0x00000000u);
    return juce::Colour (defaults[(size_t) index]);
}
} // namespace pemo::ui
