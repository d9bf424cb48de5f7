// Opening the index, and replacing it when it is damaged. The index is a cache of the preset
// files, so a damaged one is set aside (kept for whoever wants to look at it) and the folder
// sync builds a fresh one from the files.
#include "PresetLibrary.h"

#include "TextFolding.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace pemo::db
{
namespace
{
// "pemo.db" becomes "pemo.db.damaged-20261231-142500" (UTC), and its write-ahead log goes
// along; the shared-memory index of the log is SQLite's own and is rebuilt. Empty when the
// file could not be moved. The index file is SQLite's, not one of the FileSystem's presets.
std::string setAside (const std::string& dbPath, std::string& failure)
{
    const auto now = std::chrono::system_clock::to_time_t (std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r (&now, &utc);
    char stamp[32] {};
    std::strftime (stamp, sizeof (stamp), "%Y%m%d-%H%M%S", &utc);

    std::error_code error;
    auto kept = dbPath + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists (kept, error); ++n)
        kept = dbPath + ".damaged-" + stamp + "-" + std::to_string (n);

    std::filesystem::rename (dbPath, kept, error);
    if (error)
    {
        failure = error.message();
        return {};
    }
    if (std::filesystem::exists (dbPath + "-wal", error))
        std::filesystem::rename (dbPath + "-wal", kept + "-wal", error);
    std::filesystem::remove (dbPath + "-shm", error);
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
                                + std::filesystem::path (kept).filename().string());
    return fresh;
}
} // namespace pemo::db
