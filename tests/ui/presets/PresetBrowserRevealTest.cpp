// REVEAL as the desktop's xdg-open sees it: the user folder handed over as one argument, the
// browser's message when no opener can be started (a stand-in xdg-open first on PATH). Linux:
// on Windows the folder goes to the shell, which a test must not start.
#include "BrowserFixture.h"
#include "StandInOpener.h"

#include <filesystem>
#include <fstream>

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;
using Shown = pemo::test::ShownBrowser;
using B = PresetBrowser;
namespace fs = std::filesystem;

TEST (PresetBrowserFaults, RevealHandsTheFolderToXdgOpenAsOneArgument)
{
    pemo::test::StandInOpener opener;
    BrowserWorld world;
    world.standInReveal = false;
    const fs::path folder = fs::path (world.library->configuration().userFolder) / "Mine $(touch PWNED) `touch PWNED`; touch PWNED";
    fs::create_directories (folder);
    pemo::db::PresetFile file;
    file.product = "pemo-skiv";
    file.name = "Odd Folder";
    std::ofstream (folder / "Odd Folder.pmskivpreset", std::ios::binary) << pemo::db::PmPresetCodec::encode (file);
    syncFolders (world);
    const auto workingFolder = fs::current_path();

    Shown s (world);
    ASSERT_EQ (world.listedNames(), (std::vector<std::string> { "Odd Folder" }));
    s.click (B::revealButton);
    EXPECT_EQ (opener.arguments(), folder.string() + "\n");
    EXPECT_FALSE (s.browser.isStatusLineAnError());
    EXPECT_EQ (s.browser.getStatusLineText(), "1 preset");            // nothing reported on success
    for (const auto& place : { workingFolder, folder, folder.parent_path(), opener.folder })
        EXPECT_FALSE (fs::exists (place / "PWNED")) << place;
}

TEST (PresetBrowserFaults, RevealSaysWhenTheFolderCouldNotBeOpened)
{
    pemo::test::StandInOpener opener;
    const pemo::test::ScopedEnvironmentVariable noOpener ("PATH", (opener.folder / "empty").c_str());
    BrowserWorld world;
    world.standInReveal = false;
    world.library.addPreset ("Somewhere");
    Shown s (world);
    s.click (B::revealButton);
    EXPECT_EQ (s.browser.getStatusLineText(), "Could not open " + juce::String (world.library->configuration().userFolder));
    EXPECT_TRUE (s.browser.isStatusLineAnError());
}
