// Where the browser puts its panel and its parts, in the stacked and the side-by-side layout,
// and which layout a size gets.
#include "BrowserFixture.h"

#include <cmath>

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;
using Rect = juce::Rectangle<int>;

namespace
{
int textWidth (float height, const juce::String& text)
{
    return (int) std::ceil (fontFor (height, true).getStringWidthFloat (text));
}

std::string describe (Rect r)
{
    return r.toString().toStdString();
}
} // namespace

TEST (PresetBrowserLayout, TheAutomaticRuleUsesTheSizeLessSixteenPixels)
{
    struct Case
    {
        int width, height, mode;
        bool sideBySide;
    };
    const Case cases[] = {
        { 1000, 500, 0, true },   { 1000, 600, 0, false },  { 1000, 535, 0, true },  { 1000, 536, 0, false },
        { 916, 500, 0, true },    { 915, 500, 0, false },   { 1000, 500, 1, false }, { 1000, 700, 2, true },
        { 10, 10, 0, false },     { 5000, 200, 0, true },
    };
    BrowserWorld world;
    auto& browser = world.makeBrowser();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height) + " mode " + std::to_string (c.mode));
        browser.setLayoutMode (c.mode);
        browser.setSize (c.width, c.height);
        EXPECT_EQ (browser.useSideBySide(), c.sideBySide);
    }
}

TEST (PresetBrowserLayout, PanelRectangles)
{
    struct Case
    {
        int width, height;
        Rect panel;
    };
    const Case cases[] = {
        { 1000, 700, { 118, 98, 780, 520 } },    // stacked, centred a little up and left
        { 1200, 900, { 218, 198, 780, 520 } },
        { 600, 400, { 16, 16, 584, 384 } },      // stacked, held 8 px in from the inner area
        { 1000, 500, { 8, 8, 984, 484 } },       // side by side, filling the inner area
        { 2000, 500, { 380, 8, 1240, 484 } },    // side by side, centred
        { 12, 12, { 16, 16, 0, 0 } },
    };
    BrowserWorld world;
    auto& browser = world.makeBrowser();
    for (const auto& c : cases)
    {
        browser.setSize (c.width, c.height);
        EXPECT_EQ (describe (browser.panelBounds()), describe (c.panel)) << c.width << " x " << c.height;
    }
}

TEST (PresetBrowserLayout, Stacked)
{
    BrowserWorld world (1000, 700);
    auto& browser = world.makeBrowser();
    ASSERT_FALSE (browser.useSideBySide());
    // Panel (118, 98, 780, 520): header 30, search 48, chip band 66, then the list, status and
    // buttons from the bottom up.
    EXPECT_EQ (describe (browser.getSearchBox().getBounds()), describe ({ 118, 128, 780, 48 }));
    EXPECT_EQ (describe (browser.getChipBand()), describe ({ 118, 176, 780, 66 }));
    EXPECT_EQ (describe (browser.getChipViewport().getBounds()), describe ({ 128, 186, 760, 46 }));
    EXPECT_EQ (describe (browser.getList().getBounds()), describe ({ 118, 242, 780, 286 }));
    EXPECT_EQ (describe (browser.getStatusArea()), describe ({ 136, 536, 744, 18 }));
    EXPECT_TRUE (browser.getDivider().isEmpty());

    const auto width = [] (const char* text) { return textWidth (14.0f, text) + 44; };
    using B = PresetBrowser;
    EXPECT_EQ (describe (browser.getButton (B::saveButton).getBounds()), describe ({ 136, 562, width ("SAVE"), 38 }));
    EXPECT_EQ (describe (browser.getButton (B::editButton).getBounds()), describe ({ 136 + width ("SAVE") + 8, 562, width ("EDIT"), 38 }));
    const int closeX = 118 + 780 - 18 - width ("CLOSE");
    EXPECT_EQ (describe (browser.getButton (B::closeButton).getBounds()), describe ({ closeX, 562, width ("CLOSE"), 38 }));
    const int deleteX = closeX - 4 - width ("DELETE");
    EXPECT_EQ (describe (browser.getButton (B::deleteButton).getBounds()), describe ({ deleteX, 562, width ("DELETE"), 38 }));
    EXPECT_EQ (describe (browser.getButton (B::revealButton).getBounds()), describe ({ deleteX - 4 - width ("REVEAL"), 562, width ("REVEAL"), 38 }));
    // The kit's own font rule for the buttons here.
    EXPECT_FALSE (browser.getButton (B::saveButton).getProperties().contains (pemo::ui::NeoLookAndFeel::fontHeightPropertyId()));

    // The save card covers the whole panel, header included, in one column.
    EXPECT_EQ (describe (browser.getSaveCard().getBounds()), describe ({ 118, 98, 780, 520 }));
}

