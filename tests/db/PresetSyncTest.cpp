/*
 * Runs the folder sync of a library over real preset files and checks the rows, counters and
 * errors it leaves. A test writes its files, opens a library over a FaultyFileSystem that can
 * record, hold or fail what the worker does, and runs a pass with syncOnce, or with startRescan
 * and waitForRuns where something has to happen in the middle of it. The counters of scanStatus
 * add up over the passes of one library, while lastRunErrors and lastError speak of the latest
 * pass. Each file system is declared before its library, so that it outlives the worker using it.
 */
#include "LibraryFixture.h"
#include "ThreadState.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;


TEST_F (LibraryTest, WritesNewFilesInBatchesAndSkipsUnchangedOnes)
{
    // More than two batches of 48 files: the pass writes 48, 48 and then the remaining 4.
    for (int i = 0; i < 100; ++i)
        writePreset (userFile (numbered ("p", i) + ".pmskivpreset"), "Preset " + std::to_string (i), { "Tag" });
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());

    const auto before = library->changeCounter.load();
    ASSERT_TRUE (syncOnce (*library));
    auto status = library->scanStatus();
    EXPECT_EQ (status.filesSeen, 100);
    EXPECT_EQ (status.filesChanged, 100);
    EXPECT_EQ (status.rowsWritten, 100);
    EXPECT_EQ (status.errors, 0) << status.lastError;
    // The counter moves once per batch written, not once per row, so 100 new files give 3.
    EXPECT_EQ (library->changeCounter.load() - before, 3);
    // Each batch checks its files once more, under the lock, right before writing them.
    EXPECT_EQ (files.operations(), std::string (48, 'R') + std::string (48, 'S') + std::string (48, 'R') + std::string (48, 'S')
                                       + std::string (4, 'R') + std::string (4, 'S'));
    EXPECT_EQ (library->count(), 100);

    // Nothing changed: nothing read, nothing written, nobody told.
    files.clearOperations();
    const auto afterFirst = library->changeCounter.load();
    ASSERT_TRUE (syncOnce (*library));
    status = library->scanStatus();
    EXPECT_EQ (files.operations(), "");
    // Unchanged files still count as seen: 100 in each of the two passes. filesChanged and
    // rowsWritten stay where the first pass left them.
    EXPECT_EQ (status.filesSeen, 200);
    EXPECT_EQ (status.filesChanged, 100);
    EXPECT_EQ (status.rowsWritten, 100);
    EXPECT_EQ (status.runsFinished, 2);
    EXPECT_EQ (library->changeCounter.load(), afterFirst);

    // A touched file is read and its row written again, alone.
    touch (userFile ("p7.pmskivpreset"), 10);
    // The new time alone makes the file count as changed; its content is the same as before.
    ASSERT_TRUE (syncOnce (*library));
    status = library->scanStatus();
    EXPECT_EQ (files.operations(), "RS");
    EXPECT_EQ (status.filesChanged, 101);
    EXPECT_EQ (status.rowsWritten, 101);
    EXPECT_EQ (library->changeCounter.load(), afterFirst + 1);
    const auto row = library->findByPath (userFile ("p7.pmskivpreset"));
    ASSERT_TRUE (row.has_value());
    // touch leaves a time 123 ms past a full second, so a stamp cut to seconds would give 0 here.
    EXPECT_EQ (row->mtime % 1000, 123);   // milliseconds, not whole seconds
}

// The factory folder lies inside the user folder, so a walk of the user root comes across it. The
// files below it must belong to the inner root alone.
TEST_F (LibraryTest, FactoryFilesInsideTheUserFolderStayFactoryFiles)
{
    writePreset (userFile ("Mine.pmskivpreset"), "Mine");
    writePreset (factoryFile ("Theirs.pmskivpreset"), "Theirs");
    writePreset (factoryFile ("Deeper/Other.pmskivpreset"), "Other");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));

    EXPECT_EQ (rowsOf (*library), "/presets/Mine.pmskivpreset|/presets|U|Mine\n"
                                  "/presets/Factory/Deeper/Other.pmskivpreset|/presets/Factory|F|Other\n"
                                  "/presets/Factory/Theirs.pmskivpreset|/presets/Factory|F|Theirs\n");
    // One read per file: the nested folder is not read once for each of the two roots.
    EXPECT_EQ (files.reads.load(), 3);

    const auto counter = library->changeCounter.load();
    files.clearOperations();
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (files.operations(), "");
    // If both roots claimed the factory files, their rows would change owner in every pass and the
    // counter would keep moving.
    EXPECT_EQ (library->changeCounter.load(), counter);

    std::string error;
    EXPECT_FALSE (library->deletePreset (factoryFile ("Theirs.pmskivpreset"), error));
    EXPECT_EQ (error, "factory presets cannot be deleted");
}

