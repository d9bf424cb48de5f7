// One pass of the folder sync: the roots walked breadth first, new and changed files read and
// decoded, then written, and the rows of vanished files deleted (PresetSyncWrites.cpp).
#include "PresetSync.h"

#include "Database.h"
#include "FileSystem.h"
#include "KnownFiles.h"
#include "PresetCodec.h"

#include <chrono>
#include <deque>
#include <set>
#include <unordered_set>

namespace pemo::db
{
void PresetSync::run()
{
    std::vector<ScanRoot> scanRoots;
    if (! roots.userFolder.empty())
        scanRoots.push_back ({ roots.userFolder, false });
    if (! roots.factoryFolder.empty())
        scanRoots.push_back ({ roots.factoryFolder, true });
    for (const auto& extra : roots.extraRoots)
        if (! extra.empty())
            scanRoots.push_back ({ extra, false });

    std::vector<std::string> rootPaths;
    for (const auto& root : scanRoots)
        rootPaths.push_back (root.path);

    indexReplaced = false;
    updateStatus ([this] (ScanStatus& s)
    {
        s.scanning = true;
        s.lastError.clear();
        s.lastRunErrors = 0;
        noticeOfThisRun = std::move (noticeForNextRun);
        noticeForNextRun.clear();
    });

    for (auto& root : scanRoots)
        root.folder = identityOf (root.path);

    {
        const std::lock_guard lock (libraryMutex);
        // An index made before the listing had an index of its own gets it here, once, rather
        // than on the thread that opens the library. Without it every query still works.
        if (! listingIndexEnsured)
            listingIndexEnsured = index.ensureListingIndex();
        const int removed = index.deleteStaleRoots (rootPaths);
        if (removed > 0)
        {
            updateStatus ([removed] (ScanStatus& s) { s.rowsRemoved += removed; });
            ++changeCounter;
        }
        replaceIfDamaged();
    }

    std::vector<Pending> pending;
    for (const auto& root : scanRoots)
        if (runMustEnd() || ! walkRoot (root, scanRoots, pending))
            break;

    finishRun();
}

// Read from the listing of the folder's parent: a listing tells the identities of what it holds.
PresetSync::FolderId PresetSync::identityOf (const std::string& folder)
{
    const auto path = withoutTrailingSeparator (folder);
    for (const auto& entry : fileSystem.list (parentPath (path)))
        if (entry.isDirectory && withoutTrailingSeparator (entry.path) == path)
            return { entry.device, entry.inode };
    return {};
}

// One root, breadth first. False when a stop ended the walk.
bool PresetSync::walkRoot (const ScanRoot& root, const std::vector<ScanRoot>& scanRoots, std::vector<Pending>& pending)
{
    // The root's rows, read in steps: a root of 100,000 presets takes a fifth of a second to
    // read, which the editor's opening must not wait for; the map takes them outside the
    // mutex. A row the user writes or deletes between two steps is checked against its file
    // like any other.
    KnownFiles known;
    for (std::int64_t afterId = 0;;)
    {
        bool readFailed = false;
        std::vector<std::pair<std::string, FileStamp>> rows;
        {
            const std::lock_guard lock (libraryMutex);
            rows = index.rowsForRootAfter (root.path, afterId, knownRowsPerStep, &readFailed);
            if (readFailed)
            {
                recordError ("database read failed: " + index.lastError());
                replaceIfDamaged();
            }
        }
        if (readFailed)
            return true;   // rewriting every file, or deleting none, would both be wrong: try next pass
        libraryMutex.letWaitersIn();
        for (const auto& [path, stamp] : rows)
            known.add (path, stamp);
        if (runMustEnd())
        {
            flushPending (pending);
            return false;
        }
        if ((std::int64_t) rows.size() < knownRowsPerStep)
            break;
    }

    // Another configured root inside this one is walked on its own, whether it is met by its
    // path or through a link: each file belongs to the deepest root that holds it, so its rows
    // never flip between roots during a pass, and a factory preset never turns editable.
    const auto ownPath = withoutTrailingSeparator (root.path);
    std::unordered_set<std::string> otherPaths;
    std::set<FolderId> otherFolders;
    for (const auto& other : scanRoots)
    {
        if (auto path = withoutTrailingSeparator (other.path); path != ownPath)
            otherPaths.insert (std::move (path));
        if (other.folder != FolderId {} && other.folder != root.folder)
            otherFolders.insert (other.folder);
    }

    // Links may lead back up the tree, to the root itself too: a folder met before is not
    // walked again.
    std::set<FolderId> foldersWalked;
    if (root.folder != FolderId {})
        foldersWalked.insert (root.folder);

    std::unordered_map<std::string, FileStamp> refused;   // met, but no preset of ours: as they were then
    std::deque<std::pair<std::string, int>> folders { { root.path, 0 } };
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::system_clock::now().time_since_epoch()).count();

