// Linux's side of the writers: a new file's permission bits, links (to a file, leading nowhere,
// standing where a temporary's name is) that are never replaced or removed, and a full disk shown
// by a limit on the size of files.
#include "FileMode.h"
#include "FileSizeLimit.h"
#include "WriteFileFixture.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>

using pemo::files::Creation;
using pemo::test::create;
using pemo::test::entriesIn;
using pemo::test::readText;
using pemo::test::writeText;
namespace fs = std::filesystem;

namespace
{
// Moves the modification time of the file, or of the link itself, into the past.
void makeOlder (const std::string& path, long seconds)
{
    struct ::stat info {};
    ASSERT_EQ (::lstat (path.c_str(), &info), 0);
    const timeval times[2] = { { info.st_atim.tv_sec, 0 }, { info.st_mtim.tv_sec - seconds, 0 } };
    ASSERT_EQ (::lutimes (path.c_str(), times), 0);
}

using LinuxWrites = pemo::test::WriteFileFixture;
} // namespace

TEST_F (LinuxWrites, ANewFileFollowsTheUmaskAndLinksAreSomethingThatIsThere)
{
    const auto path = folder + "/new.json";
    {
        const pemo::test::ScopedUmask mask (027);
        EXPECT_EQ (create (path, "first"), Creation::created);
    }
    EXPECT_EQ (pemo::test::permissionsOf (path), 0640);

    // A link to a file and a link that leads nowhere.
    ASSERT_EQ (::symlink (path.c_str(), (folder + "/link").c_str()), 0);
    ASSERT_EQ (::symlink ((folder + "/nowhere").c_str(), (folder + "/dangling").c_str()), 0);
    EXPECT_EQ (create (folder + "/link", "x"), Creation::alreadyExists);
    EXPECT_EQ (create (folder + "/dangling", "x"), Creation::alreadyExists);
    EXPECT_EQ (readText (path), "first");
    EXPECT_FALSE (fs::exists (folder + "/nowhere"));
    EXPECT_EQ (entriesIn (folder), 3) << "no temporary left behind";
}

TEST_F (LinuxWrites, AFailedCreationLeavesNothing)
{
    {
        // A full disk: the temporary comes up short, and no file of the name appears.
        pemo::test::ScopedFileSizeLimit limit (1024);
        const std::string big (4096, 'x');
        EXPECT_EQ (create (folder + "/big.json", big), Creation::failed);
    }
    EXPECT_EQ (entriesIn (folder), 0);
}

TEST_F (LinuxWrites, ALinkWithATemporarysNameIsNeverRemoved)
{
    const auto path = folder + "/settings.json";
    writeText (path, "{}");
    ASSERT_EQ (::symlink (path.c_str(), (folder + "/.settings.json.tmp-LinkIt").c_str()), 0);
    makeOlder (folder + "/.settings.json.tmp-LinkIt", 7200);

    EXPECT_EQ (pemo::files::removeLeftTemporaries (path, 0), 0);
    EXPECT_TRUE (fs::is_symlink (folder + "/.settings.json.tmp-LinkIt"));
    EXPECT_EQ (readText (path), "{}");
}
