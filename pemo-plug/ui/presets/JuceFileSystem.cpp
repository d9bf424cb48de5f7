#include "JuceFileSystem.h"

#include "PresetSync.h"
#include "ReadFile.h"
#include "ReplaceFile.h"

#include <juce_core/juce_core.h>

namespace pemo::ui::presets
{
namespace
{
juce::File fileOf (const std::string& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str(), static_cast<int> (path.size())));
}

bool climbsOrIsAbsolute (const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':'))
        return true;
    size_t start = 0;
    while (start <= name.size())
    {
        auto end = name.find_first_of ("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare (start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

std::vector<JuceFileSystem::Entry> JuceFileSystem::list (const std::string& dir)
{
    std::vector<Entry> entries;
    const auto folder = fileOf (dir);
    if (! folder.isDirectory())
        return entries;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        Entry entry;
        entry.path = child.getFullPathName().toStdString();

        // Links are followed, as the listing does: a link to a folder is walked as a folder. A
        // pipe, a device or a link that leads nowhere is no preset and no folder of presets.
        const auto status = pemo::files::statusOf (entry.path);
        if (status.kind != pemo::files::FileKind::regular && status.kind != pemo::files::FileKind::folder)
            continue;

        entry.name = child.getFileName().toStdString();
        entry.isDirectory = status.kind == pemo::files::FileKind::folder;
        entry.device = status.device;
        entry.inode = status.inode;
        if (! entry.isDirectory)
        {
            entry.mtime = status.mtimeMs;
            entry.size = status.size;
        }
        entries.push_back (std::move (entry));
    }
    return entries;
}

std::optional<std::vector<std::uint8_t>> JuceFileSystem::readFile (const std::string& path)
{
    // Never more than the library takes, whatever size the file reports.
    auto read = pemo::files::readRegularFile (path, static_cast<std::size_t> (pemo::db::PresetSync::maxFileSize));
    if (! read.wasRead())
        return std::nullopt;
    return std::vector<std::uint8_t> (read.bytes.begin(), read.bytes.end());
}

bool JuceFileSystem::writeFile (const std::string& path, const void* data, std::size_t size)
{
    const auto file = fileOf (path);
    if (path.empty() || file.isDirectory())
        return false;
    file.getParentDirectory().createDirectory();

    // The temporary is hidden and ends in no preset extension, so no folder sync ever takes
    // a half-written file for a preset.
    return pemo::files::replaceFileAtomically (file.getFullPathName().toStdString(), data, size);
}

JuceFileSystem::NewFile JuceFileSystem::writeNewFile (const std::string& path, const void* data, std::size_t size)
{
    if (path.empty())
        return NewFile::failed;
    const auto file = fileOf (path);
    file.getParentDirectory().createDirectory();

    switch (pemo::files::createFileExclusively (file.getFullPathName().toStdString(), data, size))
    {
        case pemo::files::Creation::created: return NewFile::created;
        case pemo::files::Creation::alreadyExists: return NewFile::alreadyExists;
        case pemo::files::Creation::failed: break;
    }
    return NewFile::failed;
}

bool JuceFileSystem::remove (const std::string& path)
{
    return fileOf (path).deleteFile();
}

bool JuceFileSystem::exists (const std::string& path)
{
    return ! path.empty() && fileOf (path).exists();
}

bool JuceFileSystem::createDirectories (const std::string& path)
{
    const auto folder = fileOf (path);
    return ! path.empty() && folder.createDirectory().wasOk() && folder.isDirectory();
}

std::optional<JuceFileSystem::FileInfo> JuceFileSystem::stat (const std::string& path)
{
    const auto status = pemo::files::statusOf (path);
    if (status.kind != pemo::files::FileKind::regular)
        return std::nullopt;
    return FileInfo { status.mtimeMs, status.size };
}

std::string JuceFileSystem::join (const std::string& dir, const std::string& name)
{
    // Names come from presets and from the index: neither may lead out of the folder.
    if (climbsOrIsAbsolute (name))
        return {};
    return fileOf (dir).getChildFile (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size())))
        .getFullPathName()
        .toStdString();
}
} // namespace pemo::ui::presets
