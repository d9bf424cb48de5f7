/*
 * Drives PresetLibrary as the plugin would, over real folders and a real index file: opening,
 * loading, saving, renaming, deleting, syncing and polling for changes. Most tests pass it a
 * FaultyFileSystem, whose switches make single file operations fail and which counts reads.
 * Results are then compared in three places: what the call returned, what lies on disk and what
 * the index holds. Since a save touches a file first and the index second, several tests pin down
 * what is left when only one of the two succeeds. A connection of the test's own changes or reads
 * the index behind the library's back.
 */
#include "LibraryFixture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

namespace
{
// Product and plugin version stay empty for the library to fill in. The data includes 0 and 255,
// so a state cut at a zero byte or altered in encoding would show.
PresetFile makePreset (std::string name, std::vector<std::string> tags = {})
{
    PresetFile preset;
    preset.name = std::move (name);
    preset.author = "Ana";
    preset.description = "A test";
    preset.tags = std::move (tags);
    preset.data = { 9, 8, 7, 0, 255 };
    return preset;
}

// Author and tags differ from those of makePreset, so a test can tell whether an update reached
// the file.
PresetInfo infoNamed (std::string name)
{
    PresetInfo info;
    info.name = std::move (name);
    info.author = "Bo";
    info.tags = { "New" };
    return info;
}

// Runs SQL on the library's file through a connection of its own.
void execOn (const std::string& dbPath, const std::string& sql)
{
    // A failed ASSERT leaves only this helper: the calling test goes on, though it is marked as
    // failed.
    Database database;
    ASSERT_TRUE (database.open (dbPath, OpenOptions {}));
    ASSERT_TRUE (database.exec (sql)) << database.lastError();
}
} // namespace

// Without an open index, queries give empty answers and changes fail with a reason. Only loading
// works, as it goes straight to the file.
TEST_F (LibraryTest, BeforeOpeningNothingIsFoundAndNothingRuns)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    EXPECT_FALSE (library->isOpen());
    EXPECT_EQ (library->count(), 0);
    EXPECT_TRUE (library->search ({}).empty());
    EXPECT_TRUE (library->tagCounts ({}).empty());
    EXPECT_FALSE (library->findByPath (userFile ("x.pmskivpreset")).has_value());
    EXPECT_FALSE (fileExists (config.dbPath));   // construction touches no file

    const auto save = library->saveUserPreset (makePreset ("X"), false);
    EXPECT_EQ (save.error, "preset library is not open");
    EXPECT_EQ (library->updatePreset (userFile ("x.pmskivpreset"), infoNamed ("Y"), false).error, "preset library is not open");
    std::string error;
    EXPECT_FALSE (library->deletePreset (userFile ("x.pmskivpreset"), error));
    EXPECT_EQ (error, "preset library is not open");

    // Loading needs neither the index nor an indexed file.
    writePreset (userFile ("Loose.pmskivpreset"), "Loose");
    EXPECT_TRUE (library->loadPreset (userFile ("Loose.pmskivpreset")).succeeded);
}

TEST_F (LibraryTest, AFreshInstallCreatesItsFoldersAndAFailedOpenIsTriedAgain)
{
    // The database's folder is blocked by a file: the open fails and leaves nothing open.
    fs::create_directories (folder);
    writeText (folder + "/data", "in the way");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    EXPECT_FALSE (library->open());
    EXPECT_FALSE (library->isOpen());
    EXPECT_NE (library->lastError(), "");

    fs::remove (folder + "/data");
    // The same object is used again: a failed open must leave it in a state from which the next
    // one can succeed.
    EXPECT_TRUE (library->open());
    EXPECT_TRUE (fileExists (config.dbPath));
    EXPECT_TRUE (fs::is_directory (config.userFolder));
    EXPECT_EQ (queryOne (config.dbPath, "SELECT value FROM pemo_meta WHERE key = 'presets.schema_version'"), "1");
    // Opening a library that is already open succeeds.
    EXPECT_TRUE (library->open());

    // An empty list of extensions is replaced by the default already on construction, and the
    // configuration and the codec must agree on it. A list that was given is used as it is.
    LibraryConfig none = config;
    none.extensions.clear();
    PresetLibrary defaults (none, files);
    EXPECT_EQ (defaults.configuration().extensions, std::vector<std::string> { ".pmpreset" });
    EXPECT_EQ (defaults.codecInUse().extensions(), std::vector<std::string> { ".pmpreset" });
    EXPECT_EQ (library->codecInUse().extensions(), std::vector<std::string> { ".pmskivpreset" });
}

