// The preset UI's real file system: listings, times, whole reads within a preset's size, new
// names taken once, atomic writes and the paths it joins.
#include "FileTimes.h"
#include "JuceFileSystemFixture.h"
#include "PresetSync.h"

#include <algorithm>

TEST_F (JuceFileSystemTest, ListsOneLevelWithHiddenEntries)
{
    writeText (folder + "/a.pmskivpreset", "abc");
    writeText (folder + "/.hidden", "");
    // Two levels below the listed folder. Neither "grand" nor "child" may turn up in the result,
    // which has exactly three entries.
    fs::create_directories (folder + "/sub/grand");
    writeText (folder + "/sub/child", "x");

    auto entries = files.list (folder);
    // Sorted here so that the checks by index do not depend on the order in which the system lists
    // a folder. A dot sorts before letters, which puts ".hidden" first.
    std::sort (entries.begin(), entries.end(), [] (const auto& l, const auto& r) { return l.name < r.name; });
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].name, ".hidden");
    EXPECT_EQ (entries[1].name, "a.pmskivpreset");
    EXPECT_EQ (entries[1].path, files.join (folder, "a.pmskivpreset"));
    EXPECT_FALSE (entries[1].isDirectory);
    EXPECT_EQ (entries[1].size, 3);
    // The bound holds only for milliseconds: a present-day time in seconds is near 1.7 billion,
    // far below it.
    EXPECT_GT (entries[1].mtime, 1600000000000);
    EXPECT_NE (entries[1].inode, 0u);
    EXPECT_EQ (entries[2].name, "sub");
    EXPECT_TRUE (entries[2].isDirectory);
    // Folders report zero for both time and size, so neither value can be used to notice a change
    // inside one.
    EXPECT_EQ (entries[2].mtime, 0);
    EXPECT_EQ (entries[2].size, 0);

    // A file, a missing path and an empty folder all give the same empty list. A caller that must
    // tell them apart has to ask in another way.
    EXPECT_TRUE (files.list (folder + "/a.pmskivpreset").empty());
    EXPECT_TRUE (files.list (folder + "/missing").empty());
    EXPECT_TRUE (files.list (folder + "/sub/grand").empty());
}

TEST_F (JuceFileSystemTest, ModificationTimesHaveMilliseconds)
{
    const auto path = folder + "/t.pmskivpreset";
    writeText (path, "12345");
    // The last three digits are the point: a time cut to whole seconds would come back as
    // 1700000000000.
    ASSERT_TRUE (pemo::test::setModificationTime (path, 1700000000456));

    const auto info = files.stat (path);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->mtime, 1700000000456);
    EXPECT_EQ (info->size, 5);
    // The folder holds one file, so the first entry needs no sorting. The listing and stat must
    // agree to the millisecond.
    EXPECT_EQ (files.list (folder)[0].mtime, 1700000000456);
    // Only a file gets an answer from stat here; a folder and a missing path both come back
    // without a value.
    EXPECT_FALSE (files.stat (folder).has_value());
    EXPECT_FALSE (files.stat (folder + "/missing").has_value());
}

TEST_F (JuceFileSystemTest, ReadsWholeFiles)
{
    writeText (folder + "/empty", "");
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just "a".
    writeText (folder + "/bytes", std::string ("a\0b", 3));
    // An empty file is a successful read of no bytes, kept apart from the empty optional that
    // stands for a failure.
    EXPECT_EQ (files.readFile (folder + "/empty"), std::optional<std::vector<std::uint8_t>> (std::vector<std::uint8_t> {}));
    EXPECT_EQ (files.readFile (folder + "/bytes"), (std::optional<std::vector<std::uint8_t>> ({ 'a', 0, 'b' })));
    EXPECT_FALSE (files.readFile (folder).has_value());
    EXPECT_FALSE (files.readFile (folder + "/missing").has_value());
}

