// Opening the index, and replacing it when it is damaged. The index is a cache of the preset
// files, so a damaged one is set aside (kept for whoever wants to look at it) and the folder
// sync builds a fresh one from the files.
#include "PresetLibrary.h"

#include "TextFolding.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pemo::db
{
namespace
{
// Paths are UTF-8 throughout; a narrow path would be read in the host's code page on Windows.
std::filesystem::path pathOf (const std::string& utf8)
{
    return std::filesystem::path (std::u8string (utf8.begin(), utf8.end()));
}

std::string utf8Of (const std::filesystem::path& path)
{
    const auto text = path.u8string();
    return { text.begin(), text.end() };
}

// "20261231-142500" for the current UTC time, from the civil calendar (no C library time zone
// call, none of which is both thread-safe and on every platform).
std::string utcStamp()
{
    using namespace std::chrono;
    const auto now = floor<seconds> (system_clock::now());
    const auto today = floor<days> (now);
    const year_month_day date { today };
    const hh_mm_ss time { now - today };

    char stamp[32] {};
    std::snprintf (stamp, sizeof (stamp), "%04d%02u%02u-%02d%02d%02d", static_cast<int> (date.year()),
                   static_cast<unsigned> (date.month()), static_cast<unsigned> (date.day()),
                   static_cast<int> (time.hours().count()), static_cast<int> (time.minutes().count()),
                   static_cast<int> (time.seconds().count()));
    return stamp;
}

// "pemo.db" becomes "pemo.db.damaged-20261231-142500" (UTC), and its write-ahead log goes
// along; the shared-memory index of the log is SQLite's own and is rebuilt. Empty when the
// file could not be moved. The index file is SQLite's, not one of the FileSystem's presets.
std::string setAside (const std::string& dbPath, std::string& failure)
{
    const auto stamp = utcStamp();

    std::error_code error;
    auto kept = dbPath + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists (pathOf (kept), error); ++n)
        kept = dbPath + ".damaged-" + stamp + "-" + std::to_string (n);

    std::filesystem::rename (pathOf (dbPath), pathOf (kept), error);
    if (error)
    {
        failure = error.message();
        return {};
    }
    if (std::filesystem::exists (pathOf (dbPath + "-wal"), error))
        std::filesystem::rename (pathOf (dbPath + "-wal"), pathOf (kept + "-wal"), error);
    std::filesystem::remove (pathOf (dbPath + "-shm"), error);
    return kept;
}
} // namespace

bool PresetLibrary::openIndex() const
{
    return database.open (config.dbPath, OpenOptions { false, 5000, true, true }) && registerNormFunction (database)
        && index.ensureSchema (config.pluginVersion);
}

bool PresetLibrary::replaceDamagedIndex() const
{
    if (damageUnrepairable)
        return false;

    database.close();
    std::string failure;
    const auto kept = setAside (config.dbPath, failure);
    if (kept.empty())
    {
        // Without a fresh file, the damaged one is still better than none.
        damageUnrepairable = true;
        openIndex();
        worker->reportAfterNextRun ("preset index is damaged and could not be set aside: " + failure);
        return false;
    }

    const bool fresh = openIndex();
    worker->reportAfterNextRun ("preset index was damaged and has been rebuilt; the damaged file is kept as "
                                + utf8Of (pathOf (kept).filename()));
    return fresh;
}
} // namespace pemo::db