// Sorts files into those that get a row, those passed over in silence and those that count as
// errors, then checks when a row that already exists is lost and when it is kept.
TEST_F (LibraryTest, BadFilesAreRecordedAndLoseTheirRows)
{
    writePreset (userFile ("Good.pmskivpreset"), "Good");
    writePreset (userFile ("Soon Bad.pmskivpreset"), "Soon Bad");
    // A preset without a name takes the file's, less the preset extension only: the inner dot
    // stays and gives "Unnamed.Inner".
    writePreset (userFile ("Sub/Unnamed.Inner.pmskivpreset"), "");
    // A preset of another product is no error. It just gets no row.
    writeText (userFile ("Foreign.pmskivpreset"), presetText ("Foreign", {}, "pemo-other"));
    writeText (userFile ("Newer.pmskivpreset"), "{\"format\": \"pemo-preset\", \"formatVersion\": 2, \"data\": \"\"}");
    // The header is sound and only the data is not, so the file gets its row; the fault shows when
    // the preset is loaded.
    writeText (userFile ("Bad Data.pmskivpreset"), "{\"format\": \"pemo-preset\", \"formatVersion\": 1, \"name\": \"Bad Data\", \"data\": \"!!\"}");
    // The extension is matched without regard to case, and the path keeps the file's own spelling.
    writeText (userFile ("CAPS.PMSKIVPRESET"), presetText ("Caps"));
    writeText (userFile (".pmskivpreset"), presetText ("Only an extension"));
    writeText (userFile (".Hidden.pmskivpreset"), presetText ("Hidden"));
    writeText (userFile (".Good.pmskivpreset.tmp-a1b2c3"), presetText ("Temporary"));
    writeText (userFile ("notes.txt"), "not a preset");
    // One byte over the limit, the smallest size that is refused.
    writeText (userFile ("Huge.pmskivpreset"), std::string (PresetSync::maxFileSize + 1, ' '));

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (rowsOf (*library), "/presets/Bad Data.pmskivpreset|/presets|U|Bad Data\n"
                                  "/presets/CAPS.PMSKIVPRESET|/presets|U|Caps\n"
                                  "/presets/Good.pmskivpreset|/presets|U|Good\n"
                                  "/presets/Soon Bad.pmskivpreset|/presets|U|Soon Bad\n"
                                  "/presets/Sub/Unnamed.Inner.pmskivpreset|/presets|U|Unnamed.Inner\n");
    auto status = library->scanStatus();
    EXPECT_EQ (status.errors, 2);   // the newer format and the huge file
    EXPECT_EQ (status.lastRunErrors, 2);
    EXPECT_EQ (library->loadPreset (userFile ("Bad Data.pmskivpreset")).error, "data is not valid base64");

    // Files that never get a row are looked at again by every pass; these would keep erroring.
    fs::remove (userFile ("Huge.pmskivpreset"));
    fs::remove (userFile ("Newer.pmskivpreset"));
    writeText (userFile ("Soon Bad.pmskivpreset"), "{ damaged");
    touch (userFile ("Soon Bad.pmskivpreset"), 5);
    ASSERT_TRUE (syncOnce (*library));
    status = library->scanStatus();
    EXPECT_EQ (status.lastError, "not a preset: " + userFile ("Soon Bad.pmskivpreset"));
    EXPECT_EQ (status.lastRunErrors, 1) << "counted again for each run";
    // The two errors of the first pass plus the damaged file's one. lastRunErrors above starts
    // from zero with each pass.
    EXPECT_EQ (status.errors, 3);
    EXPECT_FALSE (library->findByPath (userFile ("Soon Bad.pmskivpreset")).has_value());
    EXPECT_EQ (library->count(), 4);

    // An unreadable file keeps its row. (The damaged one goes first: read again by every pass, it
    // would fail too, and which of the two errors came last would depend on the listing order.)
    fs::remove (pathOf (userFile ("Soon Bad.pmskivpreset")));
    // With its old time the file would count as unchanged and not be read, and the failing read
    // would prove nothing about its row.
    touch (userFile ("Good.pmskivpreset"), 5);
    files.failRead = true;
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->scanStatus().lastError, "could not read " + userFile ("Good.pmskivpreset"));
    EXPECT_TRUE (library->findByPath (userFile ("Good.pmskivpreset")).has_value());
}

