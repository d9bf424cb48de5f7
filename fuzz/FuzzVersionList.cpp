// An update service reply as a hostile server could send it.
#include "VersionList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace pemo::ui::update;
    const std::string_view body (reinterpret_cast<const char*> (data), size);

    versionKey (body);

    const auto current = versionKey ("2026.10.120");
    if (const auto releases = parseVersionList ("2026.10.120", body))
    {
        auto previous = INT64_MAX;
        for (const auto& release : *releases)
        {
            // Only newer releases, newest first, with bounded texts.
            const auto key = versionKey (release.version);
            if (key <= current || key > previous || release.descriptionBody.size() > 16 * 1024
                || release.descriptionTitle.size() > 256 || release.macDownloadUrl.size() > 2048)
                __builtin_trap();
            previous = key;
        }
    }
    return 0;
}
