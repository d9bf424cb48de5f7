#pragma once

#include "Release.h"

#include <string>

namespace pemo::test
{
// A release as the update client would publish it, with every address it can carry.
inline pemo::ui::update::Release release (const std::string& version, const std::string& title = "Faster curves",
                                          const std::string& body = "Curves draw twice as fast.\nNew shapes.")
{
    pemo::ui::update::Release r;
    r.version = version;
    r.descriptionTitle = title;
    r.descriptionBody = body;
    r.descriptionVideoLink = "https://video.example.test/watch?v=" + version;
    r.macDownloadUrl = "https://downloads.example.test/" + version + "/pemo-skiv.dmg";
    r.windowsDownloadUrl = "https://downloads.example.test/" + version + "/pemo-skiv.exe";
    r.linuxTarballDownloadUrl = "https://downloads.example.test/" + version + "/pemo-skiv.tar.gz";
    return r;
}

// The release's download address for the platform this build runs on, the one the notice offers.
inline std::string& downloadHere (pemo::ui::update::Release& r)
{
    using pemo::ui::update::Release;
    return Release::thisPlatform == Release::windowsPlatform ? r.windowsDownloadUrl
         : Release::thisPlatform == Release::linuxPlatform  ? r.linuxTarballDownloadUrl
                                                            : r.macDownloadUrl;
}
} // namespace pemo::test
