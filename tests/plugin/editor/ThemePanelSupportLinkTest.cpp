// The themes panel's SUPPORT link as the desktop's xdg-open sees it (a stand-in first on PATH).
// Linux: on Windows the link goes to the shell, which a test must not start.
#include "EditorTestRig.h"
#include "PluginInfo.h"
#include "SkivThemePanel.h"
#include "TemporaryHome.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

TEST (ThemePanelInTheEditor, SupportOpensTheCommunityPageThroughXdgOpen)
{
    // A stand-in xdg-open first on PATH writes down the one argument it was given.
    const auto folder = std::filesystem::path (pemo::test::makeTemporaryFolder ("opener"));
    const auto arguments = folder / "arguments";
    {
        std::ofstream script (folder / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << arguments.string() << ".part\"\n"
               << "mv \"" << arguments.string() << ".part\" \"" << arguments.string() << "\"\n";
    }
    std::filesystem::permissions (folder / "xdg-open", std::filesystem::perms::owner_all);
    const pemo::test::ScopedEnvironmentVariable path ("PATH", (folder.string() + ":/usr/bin:/bin").c_str());

    const pemo::test::ScopedConfigHome home;
    skiv::test::ShownEditorRig rig;
    rig.input.click (rig.editor->getHeaderBar().getSettingsButton());
    ASSERT_NE (rig.editor->getThemePanel(), nullptr);
    rig.input.click (rig.editor->getThemePanel()->getSupportButton());

    for (int i = 0; i < 3000 && ! std::filesystem::exists (arguments); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    std::ifstream in (arguments);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ (text.str(), std::string (skiv::info::supportUrl) + "\n");
    EXPECT_NE (rig.editor->getThemePanel(), nullptr) << "the panel stays open";
}