// A temporary is removed only if its whole name fits and it is old enough: a leading dot, a preset
// name, the preset extension in either case, ".tmp-" and exactly six letters or digits. Each case
// that stays misses one of these conditions.
TEST_F (LibraryTest, TemporariesOfSavesThatDiedAreRemovedAfterAnHour)
{
    writePreset (userFile ("Lead.pmskivpreset"), "Lead");
    struct Case
    {
        std::string path;
        // Counted back from now. The limit is an hour, so 3700 lies just past it and 600 well
        // within.
        long ageSeconds;
        bool removed;
    };
    const Case cases[] = {
        { userFile (".Lead.pmskivpreset.tmp-a1B2c3"), 7200, true },
        { userFile ("Sub/.Pad.PMSKIVPRESET.tmp-Zz9Zz9"), 3700, true },
        { factoryFile (".Theirs.pmskivpreset.tmp-000000"), 7200, true },
        { userFile (".Fresh.pmskivpreset.tmp-a1B2c3"), 600, false },      // a save may still be writing it
        { userFile (".Short.pmskivpreset.tmp-a1B2c"), 7200, false },      // not the writer's pattern
        { userFile (".Long.pmskivpreset.tmp-a1B2c3d"), 7200, false },
        { userFile (".Odd.pmskivpreset.tmp-a1B2_3"), 7200, false },
        { userFile (".notes.txt.tmp-a1B2c3"), 7200, false },              // not a preset's
        { userFile (".pmskivpreset.tmp-a1B2c3"), 7200, false },
        { userFile ("Lead.pmskivpreset.tmp-a1B2c3"), 7200, false },       // not hidden
        { userFile (".Lead.pmskivpreset.tmp-a1B2c3.bak"), 7200, false },
    };
    for (const auto& c : cases)
    {
        // Sub and the factory folder do not exist yet, and writing a file needs its folder.
        fs::create_directories (fs::path (c.path).parent_path());
        writeText (c.path, "half a preset");
        touch (c.path, -c.ageSeconds);
    }
    // A folder whose name and age both fit the pattern: only files may be removed, so it has to
    // stay.
    fs::create_directories (userFile (".Dir.pmskivpreset.tmp-a1B2c3"));
    touch (userFile (".Dir.pmskivpreset.tmp-a1B2c3"), -7200);

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    for (const auto& c : cases)
        EXPECT_EQ (fileExists (c.path), ! c.removed) << c.path;
    EXPECT_TRUE (fs::is_directory (userFile (".Dir.pmskivpreset.tmp-a1B2c3")));
    EXPECT_TRUE (fileExists (userFile ("Lead.pmskivpreset")));
    // The temporaries that are left hold no valid preset, yet they get neither a row nor an error,
    // because their names keep them from being read as presets.
    EXPECT_EQ (library->count(), 1);
    EXPECT_EQ (library->scanStatus().errors, 0) << library->scanStatus().lastError;
}