TEST_F (LibraryTest, AFailedOpenSaysWhyThisAttemptFailed)
{
    // Preset tables without a recorded schema: refused by the schema step.
    fs::create_directories (folder + "/data");
    // No version is recorded, so the schema step tries to create its tables and stops at this one.
    execOn (config.dbPath, "CREATE TABLE presets (id INTEGER PRIMARY KEY)");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    EXPECT_FALSE (library->open());
    EXPECT_EQ (library->lastError(), "table presets already exists");

    // The next attempt fails before any connection exists: the first reason no longer holds.
    fs::remove_all (folder + "/data");
    writeText (folder + "/data", "in the way");
    EXPECT_FALSE (library->open());
    EXPECT_EQ (library->lastError(), "database not open");
}

// Each cause has its own message: a file that cannot be read, content that is no preset, and a
// preset of another product. A preset that names no product is accepted.
TEST_F (LibraryTest, LoadsAndReportsWhyNot)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    fs::create_directories (config.userFolder);
    writeText (userFile ("Other.pmskivpreset"), presetText ("Other", {}, "pemo-other"));
    writeText (userFile ("None.pmskivpreset"), presetText ("None", {}, ""));
    writeText (userFile ("Broken.pmskivpreset"), "[]");

    EXPECT_EQ (library->loadPreset (userFile ("Missing.pmskivpreset")).error, "could not read " + userFile ("Missing.pmskivpreset"));
    EXPECT_EQ (library->loadPreset (userFile ("Broken.pmskivpreset")).error, "top level is not an object");
    EXPECT_EQ (library->loadPreset (userFile ("Other.pmskivpreset")).error, "this preset is for pemo-other, not pemo-skiv");
    const auto none = library->loadPreset (userFile ("None.pmskivpreset"));
    ASSERT_TRUE (none.succeeded) << none.error;
    EXPECT_EQ (none.file.data, (Bytes { 1, 2, 3 }));
}

TEST_F (LibraryTest, SavesUserPresets)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());

    const auto counter = library->changeCounter.load();
    // The file name is a cleaned form of the preset name: the tab becomes a space, the slash goes
    // and the ends are trimmed, which gives "Deep Bass1". The preset itself keeps its name as
    // typed. Of "Bass" and " bass " only the first is kept, because tags are compared without case
    // or outer spaces.
    auto first = library->saveUserPreset (makePreset ("  Deep\tBass/1  ", { "Bass", " bass ", "Dark" }), false);
    ASSERT_TRUE (first.succeeded) << first.error;
    EXPECT_EQ (first.path, userFile ("Deep Bass1.pmskivpreset"));
    // One save counts as one change, so a listener that compares counters refreshes once.
    EXPECT_EQ (library->changeCounter.load(), counter + 1);
    auto row = library->findByPath (first.path);
    ASSERT_TRUE (row.has_value());
    EXPECT_EQ (row->name, "  Deep\tBass/1  ");
    EXPECT_EQ (row->product, "pemo-skiv");
    EXPECT_EQ (row->plugin_version, "2026.10.120");
    EXPECT_EQ (row->tags, (std::vector<std::string> { "Bass", "Dark" }));
    EXPECT_EQ (row->size_bytes, static_cast<std::int64_t> (fs::file_size (first.path)));
    const auto id = row->id;

    // A different preset name, but one that cleans to the same file name. The clash is decided by
    // the file, and nothing is replaced unless the caller asks for it.
    const auto again = library->saveUserPreset (makePreset ("Deep Bass1", { "Other" }), false);
    EXPECT_FALSE (again.succeeded);
    EXPECT_TRUE (again.alreadyExists);
    EXPECT_EQ (again.path, first.path);
    EXPECT_EQ (again.error, "a preset named \"Deep Bass1\" already exists");

    const auto overwritten = library->saveUserPreset (makePreset ("Deep Bass1", { "Other" }), true);
    ASSERT_TRUE (overwritten.succeeded) << overwritten.error;
    row = library->findByPath (first.path);
    // Overwriting updates the row in place, so its id stays valid for whoever holds it.
    EXPECT_EQ (row->id, id);
    EXPECT_EQ (row->tags, std::vector<std::string> { "Other" });
    EXPECT_EQ (library->count(), 1);

    // Nothing is left of this name after cleaning, so both the file and the preset are called
    // "Untitled".
    const auto dots = library->saveUserPreset (makePreset (" . .. "), false);
    ASSERT_TRUE (dots.succeeded);
    EXPECT_EQ (dots.path, userFile ("Untitled.pmskivpreset"));
    EXPECT_EQ (library->findByPath (dots.path)->name, "Untitled");

    // An empty product is filled in by the save, but another product's name is refused rather than
    // replaced.
    auto foreign = makePreset ("Foreign");
    foreign.product = "pemo-other";
    EXPECT_EQ (library->saveUserPreset (foreign, false).error, "preset belongs to pemo-other, not pemo-skiv");

    const auto loaded = library->loadPreset (first.path);
    ASSERT_TRUE (loaded.succeeded);
    EXPECT_EQ (loaded.file.data, (Bytes { 9, 8, 7, 0, 255 }));
}

