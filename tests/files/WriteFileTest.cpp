// Exclusive creation beside the atomic replacement: a new name is taken by exactly one of any
// number of writers and nothing already there is ever replaced; and the temporaries of writers
// that died are found and removed.
#include "FileTimes.h"
#include "StartLine.h"
#include "WriteFileFixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

using pemo::files::Creation;
using pemo::test::create;
using pemo::test::entriesIn;
using pemo::test::readText;
using pemo::test::writeText;
namespace fs = std::filesystem;

namespace
{
// Moves the file's modification time into the past.
void makeOlder (const std::string& path, long seconds)
{
    // Both sides count milliseconds since the epoch, so an age of 7200 seconds takes 7,200,000 off
    // the current time. A failed ASSERT leaves only this helper; the calling test records the
    // failure and goes on.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE (pemo::test::setModificationTime (path, now - seconds * 1000));
}

using Writes = pemo::test::WriteFileFixture;
} // namespace

TEST_F (Writes, ANewNameIsCreatedOnceAndWhatIsThereStays)
{
    const auto path = folder + "/new.json";
    EXPECT_EQ (create (path, "first"), Creation::created);
    EXPECT_EQ (readText (path), "first");

    // The second text differs from the first, so a replacement would show in the content even if
    // the outcome were right.
    EXPECT_EQ (create (path, "second"), Creation::alreadyExists);
    EXPECT_EQ (readText (path), "first");

    // A folder is something that is there too.
    ASSERT_TRUE (fs::create_directory (folder + "/sub"));
    EXPECT_EQ (create (folder + "/sub", "x"), Creation::alreadyExists);
    EXPECT_TRUE (fs::is_directory (folder + "/sub"));
    EXPECT_EQ (readText (path), "first");

    // None of these three can become a file: the parent folder is absent, the path ends in a
    // slash, or there is no path at all. They answer failed, which keeps them apart from a name
    // that is taken.
    EXPECT_EQ (create (folder + "/missing/x.json", "x"), Creation::failed);
    EXPECT_EQ (create (folder + "/", "x"), Creation::failed);
    EXPECT_EQ (create ("", "x"), Creation::failed);
    EXPECT_EQ (create (folder + "/empty", ""), Creation::created);
    EXPECT_EQ (fs::file_size (folder + "/empty"), 0u);
    // The three entries are new.json, sub and empty; a temporary left by any of the attempts above
    // would raise the count.
    EXPECT_EQ (entriesIn (folder), 3) << "no temporary left behind";
}

TEST_F (Writes, OfManyWritersOfOneNewNameExactlyOneCreatesIt)
{
    constexpr int writers = 8;
    constexpr int rounds = 50;
    pemo::test::StartLine start (writers);
    // Sized in full before the threads start: each writer stores only into its own row, so no lock
    // is needed and no row moves while others write.
    std::vector<std::vector<Creation>> outcomes (writers, std::vector<Creation> (rounds));
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w]
        {
            for (int round = 0; round < rounds; ++round)
            {
                // All eight writers meet here before every round, so that their attempts at the
                // same name fall close together.
                start.arriveAndWait();
                outcomes[w][round] = create (folder + "/race " + std::to_string (round), "writer " + std::to_string (w));
            }
        });
    // The outcomes are read only after every writer has ended.
    for (auto& thread : threads)
        thread.join();

    for (int round = 0; round < rounds; ++round)
    {
        int created = 0, refused = 0, winner = -1;
        for (int w = 0; w < writers; ++w)
        {
            if (outcomes[w][round] == Creation::created)
            {
                ++created;
                winner = w;
            }
            // Only alreadyExists counts as refused. With one created and seven refused all eight
            // writers are accounted for, so a writer that got failed makes the check below miss.
            refused += outcomes[w][round] == Creation::alreadyExists ? 1 : 0;
        }
        EXPECT_EQ (created, 1) << "round " << round;
        EXPECT_EQ (refused, writers - 1) << "round " << round;
        // The content must be the text of the writer that was told it created the file, whole and
        // from nobody else.
        EXPECT_EQ (readText (folder + "/race " + std::to_string (round)), "writer " + std::to_string (winner));
    }
    EXPECT_EQ (entriesIn (folder), rounds) << "no temporary left behind";
}