TEST (PresetBrowserLayout, SideBySide)
{
    BrowserWorld world (1000, 500);
    auto& browser = world.makeBrowser();
    ASSERT_TRUE (browser.useSideBySide());
    // Panel (8, 8, 984, 484); a column of 420 on the left, the list right of a 1 px divider.
    EXPECT_EQ (describe (browser.getDivider()), describe ({ 428, 38, 1, 454 }));
    EXPECT_EQ (describe (browser.getList().getBounds()), describe ({ 429, 38, 563, 454 }));
    EXPECT_EQ (describe (browser.getSearchBox().getBounds()), describe ({ 8, 38, 420, 48 }));

    // The buttons' font: 11 px when the five would not fit 384 px at 12 px.
    using B = PresetBrowser;
    int total = -6;
    for (const char* text : { "SAVE", "EDIT", "REVEAL", "DELETE", "CLOSE" })
        total += textWidth (12.0f, text) + 38;
    const float f = total > 384 ? 11.0f : 12.0f;
    for (const auto b : { B::saveButton, B::editButton, B::revealButton, B::deleteButton, B::closeButton })
        EXPECT_EQ ((double) browser.getButton (b).getProperties()[pemo::ui::NeoLookAndFeel::fontHeightPropertyId()], (double) f);

    // They fit one row at the bottom: 10 px margin, 30 px high, from x 26 with 6 px gaps.
    int x = 26;
    for (const auto b : { B::saveButton, B::editButton, B::revealButton, B::deleteButton, B::closeButton })
    {
        auto& button = browser.getButton (b);
        const int w = textWidth (f, button.getButtonText()) + 32;
        EXPECT_EQ (describe (button.getBounds()), describe ({ x, 492 - 10 - 30, w, 30 })) << button.getButtonText();
        x += w + 6;
    }
    // Status line on the rows' 6 px gap, then 6 px, then the chip band down from the search box.
    EXPECT_EQ (describe (browser.getStatusArea()), describe ({ 26, 452 - 6 - 18, 384, 18 }));
    EXPECT_EQ (describe (browser.getChipBand()), describe ({ 8, 86, 420, 428 - 6 - 86 }));
    EXPECT_EQ (describe (browser.getChipViewport().getBounds()), describe ({ 16, 94, 404, 336 - 16 }));
}

TEST (PresetBrowserLayout, ConfirmDeleteWidensItsButtonAndCanTakeASecondRow)
{
    BrowserWorld world (1000, 500);
    world.library.addPreset ("Doomed");
    auto& browser = world.makeBrowser();
    ASSERT_TRUE (world.settle());
    using B = PresetBrowser;
    const int before = browser.getButton (B::deleteButton).getWidth();
    browser.getButton (B::deleteButton).onClick();
    EXPECT_EQ (browser.getButton (B::deleteButton).getButtonText(), "CONFIRM DELETE");
    EXPECT_GT (browser.getButton (B::deleteButton).getWidth(), before);

    // Wider buttons pack into rows of at most 384 px: the last row lowest.
    const auto& close = browser.getButton (B::closeButton);
    const auto& save = browser.getButton (B::saveButton);
    EXPECT_EQ (close.getBottom(), 492 - 10);
    if (close.getY() != save.getY())
    {
        EXPECT_EQ (save.getBottom(), close.getY() - 6);
    }
    EXPECT_EQ (browser.getStatusArea().getBottom(), save.getY() - 6);

    // In the stacked layout the wider button pushes REVEAL left.
    browser.setLayoutMode (PresetBrowser::stackedLayout);
    EXPECT_EQ (browser.getButton (B::revealButton).getRight() + 4, browser.getButton (B::deleteButton).getX());
    EXPECT_EQ (browser.getButton (B::deleteButton).getWidth(), textWidth (14.0f, "CONFIRM DELETE") + 44);
}