TEST_F (LibraryTest, ARemovedRootLosesItsRows)
{
    const auto extra = folder + "/extra";
    config.extraRoots = { extra };
    writePreset (extra + "/A.pmskivpreset", "A");
    writePreset (extra + "/B.pmskivpreset", "B");
    writePreset (userFile ("Mine.pmskivpreset"), "Mine");
    {
        // This library is closed at the end of the block, so the next one opens the same database
        // with other roots.
        FaultyFileSystem files;
        auto library = makeLibrary (files);
        ASSERT_TRUE (library->open());
        ASSERT_TRUE (syncOnce (*library));
        EXPECT_EQ (library->count(), 3);
    }
    // The files of the extra folder stay on the disk. Their rows go because no configured root
    // covers them any longer.
    config.extraRoots.clear();
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->count(), 1);
    // The rows of A and B; this library is new and its counters began at zero.
    EXPECT_EQ (library->scanStatus().rowsRemoved, 2);

    // A folder that is gone takes its rows along after a complete walk.
    fs::remove_all (config.userFolder);
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->count(), 0);
}

// A stopped pass writes what it has read but must not delete, since a file it has not met may
// merely lie in a folder it has not reached.
TEST_F (LibraryTest, AStopMidWalkFlushesAndDeletesNothing)
{
    for (int i = 0; i < 5; ++i)
        writePreset (userFile (numbered ("a/p", i) + ".pmskivpreset"), numbered ("A", i));
    writePreset (userFile ("b/inner/Blocker.pmskivpreset"), "Blocker");
    writePreset (userFile ("b/inner/deeper/After.pmskivpreset"), "After");
    writePreset (userFile ("c/Gone.pmskivpreset"), "Gone");
    writePreset (userFile ("c/Later.pmskivpreset"), "Later");
    {
        FaultyFileSystem files;
        auto library = makeLibrary (files);
        ASSERT_TRUE (library->open());
        ASSERT_TRUE (syncOnce (*library));
        // Five presets in a, two below b and two in c.
        EXPECT_EQ (library->count(), 9);
    }
    fs::remove (userFile ("c/Gone.pmskivpreset"));
    for (int i = 0; i < 5; ++i)
        touch (userFile (numbered ("a/p", i) + ".pmskivpreset"), 3);
    // Blocker has to be changed as well, because only a file that the pass reads can hold it. With
    // the five in a that makes six changed files, fewer than a batch of 48, so none of their rows
    // is written before the stop.
    touch (userFile ("b/inner/Blocker.pmskivpreset"), 3);

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    files.blockReadsOf ("Blocker");
    library->startRescan();
    files.waitUntilBlocked();

    // The close asks the worker to stop and waits for it: asleep, it has asked.
    std::atomic<pemo::test::ThreadId> closer { 0 };
    // The close waits for a worker that is held in its read. On the test's own thread it would
    // never return to release that read.
    std::thread closing ([&library, &closer] {
        closer = pemo::test::currentThreadId();
        library.reset();
    });
    while (closer == 0)
        std::this_thread::yield();
    // Releasing the read before the stop is asked for could let the pass run to its end and delete
    // Gone's row.
    EXPECT_TRUE (pemo::test::waitUntilAsleep (closer));
    files.release();
    closing.join();

    // The rows read before the stop were written; the vanished file's row was not deleted.
    const auto dbPath = config.dbPath;
    // Still nine, Gone's row included, although its file was removed before the pass began.
    EXPECT_EQ (queryOne (dbPath, "SELECT COUNT(*) FROM presets"), "9");
    EXPECT_EQ (queryOne (dbPath, "SELECT COUNT(*) FROM presets WHERE name = 'Gone'"), "1");
    pemo::ui::presets::JuceFileSystem real;
    // The stamp on the disk is the one set by the second touch, so equal values show that the row
    // was written again and is not the first pass's.
    EXPECT_EQ (queryOne (dbPath, "SELECT mtime FROM presets WHERE name = 'A4'"), std::to_string (real.stat (userFile ("a/p4.pmskivpreset"))->mtime));
    // The read that was in progress when the stop came is finished and its row written too.
    EXPECT_EQ (queryOne (dbPath, "SELECT mtime FROM presets WHERE name = 'Blocker'"), std::to_string (real.stat (userFile ("b/inner/Blocker.pmskivpreset"))->mtime));
}

