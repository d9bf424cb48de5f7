#include "FileMode.h"
#include "FileSizeLimit.h"
#include "JuceFileSystem.h"
#include "PresetSync.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using pemo::ui::presets::JuceFileSystem;
namespace fs = std::filesystem;

namespace
{
void writeText (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

struct JuceFileSystemTest : ::testing::Test
{
    std::string folder = pemo::test::makeTemporaryFolder ("files");
    JuceFileSystem files;
};
} // namespace

TEST_F (JuceFileSystemTest, ListsOneLevelWithHiddenEntries)
{
    writeText (folder + "/a.pmskivpreset", "abc");
    writeText (folder + "/.hidden", "");
    fs::create_directories (folder + "/sub/grand");
    writeText (folder + "/sub/child", "x");

    auto entries = files.list (folder);
    std::sort (entries.begin(), entries.end(), [] (const auto& l, const auto& r) { return l.name < r.name; });
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].name, ".hidden");
    EXPECT_EQ (entries[1].name, "a.pmskivpreset");
    EXPECT_EQ (entries[1].path, folder + "/a.pmskivpreset");
    EXPECT_FALSE (entries[1].isDirectory);
    EXPECT_EQ (entries[1].size, 3);
    EXPECT_GT (entries[1].mtime, 1600000000000);
    EXPECT_NE (entries[1].inode, 0u);
    EXPECT_EQ (entries[2].name, "sub");
    EXPECT_TRUE (entries[2].isDirectory);
    EXPECT_EQ (entries[2].mtime, 0);
    EXPECT_EQ (entries[2].size, 0);

    EXPECT_TRUE (files.list (folder + "/a.pmskivpreset").empty());
    EXPECT_TRUE (files.list (folder + "/missing").empty());
    EXPECT_TRUE (files.list (folder + "/sub/grand").empty());
}

TEST_F (JuceFileSystemTest, ModificationTimesHaveMilliseconds)
{
    const auto path = folder + "/t.pmskivpreset";
    writeText (path, "12345");
    const timeval times[2] = { { 1700000000, 0 }, { 1700000000, 456789 } };
    ASSERT_EQ (::utimes (path.c_str(), times), 0);

    const auto info = files.stat (path);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->mtime, 1700000000456);
    EXPECT_EQ (info->size, 5);
    EXPECT_EQ (files.list (folder)[0].mtime, 1700000000456);
    EXPECT_FALSE (files.stat (folder).has_value());
    EXPECT_FALSE (files.stat (folder + "/missing").has_value());
}

TEST_F (JuceFileSystemTest, ReadsWholeFiles)
{
    writeText (folder + "/empty", "");
    writeText (folder + "/bytes", std::string ("a\0b", 3));
    EXPECT_EQ (files.readFile (folder + "/empty"), std::optional<std::vector<std::uint8_t>> (std::vector<std::uint8_t> {}));
    EXPECT_EQ (files.readFile (folder + "/bytes"), (std::optional<std::vector<std::uint8_t>> ({ 'a', 0, 'b' })));
    EXPECT_FALSE (files.readFile (folder).has_value());
    EXPECT_FALSE (files.readFile (folder + "/missing").has_value());
}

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

    // Nothing larger than a preset may be is read, whatever size it reports.
    const auto limit = static_cast<size_t> (pemo::db::PresetSync::maxFileSize);
    writeText (folder + "/largest", std::string (limit, 'x'));
    writeText (folder + "/larger", std::string (limit + 1, 'x'));
    EXPECT_EQ (files.readFile (folder + "/largest")->size(), limit);
    EXPECT_FALSE (files.readFile (folder + "/larger").has_value());
}

TEST_F (JuceFileSystemTest, ANewFileTakesOnlyAFreeName)
{
    const auto path = folder + "/new/deeper/p.pmskivpreset";
    EXPECT_EQ (files.writeNewFile (path, "first", 5), JuceFileSystem::NewFile::created);
    EXPECT_EQ (readText (path), "first");
    EXPECT_EQ (files.writeNewFile (path, "second", 6), JuceFileSystem::NewFile::alreadyExists);
    EXPECT_EQ (readText (path), "first");
    EXPECT_EQ (files.writeNewFile (folder + "/new", "x", 1), JuceFileSystem::NewFile::alreadyExists);
    EXPECT_EQ (files.writeNewFile ("", "x", 1), JuceFileSystem::NewFile::failed);
    writeText (folder + "/in-the-way", "x");
    EXPECT_EQ (files.writeNewFile (folder + "/in-the-way/p.pmskivpreset", "x", 1), JuceFileSystem::NewFile::failed);
    EXPECT_EQ (std::distance (fs::directory_iterator (folder + "/new/deeper"), fs::directory_iterator()), 1);
}