TEST_F (Writes, TemporariesOfDeadWritersAreRemovedByAge)
{
    const auto path = folder + "/settings.json";
    writeText (path, "{}");
    struct Planted
    {
        const char* name;
        long age;                          // seconds
        bool removedAfterAnHour;
        bool removedAtAnyAge;
    };
    // Each name differs from a real temporary of settings.json in one respect at most: the file it
    // belongs to, the length or characters of its six-character ending, or the leading dot.
    const Planted planted[] = {
        { ".settings.json.tmp-Ab12Cd", 7200, true, true },
        { ".settings.json.tmp-zzzzzz", 10, false, true },   // perhaps a save going on now
        { ".other.json.tmp-Ab12Cd", 7200, false, false },   // another file's
        { ".settings.json.tmp-Ab12", 7200, false, false },  // not a temporary name
        { ".settings.json.tmp-Ab12C!", 7200, false, false },
        { "settings.json.tmp-Ab12Cd", 7200, false, false },
    };
    for (const auto& p : planted)
    {
        writeText (folder + "/" + p.name, "half");
        // Ageing comes after writing, since writing sets the modification time to now.
        makeOlder (folder + "/" + p.name, p.age);
    }
    // A folder of that name is nothing the writers made.
    ASSERT_TRUE (fs::create_directory (folder + "/.settings.json.tmp-Folder"));

    // The limit is in milliseconds, 3,600,000 for an hour. Only the first planted file, 7200
    // seconds old, is past it; the one aged 10 seconds stays.
    EXPECT_EQ (pemo::files::removeLeftTemporaries (path, 3600 * 1000), 1);
    for (const auto& p : planted)
        EXPECT_EQ (fs::exists (folder + "/" + p.name), ! p.removedAfterAnHour) << p.name;

    // With no age required the 10-second-old temporary goes too. The count is 1 again because the
    // first was removed by the call above.
    EXPECT_EQ (pemo::files::removeLeftTemporaries (path, 0), 1);
    for (const auto& p : planted)
        EXPECT_EQ (fs::exists (folder + "/" + p.name), ! p.removedAtAnyAge) << p.name;
    EXPECT_TRUE (fs::is_directory (folder + "/.settings.json.tmp-Folder"));
    EXPECT_EQ (readText (path), "{}");

    EXPECT_EQ (pemo::files::removeLeftTemporaries (folder + "/missing/settings.json", 0), 0);
}

TEST (TemporaryNames, NameTheFileTheyStandIn)
{
    // A temporary is named by a dot, the target's name, ".tmp-" and six letters or digits;
    // anything else yields an empty target. Only the last ending is taken off, so a target whose
    // own name ends like a temporary's keeps that part, as in the fourth row. In the third row
    // nothing is left between the dot and the ending.
    const std::pair<const char*, const char*> names[] = {
        { ".settings.json.tmp-Ab12Cd", "settings.json" },
        { ".a.tmp-000000", "a" },
        { "..tmp-000000", "" },
        { ".x.pmskivpreset.tmp-ABCDEF.tmp-abcdef", "x.pmskivpreset.tmp-ABCDEF" },
        { ".settings.json.tmp-Ab12C", "" },
        { ".settings.json.tmp-Ab12C-", "" },
        { "settings.json.tmp-Ab12Cd", "" },
        { ".tmp-Ab12Cd", "" },
        { "", "" },
    };
    for (const auto& [name, target] : names)
        EXPECT_EQ (pemo::files::targetOfTemporary (name), target) << name;
}