// Whatever the name, the file lands directly in the user folder and the full name is read back
// from its content. Separators and leading dots are dropped, direction marks vanish, runs of wide
// or non-breaking spaces shrink to one space, and each invalid byte becomes a replacement
// character.
TEST_F (LibraryTest, NamesOfEveryKindStayInsideTheUserFolder)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());

    const std::string long300 (300, 'x');
    // 150 two-byte characters, 300 bytes in all, so that a cut at an odd byte would split one.
    std::string longUtf8;
    while (longUtf8.size() < 300)
        longUtf8 += "\xc3\xa9";
    // Name and expected file name without its extension. Literals are split where a hex digit
    // follows an escape: in "\xa0" "b" the b would otherwise belong to the escape.
    const std::pair<std::string, std::string> cases[] = {
        { "Caf\xc3\xa9", "Caf\xc3\xa9" },                                 // NFC
        { "Cafe\xcc\x81", "Cafe\xcc\x81" },                               // NFD: a different file
        { "\xf0\x9f\x8e\xb9 Keys \xf0\x9f\x94\xa5", "\xf0\x9f\x8e\xb9 Keys \xf0\x9f\x94\xa5" },
        { "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d" },
        { "\xe2\x80\x8f" "RTL\xe2\x80\xae mark", "RTL mark" },
        { "../../etc/passwd", "etcpasswd" },
        { "..\\..\\Windows\\x", "Windowsx" },
        { "a\xc2\xa0\xc2\xa0" "b\xe3\x80\x80", "a b" },
        { "Bad \xff\xfe Bytes", "Bad \xef\xbf\xbd\xef\xbf\xbd Bytes" },
        { "x.y. .", "x.y." },
        { std::string (200, 'y'), std::string (200, 'y') },
        // A long name is cut, and a hash of the whole name tells it from others cut alike.
        { long300, std::string (183, 'x') + " " },
        { longUtf8, std::string (longUtf8, 0, 182) + " " },
    };
    for (const auto& [name, fileName] : cases)
    {
        const auto saved = library->saveUserPreset (makePreset (name), false);
        ASSERT_TRUE (saved.succeeded) << name << ": " << saved.error;
        // An expected name that ends in a space is only the part before the hash. 300 times x
        // keeps 183 bytes, and with the space and 16 hex digits makes 200. The two-byte characters
        // stop at 182, since 183 would cut one in half, and make 199. The name of 200 bytes fits
        // and is not cut.
        if (fileName.size() < 200 && fileName.back() == ' ')
        {
            const auto stem = stemOfPath (saved.path);
            EXPECT_EQ (stem.size(), fileName.size() + 16) << name;
            EXPECT_EQ (stem.rfind (fileName, 0), 0u) << name;
            // The search starts after the prefix, so only the 16 characters of the hash are
            // tested.
            EXPECT_EQ (stem.find_first_not_of ("0123456789abcdef", fileName.size()), std::string::npos) << name;
        }
        else
        {
            EXPECT_EQ (saved.path, userFile (fileName + ".pmskivpreset")) << name;
        }
        EXPECT_TRUE (isInsideFolder (saved.path, config.userFolder));
        EXPECT_TRUE (fileExists (saved.path));
        const auto loaded = library->loadPreset (saved.path);
        ASSERT_TRUE (loaded.succeeded);
        EXPECT_EQ (loaded.file.name, name);
    }
    EXPECT_FALSE (fileExists (folder + "/etc/passwd.pmskivpreset"));
    EXPECT_EQ (sanitisePresetName ("a. ."), "a.");
    // As many rows as cases: no two names shared a file, not even the composed and decomposed
    // spellings of the same word.
    EXPECT_EQ (library->count(), int (std::size (cases)));
}

