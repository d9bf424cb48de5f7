// Saves of one new name racing in several processes, of which exactly one may win.
#include "LibraryFixture.h"
#include "TestProcess.h"

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

namespace
{
// Everything in the folder that is not a preset file or a folder: temporaries left behind.
std::vector<std::string> strayFiles (const std::string& folder)
{
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator (folder))
        if (! entry.is_directory() && entry.path().extension() != ".pmskivpreset")
            stray.push_back (entry.path().filename().string());
    return stray;
}
} // namespace

TEST_F (LibraryTest, OfFourProcessesSavingOneNewNameExactlyOneSucceeds)
{
    constexpr int processes = 4;
    constexpr int rounds = 50;
    std::vector<std::unique_ptr<pemo::test::TestProcess>> savers;
    for (int p = 0; p < processes; ++p)
    {
        savers.push_back (std::make_unique<pemo::test::TestProcess> (PEMO_RACE_SAVER, std::vector<std::string> { folder, std::to_string (p) }));
        ASSERT_TRUE (savers.back()->started());
    }
    // Each has its library open before the first round starts.
    for (auto& saver : savers)
        ASSERT_EQ (saver->answer(), "open");

    for (int round = 0; round < rounds; ++round)
    {
        for (auto& saver : savers)
            saver->send (std::to_string (round));

        const auto name = "Race " + std::to_string (round);
        int saved = 0, winner = -1;
        for (int p = 0; p < processes; ++p)
        {
            const auto answer = savers[p]->answer();
            if (answer == "saved")
            {
                ++saved;
                winner = p;
            }
            else
            {
                EXPECT_EQ (answer, "exists a preset named \"" + name + "\" already exists") << "round " << round;
            }
        }
        ASSERT_EQ (saved, 1) << "round " << round;

        // The file on disk is the winner's: no save replaced another's.
        const auto text = readText (userFile (name + ".pmskivpreset"));
        const auto loaded = PmPresetCodec::decodeFile (ByteView (reinterpret_cast<const std::uint8_t*> (text.data()), text.size()));
        ASSERT_TRUE (loaded.succeeded) << loaded.error;
        EXPECT_EQ (loaded.file.author, "writer " + std::to_string (winner)) << "round " << round;
    }
    savers.clear();

    EXPECT_TRUE (strayFiles (config.userFolder).empty());
    pemo::ui::presets::JuceFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    EXPECT_EQ (library->count(), rounds) << "every winner indexed its preset";
}
