#include "JuceFileSystem.h"

#include "FileStatus.h"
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
        entry.name = child.getFileName().toStdString();

        // The status follows links, as the listing does: a link to a folder is walked as a folder.
        if (const auto status = statusOf (entry.path))
        {
            entry.isDirectory = status->isDirectory;
            entry.device = status->device;
            entry.inode = status->inode;
            if (! entry.isDirectory)
            {
                entry.mtime = status->modifiedMilliseconds;
                entry.size = status->size;
            }
        }
        entries.push_back (std::move (entry));
    }
    return entries;
}

std::optional<std::vector<std::uint8_t>> JuceFileSystem::readFile (const std::string& path)
{
    const auto file = fileOf (path);
    if (! file.existsAsFile())
        return std::nullopt;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || static_cast<juce::int64> (data.getSize()) != file.getSize())
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
    return std::vector<std::uint8_t> (bytes, bytes + data.getSize());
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
    const auto status = path.empty() ? std::nullopt : statusOf (path);
    if (! status || ! status->isRegular)
        return std::nullopt;
    return FileInfo { status->modifiedMilliseconds, status->size };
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