TEST_F (LibraryTest, LongNamesThatBeginAlikeGetFilesOfTheirOwn)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());

    // At 250 bytes the common part is longer than a file name may be, so the names differ only
    // beyond the cut and the hash alone keeps their files apart.
    const std::string common (250, 'a');
    const auto first = library->saveUserPreset (makePreset (common + " first"), false);
    ASSERT_TRUE (first.succeeded) << first.error;
    // Neither "already exists" nor, when overwriting, the other preset's file.
    for (const bool overwrite : { false, true })
    {
        const auto second = library->saveUserPreset (makePreset (common + " second"), overwrite);
        ASSERT_TRUE (second.succeeded) << second.error;
        EXPECT_NE (second.path, first.path);
    }
    EXPECT_EQ (library->loadPreset (first.path).file.name, common + " first");
    EXPECT_EQ (library->count(), 2);

    // The same name again is the same file, and the message names the preset, not its file.
    const auto again = library->saveUserPreset (makePreset (common + " first"), false);
    EXPECT_TRUE (again.alreadyExists);
    EXPECT_EQ (again.path, first.path);
    EXPECT_EQ (again.error, "a preset named \"" + common + " first\" already exists");

    // Renaming onto a long name that begins like another is no clash either.
    const auto other = library->saveUserPreset (makePreset ("Short"), false);
    auto info = infoNamed (common + " third");
    const auto renamed = library->updatePreset (other.path, info, false);
    ASSERT_TRUE (renamed.succeeded) << renamed.error;
    EXPECT_NE (renamed.path, first.path);
    EXPECT_EQ (library->count(), 3);
    // The full name is now the same, so the hash and the file are too: this is a real clash.
    info.name = common + " first";
    const auto clash = library->updatePreset (renamed.path, info, false);
    EXPECT_TRUE (clash.alreadyExists);
    EXPECT_EQ (clash.error, "a preset named \"" + common + " first\" already exists");
}

// An update takes name, author, description and tags from the caller, while data and plugin
// version come from the existing file. The new name decides whether the file is rewritten in place
// or replaced by another one.
TEST_F (LibraryTest, UpdatesRenamesAndRefusesCollisions)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    const auto lead = library->saveUserPreset (makePreset ("Lead"), false).path;
    const auto pad = library->saveUserPreset (makePreset ("Pad"), false).path;

    // Same name: rewritten in place, state and version of the file kept.
    auto info = infoNamed ("Lead");
    info.description = "edited";
    // Must be ignored: the file goes on naming the version it was saved with.
    info.pluginVersion = "0.0.1";
    auto result = library->updatePreset (lead, info, false);
    ASSERT_TRUE (result.succeeded) << result.error;
    EXPECT_EQ (result.path, lead);
    auto loaded = library->loadPreset (lead);
    EXPECT_EQ (loaded.file.description, "edited");
    EXPECT_EQ (loaded.file.pluginVersion, "2026.10.120");
    EXPECT_EQ (loaded.file.data, (Bytes { 9, 8, 7, 0, 255 }));
    EXPECT_EQ (library->findByPath (lead)->tags, std::vector<std::string> { "New" });

    // Onto an existing preset: refused, nothing changes on disk.
    result = library->updatePreset (lead, infoNamed ("Pad"), false);
    EXPECT_TRUE (result.alreadyExists);
    EXPECT_EQ (result.path, pad);
    EXPECT_EQ (result.error, "a preset named \"Pad\" already exists");
    EXPECT_TRUE (fileExists (lead));
    // "Ana" is the author from makePreset; "Bo" would mean that the refused rename had been
    // written over it.
    EXPECT_EQ (library->loadPreset (pad).file.author, "Ana");

    // A new name: a new file, the old one gone, one row.
    const auto idBefore = library->findByPath (lead)->id;
    result = library->updatePreset (lead, infoNamed ("Solo"), false);
    ASSERT_TRUE (result.succeeded) << result.error;
    EXPECT_EQ (result.path, userFile ("Solo.pmskivpreset"));
    EXPECT_FALSE (fileExists (lead));
    EXPECT_FALSE (library->findByPath (lead).has_value());
    EXPECT_NE (library->findByPath (result.path)->id, idBefore);
    EXPECT_EQ (library->count(), 2);

    // Only the letter case changes.
    result = library->updatePreset (userFile ("Solo.pmskivpreset"), infoNamed ("SOLO"), false);
    ASSERT_TRUE (result.succeeded) << result.error;
    // As the folder lists it, so that a file system that ignores case (Windows') shows it too.
    const auto names = namesIn (config.userFolder);
    EXPECT_EQ (std::count (names.begin(), names.end(), "SOLO.pmskivpreset"), 1);
    EXPECT_EQ (std::count (names.begin(), names.end(), "Solo.pmskivpreset"), 0);

    // A file with another extension keeps it while its name stays.
    writeText (userFile ("Old.PMSKIVPRESET"), presetText ("Old"));
    // The file was written by hand, so the index learns of it only through a sync, and
    // updatePreset refuses paths that are not in the index.
    ASSERT_TRUE (syncOnce (*library));
    result = library->updatePreset (userFile ("Old.PMSKIVPRESET"), infoNamed ("Old"), false);
    ASSERT_TRUE (result.succeeded) << result.error;
    EXPECT_EQ (result.path, userFile ("Old.PMSKIVPRESET"));

    EXPECT_EQ (library->updatePreset (userFile ("Nope.pmskivpreset"), infoNamed ("X"), false).error, "preset is not in the index");
    // The row is still there, but the file no longer decodes. The update reads the file first and
    // must not write over content it could not understand.
    writeText (userFile ("Old.PMSKIVPRESET"), "{}");
    EXPECT_EQ (library->updatePreset (userFile ("Old.PMSKIVPRESET"), infoNamed ("X"), false).error, "not an pemo-preset file");
}