TEST_F (LibraryTest, StartsDuringARunGiveOneMoreRun)
{
    writePreset (userFile ("a/Blocker.pmskivpreset"), "Blocker");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    EXPECT_EQ (library->scanStatus().runsFinished, 0);
    library->startRescan();   // not open: nothing
    // Time for a worker started by mistake to list a folder, which the next line would notice.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (files.lists.load(), 0);

    ASSERT_TRUE (library->open());
    files.blockReadsOf ("Blocker");
    library->startRescan();
    files.waitUntilBlocked();
    EXPECT_TRUE (library->scanStatus().scanning);
    // Three requests during one run are folded into a single further run, so the total is 2 and
    // not 4.
    library->startRescan();
    library->startRescan();
    library->startRescan();
    files.release();

    ASSERT_TRUE (waitForRuns (*library, 2));
    // Two runs are already finished here; the pause gives a surplus third one the chance to show
    // itself.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (library->scanStatus().runsFinished, 2);
    EXPECT_FALSE (library->scanStatus().scanning);

    ASSERT_TRUE (syncOnce (*library));   // idle: a new thread, one run
    EXPECT_EQ (library->scanStatus().runsFinished, 3);
}

TEST_F (LibraryTest, ARowNeverComesBackForAFileRemovedWhileItWasRead)
{
    writePreset (userFile ("Kept.pmskivpreset"), "Kept");
    writePreset (userFile ("Doomed.pmskivpreset"), "Doomed");
    writePreset (userFile ("Moved.pmskivpreset"), "Moved");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));

    // Both files need a new time, or the pass would take them as known and never hold an outdated
    // copy of either.
    touch (userFile ("Doomed.pmskivpreset"), 4);
    touch (userFile ("Moved.pmskivpreset"), 4);
    files.blockReadsOf ("Moved");
    library->startRescan();
    files.waitUntilBlocked();

    // Meanwhile the user deletes one preset and renames the other.
    std::string error;
    // This call and the update below have to return while the worker is still held in its read,
    // since the release comes only after them. A read therefore must not keep the library locked.
    EXPECT_TRUE (library->deletePreset (userFile ("Doomed.pmskivpreset"), error)) << error;
    PresetInfo renamed;
    renamed.name = "Renamed";
    const auto update = library->updatePreset (userFile ("Moved.pmskivpreset"), renamed, false);
    files.release();
    // Checked after the release, because a failed ASSERT leaves the test at once and would destroy
    // the library with its worker still held.
    ASSERT_TRUE (update.succeeded) << update.error;
    ASSERT_TRUE (waitForRuns (*library, 2));

    EXPECT_FALSE (library->findByPath (userFile ("Doomed.pmskivpreset")).has_value());
    EXPECT_FALSE (library->findByPath (userFile ("Moved.pmskivpreset")).has_value());
    EXPECT_TRUE (library->findByPath (userFile ("Renamed.pmskivpreset")).has_value());
    // Kept and Renamed. A row written from the old read of Doomed or Moved would raise the count.
    EXPECT_EQ (library->count(), 2);
}

// A file deleted by another program between the listing of its folder and its read is gone,
// not unreadable: no error, and no row, whether it was new or indexed before.
TEST_F (LibraryTest, AFileDeletedDuringThePassIsGoneNotUnreadable)
{
    writePreset (userFile ("Kept.pmskivpreset"), "Kept");
    writePreset (userFile ("Indexed.pmskivpreset"), "Indexed");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    ASSERT_EQ (library->count(), 2);

    // The first name has no row when the pass meets it, the second has one from the first sync.
    // Both must end without a row.
    for (const std::string name : { "New", "Indexed" })
    {
        const auto path = userFile (name + ".pmskivpreset");
        if (name == "New")
            writePreset (path, name);
        else
            touch (path, 4);
        files.blockReadsOf (name);
        const auto runs = library->scanStatus().runsFinished;
        library->startRescan();
        files.waitUntilBlocked();
        // The folder has been listed by now, so the pass still expects the file and finds out only
        // when its read goes on.
        ASSERT_TRUE (fs::remove (path));
        files.release();
        ASSERT_TRUE (waitForRuns (*library, runs + 1));

        const auto status = library->scanStatus();
        EXPECT_EQ (status.lastError, "") << name;
        EXPECT_EQ (status.lastRunErrors, 0) << name;
        EXPECT_FALSE (library->findByPath (path).has_value()) << name;
        EXPECT_TRUE (library->findByPath (userFile ("Kept.pmskivpreset")).has_value()) << name;
    }
    EXPECT_EQ (library->count(), 1);
    EXPECT_EQ (library->scanStatus().errors, 0);
}

