// An update service reply as a hostile server could send it.
#include "VersionList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
// No address may hold what a shell or a quoted argument would read as more than text.
bool isPlainAddress (const std::string& address)
{
    return address.size() <= 2048 && std::none_of (address.begin(), address.end(), [] (char c)
    {
        const auto byte = static_cast<unsigned char> (c);
        return byte <= ' ' || byte >= 0x7f || std::string_view ("\"'`$\\").find (c) != std::string_view::npos;
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace pemo::ui::update;
    const std::string_view body (reinterpret_cast<const char*> (data), size);

    versionKey (body);

    const auto current = versionKey ("2026.10.120");
    if (const auto releases = parseVersionList ("2026.10.120", body))
    {
        if (releases->size() > 1000)
            __builtin_trap();

        auto previous = INT64_MAX;
        for (const auto& release : *releases)
        {
            // Only newer releases, newest first, with bounded texts and plain addresses.
            const auto key = versionKey (release.version);
            if (key <= current || key > previous || release.descriptionBody.size() > 16 * 1024
                || release.descriptionTitle.size() > 256)
                __builtin_trap();

            for (const auto* address : { &release.descriptionVideoLink, &release.macDownloadUrl,
                                         &release.windowsDownloadUrl, &release.linuxTarballDownloadUrl })
                if (! isPlainAddress (*address))
                    __builtin_trap();

            previous = key;
        }
    }
    return 0;
}