// To this file system "Lead" and "LEAD" are one file. A rename that writes the new name and then
// removes the old one would delete what it has just written.
TEST_F (LibraryTest, ACaseOnlyRenameNeverDeletesThePreset)
{
    CaseFoldingFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    const auto saved = library->saveUserPreset (makePreset ("Lead"), false);
    ASSERT_TRUE (saved.succeeded);

    for (const bool overwrite : { false, true })
    {
        // The path is looked up anew each time, since the previous pass changed its spelling. The
        // first pass goes from "Lead" to "LEAD", the second to "lead" with overwriting allowed.
        const auto result = library->updatePreset (library->search ({})[0].path, infoNamed (overwrite ? "lead" : "LEAD"), overwrite);
        ASSERT_TRUE (result.succeeded) << result.error;
        EXPECT_TRUE (files.exists (result.path));
        EXPECT_EQ (library->count(), 1);
        EXPECT_EQ (library->loadPreset (result.path).file.name, overwrite ? "lead" : "LEAD");
    }
    // Counts the folder's entries, so neither a second spelling nor a temporary file may be left.
    EXPECT_EQ (std::distance (fs::directory_iterator (config.userFolder), fs::directory_iterator()), 1);
}

TEST_F (LibraryTest, FactoryPresetsAreReadOnly)
{
    writePreset (factoryFile ("Factory Lead.pmskivpreset"), "Factory Lead");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));

    // Permission to overwrite does not lift the protection of factory presets.
    EXPECT_EQ (library->updatePreset (factoryFile ("Factory Lead.pmskivpreset"), infoNamed ("Mine"), true).error, "factory presets cannot be edited");
    std::string error;
    EXPECT_FALSE (library->deletePreset (factoryFile ("Factory Lead.pmskivpreset"), error));
    EXPECT_EQ (error, "factory presets cannot be deleted");
    EXPECT_TRUE (fileExists (factoryFile ("Factory Lead.pmskivpreset")));
    // The one read is the sync's: both refusals came before the file was opened.
    EXPECT_EQ (files.reads.load(), 1);
}

TEST_F (LibraryTest, DeletesUserPresets)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    const auto a = library->saveUserPreset (makePreset ("A"), false).path;
    const auto b = library->saveUserPreset (makePreset ("B"), false).path;

    // Success must clear an old message, or a caller that looks only at the text would report a
    // failure.
    std::string error = "stale";
    EXPECT_TRUE (library->deletePreset (a, error));
    EXPECT_EQ (error, "");
    EXPECT_FALSE (fileExists (a));

    fs::remove (b);   // already gone by hand
    // A file that is already missing counts as deleted, so its row can still be removed. A second
    // attempt finds no row and fails.
    EXPECT_TRUE (library->deletePreset (b, error)) << error;
    EXPECT_EQ (library->count(), 0);
    EXPECT_FALSE (library->deletePreset (b, error));
    EXPECT_EQ (error, "preset is not in the index");
}

