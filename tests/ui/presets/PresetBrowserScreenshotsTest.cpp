// The browser in both layouts and the save card, as PNGs in build/screenshots for a person to
// judge: preset-browser-stacked.png, preset-browser-side-by-side.png, preset-save-card.png and
// preset-save-card-two-columns.png. The cards asking to overwrite (preset-save-card-overwrite.png,
// preset-edit-card-overwrite.png) come from PresetBrowserFlowTest.
#include "BrowserFixture.h"
#include "ComponentImages.h"

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;

namespace
{
const std::vector<juce::Colour> tagPalette { juce::Colour (0xFFFF2D78u), juce::Colour (0xFF2DD4FFu), juce::Colour (0xFFFFE135u),
                                             juce::Colour (0xFF7CFF6Bu), juce::Colour (0xFF6B3CFFu) };

// Puts the preset straight into the factory folder as an encoded file, so the library learns of it
// only through a rescan. A failed ASSERT_TRUE leaves just this helper, and fillLibrary carries on;
// the missing preset then shows up in the test's row count.
void writeFactoryPreset (BrowserWorld& world, const std::string& name, const std::vector<std::string>& tags)
{
    pemo::db::PresetFile file;
    file.product = "pemo-skiv";
    file.name = name;
    file.author = "Pemo";
    file.tags = tags;
    // Placeholder bytes: the test lists and paints presets but never loads one.
    file.data = { 1, 2, 3 };
    const juce::File folder (world.library->configuration().factoryFolder);
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".pmskivpreset").replaceWithText (juce::String (pemo::db::PmPresetCodec::encode (file))));
}

// A library that looks lived in: user and factory presets, short and long names and tags.
void fillLibrary (BrowserWorld& world)
{
    world.library.addPreset ("Warm Pad Swell", { "Pad", "Ambient", "Slow" }, "Ana Berg");
    world.library.addPreset ("Sidechain Pump 1/4", { "Sidechain", "House", "Rhythmic" }, "Jon Lake");
    world.library.addPreset ("Broken Glass Stutter", { "FX", "Glitch" }, "Mia Stone");
    world.library.addPreset ("Deep Bass Ducker", { "Bass", "Sidechain" }, "Kai Wu");
    world.library.addPreset ("A preset with a name far too long to fit into its row of the list at all",
                             { "Experimental", "Cinematic", "Extreme", "Very long tag name indeed" }, "Noor Haddad");
    // The empty author gives one row with nothing to show for it.
    world.library.addPreset ("Tremolo Keys", { "Keys", "Vintage" }, "");
    writeFactoryPreset (world, "Init", { "Init" });
    writeFactoryPreset (world, "Factory Gate Eighths", { "Rhythmic", "Techno" });
    writeFactoryPreset (world, "Factory Slow Swell", { "Ambient", "Slow", "Pad" });
    world.library->startRescan();
    // Waits up to 30 seconds (3000 sleeps of 10 ms). Testing runsFinished as well covers the
    // moment before the scan has begun, when scanning is still false.
    for (int i = 0; i < 3000 && (world.library->scanStatus().runsFinished < 1 || world.library->scanStatus().scanning); ++i)
        juce::Thread::sleep (10);
}

juce::Image shot (BrowserWorld& world)
{
    return pemo::test::paintComponent (*world.browser, juce::Colour (0xFF2A2A30u));
}
} // namespace

// Fails on setup, layout or row count only; no pixels are compared.
TEST (PresetBrowserScreenshots, BothLayoutsAndTheSaveCard)
{
    for (const bool sideBySide : { false, true })
    {
        // Each layout gets a fresh world. Only the height differs: 1000 by 500 must come out side
        // by side, 1000 by 700 stacked.
        BrowserWorld world (1000, sideBySide ? 500 : 700);
        fillLibrary (world);
        auto& browser = world.makeBrowser();
        browser.setTagPalette (tagPalette);
        ASSERT_TRUE (world.settle());
        ASSERT_EQ (browser.useSideBySide(), sideBySide);
        // Six user presets plus three factory ones.
        ASSERT_EQ (browser.getListState().rows.size(), 9u);

        // A filter on, the second row selected, a status message showing.
        browser.setSearchText ("a");
        // Longer than the 120 ms typing pause, so the search has started by the time settle waits
        // for it. It must leave at least two rows, because index 1 is used below.
        world.advance (200);
        ASSERT_TRUE (world.settle());
        browser.getList().selectRow (1);
        // Taken before the save card opens, which would otherwise be in the picture.
        pemo::test::saveScreenshot (shot (world), sideBySide ? "preset-browser-side-by-side" : "preset-browser-stacked");

        browser.openSaveCardFor (browser.getListState().rows[1]);
        pemo::test::saveScreenshot (shot (world), sideBySide ? "preset-save-card-two-columns" : "preset-save-card");
    }
}
