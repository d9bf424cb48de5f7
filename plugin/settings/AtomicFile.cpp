#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace skiv
{
namespace
{
bool writeAll (int fd, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}
} // namespace

bool replaceFileAtomically (const juce::File& file, const void* data, size_t size)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;

    const auto target = file.getFullPathName().toStdString();
    auto temporary = file.getParentDirectory()
                         .getChildFile ("." + file.getFileName() + ".tmp-XXXXXX")
                         .getFullPathName()
                         .toStdString();

    const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = ::fchmod (fd, 0644) == 0
           && writeAll (fd, static_cast<const char*> (data), size)
           && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;
    ok = ok && ::rename (temporary.c_str(), target.c_str()) == 0;

    if (! ok)
        ::unlink (temporary.c_str());
    return ok;
}

bool replaceFileAtomically (const juce::File& file, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return replaceFileAtomically (file, utf8, text.getNumBytesAsUTF8());
}
} // namespace skiv