// While a write or a removal fails, the old file and its row must both stay as they were.
TEST_F (LibraryTest, FileFailuresKeepTheOldFile)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    const auto saved = library->saveUserPreset (makePreset ("Keep"), false);
    const auto before = readText (saved.path);

    files.failWrite = true;
    auto result = library->saveUserPreset (makePreset ("Keep"), true);
    EXPECT_EQ (result.error, "could not write " + saved.path);
    // An empty path says that no file was written, unlike a failure of the index alone, which
    // still gives the path.
    EXPECT_EQ (result.path, "");
    // The new file is written before the old one is removed, so a failed rename loses nothing.
    EXPECT_EQ (library->updatePreset (saved.path, infoNamed ("Renamed"), false).error, "could not write " + userFile ("Renamed.pmskivpreset"));
    EXPECT_EQ (readText (saved.path), before);
    files.failWrite = false;

    files.failRemove = true;
    std::string error;
    EXPECT_FALSE (library->deletePreset (saved.path, error));
    EXPECT_EQ (error, "could not delete " + saved.path);
    // The row goes only after the file, so a preset that could not be deleted stays in the
    // listing.
    EXPECT_TRUE (library->findByPath (saved.path).has_value());
    files.failRemove = false;

    // Without a stat the row takes the written size.
    files.failStat = true;
    // The preset is on disk by now, so a missing stat must not fail the save; only the
    // modification time stays 0.
    result = library->saveUserPreset (makePreset ("No Stat"), false);
    ASSERT_TRUE (result.succeeded);
    EXPECT_EQ (library->findByPath (result.path)->size_bytes, static_cast<std::int64_t> (fs::file_size (result.path)));
    EXPECT_EQ (library->findByPath (result.path)->mtime, 0);

    LibraryConfig noUser = config;
    noUser.userFolder.clear();
    PresetLibrary withoutFolder (noUser, files);
    // Opening works without a user folder; only saving needs one.
    ASSERT_TRUE (withoutFolder.open());
    EXPECT_EQ (withoutFolder.saveUserPreset (makePreset ("X"), false).error, "no user preset folder configured");
}

TEST_F (LibraryTest, APresetTheSyncWouldDropIsNotSaved)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());

    // A preset whose file takes exactly the largest size the folder sync indexes, and one byte more.
    auto preset = makePreset ("Big");
    // Encoded without a description, this must stay below the limit, or the subtraction below
    // would go negative.
    preset.data.assign (3'000'000, 7);
    preset.description.clear();
    // The copy carries the product and version that the save fills in, because they count towards
    // the size of the file. Each 'x' then adds exactly one byte: a description as long as the
    // remaining room gives 4194304 bytes, and one more gives the 4194305 of the message.
    auto file = preset;
    file.product = config.product;
    file.pluginVersion = config.pluginVersion;
    preset.description = std::string (PresetSync::maxFileSize - PmPresetCodec::encode (file).size(), 'x');
    auto tooBig = preset;
    tooBig.description += 'x';

    const auto refused = library->saveUserPreset (tooBig, false);
    EXPECT_FALSE (refused.succeeded);
    EXPECT_EQ (refused.error, "preset is too large to save: 4194305 bytes, at most 4194304");
    EXPECT_FALSE (fileExists (userFile ("Big.pmskivpreset")));

    const auto saved = library->saveUserPreset (preset, false);
    ASSERT_TRUE (saved.succeeded) << saved.error;
    EXPECT_EQ (fs::file_size (saved.path), std::uintmax_t (PresetSync::maxFileSize));

    // Updating it with a longer description is refused and leaves the file alone.
    PresetInfo info { {}, {}, "Big", preset.author, tooBig.description, {} };
    const auto before = readText (saved.path);
    EXPECT_EQ (library->updatePreset (saved.path, info, false).error, "preset is too large to save: 4194305 bytes, at most 4194304");
    // Compared with == so that a failure does not print two texts of four megabytes.
    EXPECT_TRUE (readText (saved.path) == before);

    // What was saved, the folder sync keeps.
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->scanStatus().errors, 0) << library->scanStatus().lastError;
    EXPECT_TRUE (library->findByPath (saved.path).has_value());
    EXPECT_EQ (library->count(), 1);
}

