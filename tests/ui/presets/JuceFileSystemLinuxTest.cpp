// Linux's side of the preset UI's file system: named pipes, links to devices, folders and files,
// a full disk shown by a limit on the size of files, and POSIX permission bits.
#include "FileMode.h"
#include "FileSizeLimit.h"
#include "JuceFileSystemFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

TEST_F (JuceFileSystemTest, PipesAndDevicesAreNeitherListedNorRead)
{
    writeText (folder + "/good.pmskivpreset", "abc");
    ASSERT_EQ (::mkfifo ((folder + "/x.pmskivpreset").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", (folder + "/zero.pmskivpreset").c_str()), 0);
    ASSERT_EQ (::symlink ((folder + "/nowhere").c_str(), (folder + "/dangling.pmskivpreset").c_str()), 0);
    ASSERT_EQ (::symlink ((folder + "/good.pmskivpreset").c_str(), (folder + "/link.pmskivpreset").c_str()), 0);
    fs::create_directories (folder + "/sub");
    ASSERT_EQ (::symlink ((folder + "/sub").c_str(), (folder + "/to-sub").c_str()), 0);

    auto entries = files.list (folder);
    std::sort (entries.begin(), entries.end(), [] (const auto& l, const auto& r) { return l.name < r.name; });
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back (entry.name + (entry.isDirectory ? "/" : ""));
    EXPECT_EQ (names, (std::vector<std::string> { "good.pmskivpreset", "link.pmskivpreset", "sub/", "to-sub/" }));
    EXPECT_EQ (entries[1].size, 3);

    // No writer ever opens the pipe: a read that waited for one would never return.
    for (const char* name : { "x.pmskivpreset", "zero.pmskivpreset", "dangling.pmskivpreset" })
    {
        EXPECT_FALSE (files.readFile (folder + "/" + name).has_value()) << name;
        EXPECT_FALSE (files.stat (folder + "/" + name).has_value()) << name;
    }
    EXPECT_EQ (files.readFile (folder + "/link.pmskivpreset"), (std::optional<std::vector<std::uint8_t>> ({ 'a', 'b', 'c' })));
}

TEST_F (JuceFileSystemTest, AFullDiskNeverReplacesAGoodFile)
{
    const auto path = folder + "/p.pmskivpreset";
    ASSERT_TRUE (files.writeFile (path, "kept", 4));
    {
        // The write comes up short and must not replace the good file.
        pemo::test::ScopedFileSizeLimit limit (1024);
        const std::string big (4096, 'x');
        EXPECT_FALSE (files.writeFile (path, big.data(), big.size()));
    }
    EXPECT_EQ (readText (path), "kept");
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 1) << "no temporary left behind";
}

TEST_F (JuceFileSystemTest, AnOverwrittenPresetKeepsItsMode)
{
    const auto path = folder + "/a.pmskivpreset";
    {
        const pemo::test::ScopedUmask mask (027);
        ASSERT_TRUE (files.writeFile (path, "one", 3));
    }
    EXPECT_EQ (pemo::test::permissionsOf (path), 0640);

    ASSERT_EQ (::chmod (path.c_str(), 0664), 0);
    ASSERT_TRUE (files.writeFile (path, "two", 3));
    EXPECT_EQ (pemo::test::permissionsOf (path), 0664);
    EXPECT_EQ (readText (path), "two");
}