// What a pass saw earlier may be out of date by the time it deletes. Rows of presets saved in the
// meantime must survive, while the row of a file that is really gone must not.
TEST_F (LibraryTest, APresetSavedDuringAPassKeepsItsRow)
{
    writePreset (userFile ("Comeback.pmskivpreset"), "Comeback");
    writePreset (userFile ("Damaged.pmskivpreset"), "Damaged");
    writePreset (userFile ("Gone.pmskivpreset"), "Gone");
    writePreset (userFile ("sub/Blocker.pmskivpreset"), "Blocker");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    ASSERT_EQ (library->count(), 4);

    // Two files vanish from the pass's view: one is removed, one turns into something else.
    fs::remove (userFile ("Comeback.pmskivpreset"));
    fs::remove (userFile ("Gone.pmskivpreset"));
    writeText (userFile ("Damaged.pmskivpreset"), "{ damaged");
    touch (userFile ("Damaged.pmskivpreset"), 5);
    touch (userFile ("sub/Blocker.pmskivpreset"), 5);

    // The pass has listed the top folder and read what changed there; meanwhile the user saves
    // both presets again.
    files.blockReadsOf ("Blocker");
    library->startRescan();
    files.waitUntilBlocked();
    for (const auto* name : { "Comeback", "Damaged" })
    {
        PresetFile preset;
        preset.name = name;
        preset.data = { 1 };
        // Comeback's file is created anew, while Damaged still has one on the disk, which this
        // save replaces.
        const auto saved = library->saveUserPreset (preset, true);
        ASSERT_TRUE (saved.succeeded) << saved.error;
    }
    files.release();
    ASSERT_TRUE (waitForRuns (*library, 2));

    // Missing from the listing, this row was due to be deleted; the file is back when the pass
    // comes to do it.
    EXPECT_TRUE (library->findByPath (userFile ("Comeback.pmskivpreset")).has_value());
    EXPECT_TRUE (library->findByPath (userFile ("Damaged.pmskivpreset")).has_value());
    EXPECT_FALSE (library->findByPath (userFile ("Gone.pmskivpreset")).has_value());
    EXPECT_EQ (library->count(), 3);
    // Gone alone. Removing and later restoring the rows of the other two would count here as well.
    EXPECT_EQ (library->scanStatus().rowsRemoved, 1);

    // A file that stays damaged loses its row.
    writeText (userFile ("Damaged.pmskivpreset"), "{ damaged again");
    touch (userFile ("Damaged.pmskivpreset"), 9);
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_FALSE (library->findByPath (userFile ("Damaged.pmskivpreset")).has_value());
    EXPECT_EQ (library->count(), 2);
}