// The file is changed first and the index second, so a refusing index leaves the file's change in
// place. The message has to say which half was done, and the call still counts as failed.
TEST_F (LibraryTest, IndexFailuresNameTheirReason)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    const auto kept = library->saveUserPreset (makePreset ("Kept"), false).path;
    // The triggers make SQLite abort each change to the table with a known message, while reading
    // goes on working.
    execOn (config.dbPath, "CREATE TRIGGER no_insert BEFORE INSERT ON presets BEGIN SELECT RAISE(ABORT, 'index refused'); END;"
                           "CREATE TRIGGER no_update BEFORE UPDATE ON presets BEGIN SELECT RAISE(ABORT, 'index refused'); END;"
                           "CREATE TRIGGER no_delete BEFORE DELETE ON presets BEGIN SELECT RAISE(ABORT, 'index refused'); END;");

    const auto saved = library->saveUserPreset (makePreset ("New"), false);
    EXPECT_EQ (saved.error, "saved the file but could not index it: index refused");
    // The path is given despite the error, because the file does exist.
    EXPECT_EQ (saved.path, userFile ("New.pmskivpreset"));
    EXPECT_TRUE (fileExists (saved.path));

    const auto updated = library->updatePreset (kept, infoNamed ("Kept"), false);
    EXPECT_EQ (updated.error, "wrote the file but could not update the index: index refused");
    std::string error;
    EXPECT_FALSE (library->deletePreset (kept, error));
    EXPECT_EQ (error, "deleted the file but could not update the index: index refused");

    // The reason stays until a later call succeeds; then it is gone.
    EXPECT_EQ (library->lastError(), "index refused");
    // One row: the new preset never got in, and the deleted one could not be taken out. Counting
    // is also the call that succeeds and so replaces the old reason; "not an error" is SQLite's
    // own text for success.
    EXPECT_EQ (library->count(), 1);
    EXPECT_EQ (library->lastError(), "not an error");
}

// A row in the index is not enough to have a file changed or deleted: its path must lie inside a
// preset folder of this library.
TEST_F (LibraryTest, StoredPathsOutsideTheirRootAreNotFollowed)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    const auto victim = folder + "/victim.pmskivpreset";
    writeText (victim, presetText ("Victim"));
    const auto sneaky = config.userFolder + "/../victim.pmskivpreset";
    // The first path begins with the user folder but leaves it through "..". The second does lie
    // inside the root its row names, but that root is not one of the configured preset folders.
    execOn (config.dbPath, "INSERT INTO presets (product, path, root, name) VALUES ('pemo-skiv', '" + sneaky + "', '" + config.userFolder + "', 'Sneaky'),"
                           " ('pemo-skiv', '" + victim + "', '" + folder + "', 'Elsewhere')");

    std::string error;
    EXPECT_FALSE (library->deletePreset (sneaky, error));
    EXPECT_EQ (error, "preset file lies outside its preset folder");
    EXPECT_FALSE (library->deletePreset (victim, error));
    EXPECT_EQ (error, "preset file lies outside its preset folder");
    EXPECT_EQ (library->updatePreset (victim, infoNamed ("X"), true).error, "preset file lies outside its preset folder");
    EXPECT_TRUE (fileExists (victim));

    EXPECT_TRUE (isInsideFolder ("/a/b/c", "/a/b"));
    EXPECT_TRUE (isInsideFolder ("/a/b/c", "/a/b/"));
    // A common beginning is not enough, the match must end at a separator: "/a/bc" is not in
    // "/a/b". Nor is a folder inside itself, and a path containing ".." is refused.
    EXPECT_FALSE (isInsideFolder ("/a/bc", "/a/b"));
    EXPECT_FALSE (isInsideFolder ("/a/b", "/a/b"));
    EXPECT_FALSE (isInsideFolder ("/a/b/../c", "/a/b"));
    EXPECT_TRUE (isInsideFolder ("/x", "/"));
    // Windows paths come spelled with either separator.
    EXPECT_TRUE (isInsideFolder ("C:\\a\\b\\c", "C:/a/b"));
    EXPECT_TRUE (isInsideFolder ("C:/a/b/c", "C:\\a\\b\\"));
    EXPECT_FALSE (isInsideFolder ("C:\\a\\bc", "C:/a/b"));
    EXPECT_FALSE (isInsideFolder ("C:\\a\\b\\..\\c", "C:/a/b"));
}

// A library learns of another connection's writes by polling, and asks the file at most once in
// half a second. The pauses of 550 ms step over that limit.
TEST_F (LibraryTest, TwoLibrariesOnOneFileSeeEachOthersChanges)
{
    FaultyFileSystem files;
    auto first = makeLibrary (files);
    auto second = makeLibrary (files);
    ASSERT_TRUE (first->open());
    ASSERT_TRUE (second->open());
    std::this_thread::sleep_for (std::chrono::milliseconds (550));
    // Taken before the poll, so the time measured below is never shorter than the time since that
    // poll.
    const auto firstPoll = std::chrono::steady_clock::now();
    second->pollChanges();
    const auto seen = second->changeCounter.load();

    ASSERT_TRUE (first->saveUserPreset (makePreset ("Shared"), false).succeeded);
    second->pollChanges();   // within half a second of the last poll: not even asked
    // (A busy machine may have taken longer over the save; then the poll was asked.)
    if (std::chrono::steady_clock::now() - firstPoll < std::chrono::milliseconds (500))
    {
        EXPECT_EQ (second->changeCounter.load(), seen);
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (550));
    second->pollChanges();
    // One foreign save raises the counter by one.
    EXPECT_EQ (second->changeCounter.load(), seen + 1);
    EXPECT_EQ (second->search ({}).size(), 1u);

    // The library's own writes are not reported twice.
    std::this_thread::sleep_for (std::chrono::milliseconds (550));
    // The save above has already raised this counter, so polling must not raise it again for the
    // same write.
    const auto own = first->changeCounter.load();
    first->pollChanges();
    EXPECT_EQ (first->changeCounter.load(), own);
}

