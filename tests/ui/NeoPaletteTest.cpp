/*
 * Pins the exact ARGB value neoColour gives for the kit's colour ids, and transparent black for
 * ids outside them, in one table checked row by row.
 */
#include "NeoPalette.h"

#include <gtest/gtest.h>

TEST (NeoPalette, ColourOfEveryId)
{
    struct Row { int id; juce::uint32 argb; };
    const Row rows[] = {
        { pemo::ui::backdropColourId, 0xFF120716 },   { pemo::ui::panelColourId, 0xFF1A0B1F },
        { pemo::ui::raisedColourId, 0xFF241030 },     { pemo::ui::dividerColourId, 0xFF3C2148 },
        { pemo::ui::accentColourId, 0xFFFFE135 },     { pemo::ui::accentDarkColourId, 0xFF52430A },
        { pemo::ui::strongTextColourId, 0xFFFFFFFF }, { pemo::ui::textColourId, 0xFFF2EAF4 },
        { pemo::ui::mutedTextColourId, 0xFFBFA9C9 },  { pemo::ui::outlineColourId, 0xFF000000 },
        { pemo::ui::errorColourId, 0xFFFF7A7A },      { pemo::ui::fieldColourId, 0xFF0C040F },
        // Not the kit's: transparent black.
        { 0x6bc1000c, 0x00000000 }, { 0x6bc0ffff, 0x00000000 }, { 0, 0x00000000 }, { -1, 0x00000000 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (pemo::ui::neoColour (row.id).getARGB(), row.argb) << std::hex << row.id;

    // The table goes by name, so the two ends of the id range are pinned as numbers: 0x6bc10000 to
    // 0x6bc1000b spans twelve ids, as many as the kit rows above.
    EXPECT_EQ (pemo::ui::backdropColourId, 0x6bc10000);
    EXPECT_EQ (pemo::ui::fieldColourId, 0x6bc1000b);
}
