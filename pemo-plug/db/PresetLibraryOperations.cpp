#include "PresetLibrary.h"

#include "FileSystem.h"
#include "TextFolding.h"

#include <optional>

namespace pemo::db
{
namespace
{
constexpr const char* untitled = "Untitled";
constexpr const char* notOpen = "preset library is not open";
constexpr const char* outsideFolder = "preset file lies outside its preset folder";

// The caller may ask the user and call again with overwriting allowed. The message names the
// preset's cleaned name, which for a long name is more than its file name.
SaveResult alreadyExists (const std::string& target, const std::string& cleanedName)
{
    SaveResult result;
    result.path = target;
    result.alreadyExists = true;
    result.error = "a preset named \"" + cleanedName + "\" already exists";
    return result;
}

struct FileNaming
{
    std::string cleanedName;
    std::string stem;                      // the file name without extension
};

// A name that cleans to nothing makes both the file name and the preset's name "Untitled".
FileNaming fileNameFor (PresetFile& preset)
{
    auto cleaned = sanitisePresetName (preset.name);
    if (cleaned.empty())
        cleaned = preset.name = untitled;
    auto stem = presetFileStem (cleaned);
    return { std::move (cleaned), std::move (stem) };
}

// The folder sync drops files over its limit, so no larger file is written.
std::optional<std::string> sizeRefusal (const std::string& text)
{
    if (static_cast<std::int64_t> (text.size()) <= PresetSync::maxFileSize)
        return std::nullopt;
    return "preset is too large to save: " + std::to_string (text.size()) + " bytes, at most "
         + std::to_string (PresetSync::maxFileSize);
}

enum class Writing
{
    replace,
    createNew,                             // only when nothing is at the target
};

FileSystem::NewFile writeTarget (FileSystem& fileSystem, const std::string& target, const std::string& text, Writing writing)
{
    if (writing == Writing::createNew)
        return fileSystem.writeNewFile (target, text.data(), text.size());
    return fileSystem.writeFile (target, text.data(), text.size()) ? FileSystem::NewFile::created : FileSystem::NewFile::failed;
}

// The row's metadata from the file just written, and the file's stamp (or the written size).
void describeWrittenFile (PresetRow& row, const PresetFile& file, FileSystem& fileSystem, size_t writtenSize)
{
    row.name = file.name;
    row.author = file.author;
    row.plugin_version = file.pluginVersion;
    row.description = file.description;
    row.tags = file.tags;
    const auto info = fileSystem.stat (row.path);
    row.mtime = info ? info->mtime : 0;
    row.size_bytes = info ? info->size : static_cast<std::int64_t> (writtenSize);
}
} // namespace

std::optional<PresetRow> PresetLibrary::userRowFor (const std::string& path, const char* factoryMessage, std::string& error) const
{
    const auto found = indexStep ([&]() -> std::optional<PresetRow>
    {
        error.clear();
        if (! opened)
        {
            error = notOpen;
            return std::nullopt;
        }
        bool readFailed = false;
        auto row = index.rowByPath (path, &readFailed);
        if (readFailed)
            error = "could not read the index: " + index.lastError();
        return row;
    });
    if (! error.empty())
        return std::nullopt;

    if (! found)
        error = "preset is not in the index";
    else if (found->is_factory)
        error = factoryMessage;
    // A row names the file that an edit rewrites and a deletion removes: it must lie inside
    // one of the library's own folders.
    else if (! isConfiguredRoot (found->root) || ! isInsideFolder (found->path, found->root))
        error = outsideFolder;
    else
        return found;
    return std::nullopt;
}

LoadResult PresetLibrary::loadPreset (const std::string& path, FileTags tags) const
{
    LoadResult result;
    const auto bytes = fileSystem.readFile (path);
    if (! bytes)
    {
        result.error = "could not read " + path;
        return result;
    }

    auto decoded = PmPresetCodec::decodeFile (ByteView (bytes->data(), bytes->size()), tags);
    if (decoded.succeeded && ! decoded.file.product.empty() && decoded.file.product != config.product)
    {
        result.error = "this preset is for " + decoded.file.product + ", not " + config.product;
        return result;
    }
    return decoded;
}

SaveResult PresetLibrary::saveUserPreset (const PresetFile& preset, bool overwrite)
{
    SaveResult result;
    if (! isOpen())
    {
        result.error = notOpen;
        return result;
    }
    if (config.userFolder.empty())
    {
        result.error = "no user preset folder configured";
        return result;
    }

    auto file = preset;
    if (file.product.empty())
        file.product = config.product;
    if (file.pluginVersion.empty())
        file.pluginVersion = config.pluginVersion;
    if (file.product != config.product)
    {
        result.error = "preset belongs to " + file.product + ", not " + config.product;
        return result;
    }

    const auto naming = fileNameFor (file);
    const auto text = PmPresetCodec::encode (file);
    if (auto refusal = sizeRefusal (text))
    {
        result.error = std::move (*refusal);
        return result;
    }

    fileSystem.createDirectories (config.userFolder);
    const auto target = fileSystem.join (config.userFolder, naming.stem + config.extensions.front());
    // The cleaned name holds no separator; a file system whose join still leads elsewhere is
    // refused rather than followed.
    if (! isInsideFolder (target, config.userFolder))
    {
        result.error = "could not write " + target;
        return result;
    }

    // Without overwriting, the name is taken in one step: of two saves of one new name, the
    // second finds the first one's file, never replaces it.
    switch (writeTarget (fileSystem, target, text, overwrite ? Writing::replace : Writing::createNew))
    {
        case FileSystem::NewFile::created: break;
        case FileSystem::NewFile::alreadyExists: return alreadyExists (target, naming.cleanedName);
        case FileSystem::NewFile::failed:
            result.error = "could not write " + target;
            return result;
    }

    PresetRow row;
    row.product = config.product;
    row.path = target;
    row.root = config.userFolder;
    row.is_factory = false;
    describeWrittenFile (row, file, fileSystem, text.size());

    result.path = target;
    result.error = indexStep ([&]
    {
        return index.upsertRow (row) ? std::string() : "saved the file but could not index it: " + index.lastError();
    });
    if (! result.error.empty())
        return result;
    notifyChanged();
    result.succeeded = true;
    return result;
}

SaveResult PresetLibrary::updatePreset (const std::string& path, const PresetInfo& info, bool overwrite)
{
    SaveResult result;
    const auto found = userRowFor (path, "factory presets cannot be edited", result.error);
    if (! found)
        return result;
    const auto& row = *found;

    const auto loaded = loadPreset (row.path, FileTags::leftOut);   // its tags are replaced
    if (! loaded.succeeded)
    {
        result.error = loaded.error;
        return result;
    }

    auto updated = loaded.file;
    updated.name = info.name;
    updated.author = info.author;
    updated.description = info.description;
    updated.tags = info.tags;
    updated.product = config.product;
    if (updated.pluginVersion.empty())
        updated.pluginVersion = config.pluginVersion;

    const auto naming = fileNameFor (updated);
    const auto text = PmPresetCodec::encode (updated);
    if (auto refusal = sizeRefusal (text))
    {
        result.error = std::move (*refusal);
        return result;
    }

    auto target = row.path;
    if (stemOfPath (row.path) != naming.stem)
        target = fileSystem.join (parentPath (row.path), naming.stem + config.extensions.front());
    if (! isInsideFolder (target, row.root))
    {
        result.error = "could not write " + target;
        return result;
    }

    const bool renamed = target != row.path;
    // On a file system that ignores case the two names are one file: neither "already exists"
    // nor removing the old name may apply to it.
    const bool caseOnly = renamed && lowerAscii (target) == lowerAscii (row.path);
    if (renamed && ! overwrite && caseOnly && isListedExactly (target))
        return alreadyExists (target, naming.cleanedName);

    // A new name is taken in one step, as in saving; a name that differs only in case may be
    // the preset's own file, which is replaced.
    const bool takesNewName = renamed && ! overwrite && ! caseOnly;
    switch (writeTarget (fileSystem, target, text, takesNewName ? Writing::createNew : Writing::replace))
    {
        case FileSystem::NewFile::created: break;
        case FileSystem::NewFile::alreadyExists: return alreadyExists (target, naming.cleanedName);
        case FileSystem::NewFile::failed:
            result.error = "could not write " + target;
            return result;
    }
    if (renamed && (! caseOnly || (isListedExactly (row.path) && isListedExactly (target))))
        fileSystem.remove (row.path);

    auto newRow = row;
    newRow.path = target;
    describeWrittenFile (newRow, updated, fileSystem, text.size());

    result.path = target;
    result.error = indexStep ([&]
    {
        Transaction transaction (database);
        const bool ok = transaction.begun() && (! renamed || index.deleteByPath (row.path)) && index.upsertRow (newRow)
                     && transaction.commit();
        return ok ? std::string() : "wrote the file but could not update the index: " + index.lastError();
    });
    if (! result.error.empty())
        return result;
    notifyChanged();
    result.succeeded = true;
    return result;
}

bool PresetLibrary::deletePreset (const std::string& path, std::string& error)
{
    error.clear();
    const auto found = userRowFor (path, "factory presets cannot be deleted", error);
    if (! found)
        return false;

    if (fileSystem.exists (found->path) && ! fileSystem.remove (found->path))
    {
        error = "could not delete " + found->path;
        return false;
    }

    error = indexStep ([&]
    {
        return index.deleteByPath (found->path) ? std::string() : "deleted the file but could not update the index: " + index.lastError();
    });
    if (! error.empty())
        return false;
    notifyChanged();
    return true;
}
} // namespace pemo::db