TEST_F (JuceFileSystemTest, WritesAtomicallyAndChecksEveryByte)
{
    const auto path = folder + "/new/deeper/p.pmskivpreset";
    ASSERT_TRUE (files.writeFile (path, "first", 5));
    EXPECT_EQ (readText (path), "first");

    // Zero bytes are an empty file, not a deletion.
    ASSERT_TRUE (files.writeFile (path, "", 0));
    EXPECT_TRUE (fs::exists (path));
    EXPECT_EQ (fs::file_size (path), 0u);

    ASSERT_TRUE (files.writeFile (path, "kept", 4));
    {
        // A full disk: the write comes up short and must not replace the good file.
        pemo::test::ScopedFileSizeLimit limit (1024);
        const std::string big (4096, 'x');
        EXPECT_FALSE (files.writeFile (path, big.data(), big.size()));
    }
    EXPECT_EQ (readText (path), "kept");
    const auto left = std::distance (fs::directory_iterator (folder + "/new/deeper"), fs::directory_iterator());
    EXPECT_EQ (left, 1);   // no temporary left behind

    EXPECT_FALSE (files.writeFile (folder, "x", 1));
    EXPECT_FALSE (files.writeFile ("", "x", 1));
}

TEST_F (JuceFileSystemTest, RemovesCreatesAndTellsWhatExists)
{
    writeText (folder + "/f", "x");
    fs::create_directories (folder + "/full");
    writeText (folder + "/full/x", "x");
    EXPECT_TRUE (files.exists (folder + "/f"));
    EXPECT_TRUE (files.exists (folder + "/full"));
    EXPECT_FALSE (files.exists (folder + "/missing"));
    EXPECT_TRUE (files.remove (folder + "/f"));
    EXPECT_FALSE (files.exists (folder + "/f"));
    EXPECT_TRUE (files.remove (folder + "/missing"));
    EXPECT_FALSE (files.remove (folder + "/full"));

    EXPECT_TRUE (files.createDirectories (folder + "/a/b/c"));
    EXPECT_TRUE (fs::is_directory (folder + "/a/b/c"));
    EXPECT_TRUE (files.createDirectories (folder + "/a/b/c"));
    EXPECT_FALSE (files.createDirectories (folder + "/full/x/y"));
}

TEST_F (JuceFileSystemTest, JoinNeverLeadsOutOfTheFolder)
{
    EXPECT_EQ (files.join (folder, "a.pmskivpreset"), folder + "/a.pmskivpreset");
    EXPECT_EQ (files.join (folder + "/", "a"), folder + "/a");
    EXPECT_EQ (files.join (folder, "sub/a"), folder + "/sub/a");
    for (const char* outside : { "../a", "..", "a/../../b", "/etc/passwd", "\\\\server\\x", "C:\\x", "" })
        EXPECT_EQ (files.join (folder, outside), "") << outside;

    // The interface's own rule, for file systems that keep it.
    struct Plain : pemo::db::FileSystem
    {
        std::vector<Entry> list (const std::string&) override { return {}; }
        std::optional<std::vector<std::uint8_t>> readFile (const std::string&) override { return {}; }
        bool writeFile (const std::string&, const void*, std::size_t) override { return false; }
        NewFile writeNewFile (const std::string&, const void*, std::size_t) override { return NewFile::failed; }
        bool remove (const std::string&) override { return false; }
        bool exists (const std::string&) override { return false; }
        bool createDirectories (const std::string&) override { return false; }
        std::optional<FileInfo> stat (const std::string&) override { return {}; }
    } plain;
    EXPECT_EQ (plain.join ("", "a"), "a");
    EXPECT_EQ (plain.join ("C:/p/", "a"), "C:/p/a");
    EXPECT_EQ (plain.join ("C:\\p\\", "a"), "C:\\p\\a");
    EXPECT_EQ (plain.join ("C:/p", "a"), "C:/p/a");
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