// A query on another thread that its caller no longer wants stops at once and gives nothing,
// and leaves the library as usable as before; while it holds the mutex, the message thread's
// change poll does not wait for it.
TEST_F (LibraryTest, AGivenUpQueryStopsAtOnceAndThePollNeverWaits)
{
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (library->saveUserPreset (makePreset (numbered ("Preset ", i), { "Pad", numbered ("t", i % 9) }), false).succeeded);

    std::atomic<int> asked { 0 };
    // Gives up the first time it is asked. The count shows that the query did ask, and was not
    // merely empty for another reason.
    EXPECT_TRUE (library->search ({ "preset" }, [&] { return ++asked > 0; }).empty());
    EXPECT_GT (asked.load(), 0);
    EXPECT_TRUE (library->tagCounts ({ "p" }, [] { return true; }).empty());
    EXPECT_EQ (library->search ({}, [] { return false; }).size(), 300u);
    // "Pad" and t0 to t8 make ten different tags. The full results show that the queries given up
    // before left nothing behind that stops later ones.
    EXPECT_EQ (library->tagCounts ({}).size(), 10u);
    // Writes still begin their transactions.
    ASSERT_TRUE (library->saveUserPreset (makePreset ("After"), false).succeeded);
    EXPECT_EQ (library->count(), 301);

    // A query held inside its cancellation test, with the mutex taken.
    std::this_thread::sleep_for (std::chrono::milliseconds (550));
    const auto before = library->changeCounter.load();
    // A change from outside for the poll to find. The pause before it makes sure that the
    // half-second limit is not what holds the poll back.
    execOn (config.dbPath, "UPDATE presets SET author = 'Other' WHERE name = 'After'");
    std::mutex gate;
    std::condition_variable turn;
    bool inside = false, release = false;
    std::thread reader ([&]
    {
        library->search ({ "preset" }, [&]
        {
            std::unique_lock lock (gate);
            inside = true;
            turn.notify_all();
            // Blocks the query in the middle until the test lets go. Later calls find release
            // already set and pass straight through, and false lets the query run to its end.
            turn.wait (lock, [&] { return release; });
            return false;
        });
    });
    {
        std::unique_lock lock (gate);
        // EXPECT rather than ASSERT: returning from the test here would destroy a thread that is
        // still joinable, which ends the process.
        EXPECT_TRUE (turn.wait_for (lock, std::chrono::seconds (10), [&] { return inside; }));
    }
    // On a thread of its own, so that a poll that waited would fail here rather than hang.
    std::atomic<bool> polled { false };
    std::thread poller ([&] { library->pollChanges(); polled = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! polled && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (polled.load());
    EXPECT_EQ (library->changeCounter.load(), before);       // put off, not missed
    {
        // Set under the gate, so the reader cannot test the flag and then miss the wake-up. A poll
        // stuck behind the query is freed by this as well, and both joins come to an end.
        const std::lock_guard lock (gate);
        release = true;
    }
    turn.notify_all();
    reader.join();
    poller.join();
    // Comes without a pause: the poll that was put off must not have used up the half second, so
    // this one asks at once and finds the change.
    library->pollChanges();
    EXPECT_EQ (library->changeCounter.load(), before + 1);
}

// An index file without the listing index opens and lists as usual. Opening alone does not add the
// index; the next sync does.
TEST_F (LibraryTest, TheSyncGivesAnOlderIndexFileItsListingIndex)
{
    FaultyFileSystem files;
    {
        auto library = makeLibrary (files);
        ASSERT_TRUE (library->open());
        ASSERT_TRUE (library->saveUserPreset (makePreset ("Old"), false).succeeded);
    }
    execOn (config.dbPath, "DROP INDEX idx_presets_listing");

    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    EXPECT_EQ (queryOne (config.dbPath, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_presets_listing'"), "0");
    EXPECT_EQ (library->search ({}).size(), 1u);
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (queryOne (config.dbPath, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_presets_listing'"), "1");
    EXPECT_EQ (library->search ({}).size(), 1u);
}