TEST_F (JuceFileSystemTest, ANewFileTakesOnlyAFreeName)
{
    // Neither "new" nor "deeper" exists yet, so the first write also has to create the folders
    // above the file.
    const auto path = folder + "/new/deeper/p.pmskivpreset";
    EXPECT_EQ (files.writeNewFile (path, "first", 5), JuceFileSystem::NewFile::created);
    EXPECT_EQ (readText (path), "first");
    EXPECT_EQ (files.writeNewFile (path, "second", 6), JuceFileSystem::NewFile::alreadyExists);
    EXPECT_EQ (readText (path), "first");
    // A folder takes the name just as a file does.
    EXPECT_EQ (files.writeNewFile (folder + "/new", "x", 1), JuceFileSystem::NewFile::alreadyExists);
    EXPECT_EQ (files.writeNewFile ("", "x", 1), JuceFileSystem::NewFile::failed);
    writeText (folder + "/in-the-way", "x");
    // The name itself is free, but a plain file stands where its folder would have to be. That
    // counts as a failure and not as a name already taken.
    EXPECT_EQ (files.writeNewFile (folder + "/in-the-way/p.pmskivpreset", "x", 1), JuceFileSystem::NewFile::failed);
    // The refused second write left no other entry beside the first file.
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
    EXPECT_EQ (readText (path), "kept");
    const auto left = std::distance (fs::directory_iterator (folder + "/new/deeper"), fs::directory_iterator());
    EXPECT_EQ (left, 1);   // no temporary left behind

    // An existing folder is not replaced by a file, and an empty path is refused.
    EXPECT_FALSE (files.writeFile (folder, "x", 1));
    EXPECT_FALSE (files.writeFile ("", "x", 1));
}

TEST_F (JuceFileSystemTest, ReadsNothingLargerThanAPreset)
{
    // Whatever size it reports.
    const auto limit = static_cast<size_t> (pemo::db::PresetSync::maxFileSize);
    writeText (folder + "/largest", std::string (limit, 'x'));
    writeText (folder + "/larger", std::string (limit + 1, 'x'));
    // The limit itself is still allowed and one byte more is not. Both sides are tested, so a
    // change from "greater" to "greater or equal" would show.
    EXPECT_EQ (files.readFile (folder + "/largest")->size(), limit);
    EXPECT_FALSE (files.readFile (folder + "/larger").has_value());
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
    // Removing what is not there counts as success, since the path is free afterwards either way.
    EXPECT_TRUE (files.remove (folder + "/missing"));
    // A folder with something in it stays, so remove cannot wipe a whole tree.
    EXPECT_FALSE (files.remove (folder + "/full"));

    EXPECT_TRUE (files.createDirectories (folder + "/a/b/c"));
    EXPECT_TRUE (fs::is_directory (folder + "/a/b/c"));
    // Repeating the call on existing folders succeeds, so callers need not check first.
    EXPECT_TRUE (files.createDirectories (folder + "/a/b/c"));
    // Here "x" is a file and cannot hold folders.
    EXPECT_FALSE (files.createDirectories (folder + "/full/x/y"));
}

TEST_F (JuceFileSystemTest, JoinNeverLeadsOutOfTheFolder)
{
    // As the platform spells paths: a backslash between folders on Windows.
    const auto spelled = [] (const std::string& path) { return fs::path (path).make_preferred().string(); };
    EXPECT_EQ (files.join (folder, "a.pmskivpreset"), spelled (folder + "/a.pmskivpreset"));
    // A slash already at the end of the folder is not doubled.
    EXPECT_EQ (files.join (folder + "/", "a"), spelled (folder + "/a"));
    EXPECT_EQ (files.join (folder, "sub/a"), spelled (folder + "/sub/a"));
    // Names that climb out, absolute paths, Windows spellings and the empty name all yield an
    // empty path, on every platform. "a/../../b" enters one folder and leaves two, so it ends
    // above the start. Writing to an empty path fails, so a refused name is not written by
    // accident.
    for (const char* outside : { "../a", "..", "a/../../b", "/etc/passwd", "\\\\server\\x", "C:\\x", "" })
        EXPECT_EQ (files.join (folder, outside), "") << outside;

    // The interface's own rule, for file systems that keep it.
    struct Plain : pemo::db::FileSystem
    {
        // These bodies exist only to make the type complete. It does not override join, so the
        // calls below reach the interface's own version.
        std::vector<Entry> list (const std::string&) override { return {}; }
        std::optional<std::vector<std::uint8_t>> readFile (const std::string&) override { return {}; }
        bool writeFile (const std::string&, const void*, std::size_t) override { return false; }
        NewFile writeNewFile (const std::string&, const void*, std::size_t) override { return NewFile::failed; }
        bool remove (const std::string&) override { return false; }
        bool exists (const std::string&) override { return false; }
        bool createDirectories (const std::string&) override { return false; }
        std::optional<FileInfo> stat (const std::string&) override { return {}; }
    } plain;
    // That version adds a slash unless the folder is empty or already ends in a slash or
    // backslash: "C:/p" gives "C:/p/a", while "C:/p/" gets no second one.
    EXPECT_EQ (plain.join ("", "a"), "a");
    EXPECT_EQ (plain.join ("C:/p/", "a"), "C:/p/a");
    EXPECT_EQ (plain.join ("C:\\p\\", "a"), "C:\\p\\a");
    EXPECT_EQ (plain.join ("C:/p", "a"), "C:/p/a");
}