    while (! folders.empty())
    {
        const auto [folder, depth] = folders.front();
        folders.pop_front();

        for (const auto& entry : fileSystem.list (folder))
        {
            if (runMustEnd())
            {
                flushPending (pending);
                return false;
            }

            if (entry.isDirectory)
            {
                const FolderId id { entry.device, entry.inode };
                if (otherPaths.count (withoutTrailingSeparator (entry.path)) > 0 || otherFolders.count (id) > 0)
                    continue;
                if (id != FolderId {} && ! foldersWalked.insert (id).second)
                    continue;
                if (depth + 1 > maxDepth)
                {
                    recordError ("folder nested too deeply: " + entry.path);
                    continue;
                }
                folders.emplace_back (entry.path, depth + 1);
                continue;
            }

            // Hidden files are temporaries and leftovers of other programs, never presets. Ours
            // stay behind only when a save died half way; no save takes an hour.
            if (! entry.name.empty() && entry.name.front() == '.')
            {
                if (isTemporaryOfAPreset (entry.name) && nowMs - entry.mtime > staleTemporaryMs)
                    fileSystem.remove (entry.path);
                continue;
            }
            if (entry.name.empty() || ! matchesExtension (entry.name))
                continue;

            known.setSeen (entry.path, true);
            updateStatus ([] (ScanStatus& s) { ++s.filesSeen; });

            const FileStamp stamp { entry.mtime, entry.size };
            if (const auto found = known.find (entry.path);
                found != KnownFiles::none && known.stampAt (found).mtime == stamp.mtime && known.stampAt (found).sizeBytes == stamp.sizeBytes)
                continue;

            updateStatus ([] (ScanStatus& s) { ++s.filesChanged; });

            if (entry.size > maxFileSize)
            {
                recordError ("file too large: " + entry.path);
                known.setSeen (entry.path, false);
                refused[entry.path] = stamp;
                continue;
            }

            const auto bytes = fileSystem.readFile (entry.path);
            if (! bytes)
            {
                // Deleted since the folder was listed (by the user, another instance, another
                // program): simply gone, and its row goes with the vanished ones.
                if (! fileSystem.exists (entry.path))
                {
                    known.setSeen (entry.path, false);
                    continue;
                }
                recordError ("could not read " + entry.path);
                continue;
            }

            // Decoding a large file and sorting out its tags take a while each: a stop gets its
            // turn in between and leaves such a file for the next pass. A small one in hand is
            // still indexed, as the rows already read are.
            const bool slowToIndex = bytes->size() > quickFileBytes;
            const auto stoppedWithin = [&]
            {
                if (! slowToIndex || ! runMustEnd())
                    return false;
                flushPending (pending);
                return true;
            };
            if (stoppedWithin())
                return false;
            auto info = codec.decode (ByteView (bytes->data(), bytes->size()), entry.path);
            if (! info)
            {
                recordError ("not a preset: " + entry.path);
                known.setSeen (entry.path, false);
                refused[entry.path] = stamp;
                continue;
            }
            if (! info->product.empty() && info->product != index.product())
            {
                known.setSeen (entry.path, false);
                refused[entry.path] = stamp;
                continue;
            }
            if (stoppedWithin())
                return false;
            auto tags = cleanTags (info->tags);
            if (stoppedWithin())
                return false;

            Pending next;
            next.stamp = stamp;
            auto& row = next.row;
            row.product = index.product();
            row.path = entry.path;
            row.root = root.path;
            row.is_factory = root.isFactory;
            row.name = info->name.empty() ? stemOfPath (entry.path) : std::move (info->name);
            row.author = std::move (info->author);
            row.plugin_version = std::move (info->pluginVersion);
            row.description = std::move (info->description);
            row.mtime = entry.mtime;
            row.size_bytes = entry.size;
            next.tags = storedTags (std::move (tags));
            if (stoppedWithin())
                return false;
            pending.push_back (std::move (next));

            if (batchIsFull (pending))
                flushPending (pending);
        }

        if (! folders.empty() && ! sleepUnlessStopped (tuning.folderPauseMs))
        {
            flushPending (pending);
            return false;
        }
    }
    flushPending (pending);

    if (runMustEnd())
        return false;
    std::vector<Vanished> vanished;
    for (std::size_t i = 0; i < known.size(); ++i)
        if (! known.wasSeen (i))
        {
            std::string path (known.pathAt (i));
            const auto found = refused.find (path);
            vanished.push_back ({ std::move (path), found == refused.end() ? std::nullopt : std::optional<FileStamp> (found->second) });
        }
    deleteVanished (vanished);
    return true;
}

} // namespace pemo::db