TEST_F (LibraryTest, DatabaseFailuresOfAPassNameTheirReasonAndChangeNothing)
{
    writePreset (userFile ("Gone.pmskivpreset"), "Gone");
    writePreset (userFile ("Touched.pmskivpreset"), "Touched");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    // Kept to tell later whether the row is still the one from before the failures.
    const auto stamp = library->findByPath (userFile ("Touched.pmskivpreset"))->mtime;

    Database other;
    ASSERT_TRUE (other.open (config.dbPath, OpenOptions {}));
    // Triggers are part of the database itself, so those created over this second connection also
    // stop the library's writes. Inserts and updates are both refused, whichever of them a changed
    // row is written with.
    ASSERT_TRUE (other.exec ("CREATE TRIGGER no_insert BEFORE INSERT ON presets BEGIN SELECT RAISE(ABORT, 'index refused'); END;"
                             "CREATE TRIGGER no_update BEFORE UPDATE ON presets BEGIN SELECT RAISE(ABORT, 'index refused'); END;"
                             "CREATE TRIGGER no_delete BEFORE DELETE ON presets BEGIN SELECT RAISE(ABORT, 'index refused'); END;"));

    touch (userFile ("Touched.pmskivpreset"), 7);
    const auto counter = library->changeCounter.load();
    ASSERT_TRUE (syncOnce (*library));
    auto status = library->scanStatus();
    EXPECT_EQ (status.errors, 1);
    EXPECT_EQ (status.lastError, "database write failed: index refused");

    fs::remove (userFile ("Gone.pmskivpreset"));
    ASSERT_TRUE (syncOnce (*library));
    status = library->scanStatus();
    // One from the pass before and two from this one: Touched is tried and refused again, and the
    // row of Gone cannot be deleted.
    EXPECT_EQ (status.errors, 3);
    // Deletions come after the writes, so theirs is the error that remains as the last.
    EXPECT_EQ (status.lastError, "database delete failed: index refused");
    EXPECT_EQ (status.rowsWritten, 2);
    EXPECT_EQ (status.rowsRemoved, 0);
    // Nothing was committed, so nobody is told of a change.
    EXPECT_EQ (library->changeCounter.load(), counter);
    EXPECT_EQ (library->count(), 2);
    // The old stamp has to stay: it still differs from the file's, which is what makes a later
    // pass try again.
    EXPECT_EQ (library->findByPath (userFile ("Touched.pmskivpreset"))->mtime, stamp);

    // Once the index takes writes again, the next pass repairs it.
    ASSERT_TRUE (other.exec ("DROP TRIGGER no_insert; DROP TRIGGER no_update; DROP TRIGGER no_delete;"));
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->scanStatus().errors, 3);
    EXPECT_EQ (library->count(), 1);
    EXPECT_NE (library->findByPath (userFile ("Touched.pmskivpreset"))->mtime, stamp);
}

// An exception that left the thread's function would end the whole process, so the worker has to
// turn it into an error of the pass.
TEST_F (LibraryTest, NothingThrownInTheWorkerLeavesIt)
{
    writePreset (userFile ("A.pmskivpreset"), "A");
    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    files.throwOnList = true;
    ASSERT_TRUE (syncOnce (*library));
    auto status = library->scanStatus();
    EXPECT_EQ (status.lastError, "folder sync failed: listing exploded");
    // The failed run also has to be closed properly, or the library would seem busy for good and
    // the next sync could not be awaited.
    EXPECT_FALSE (status.scanning);

    files.throwOnList = false;
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->count(), 1);
    EXPECT_EQ (library->scanStatus().lastError, "");
}

TEST_F (LibraryTest, TwoLibrariesOnOneFileSyncToTheSameRows)
{
    // Thirty presets in each of four folders, f0 to f3, every one with a single tag.
    for (int i = 0; i < 120; ++i)
        writePreset (userFile (numbered ("f", i % 4) + numbered ("/p", i) + ".pmskivpreset"), numbered ("P", i), { numbered ("T", i % 3) });
    writePreset (factoryFile ("F.pmskivpreset"), "F");
    // One file system per library, so that the two workers share nothing but the files and the
    // database.
    FaultyFileSystem filesA, filesB;
    auto first = makeLibrary (filesA);
    auto second = makeLibrary (filesB);
    ASSERT_TRUE (first->open());
    ASSERT_TRUE (second->open());
    // Both are started before either is waited for, so that the passes can overlap.
    first->startRescan();
    second->startRescan();
    ASSERT_TRUE (waitForRuns (*first, 1));
    ASSERT_TRUE (waitForRuns (*second, 1));
    // The two passes compete for one database, and having to wait for the other's write must not
    // surface as an error.
    EXPECT_EQ (first->scanStatus().errors, 0) << first->scanStatus().lastError;
    EXPECT_EQ (second->scanStatus().errors, 0) << second->scanStatus().lastError;
    EXPECT_EQ (rowsOf (*first), rowsOf (*second));
    EXPECT_EQ (first->count(), 121);
    // One tag for each of the 120 user presets and none for F. Tags stored by both libraries would
    // give more.
    EXPECT_EQ (queryOne (config.dbPath, "SELECT COUNT(*) FROM preset_tags"), "120");
}
