#pragma once

#include <string>
#include <vector>

namespace pemo::ui::update
{
// One release as the update service lists it; each field is named after its JSON member.
// Texts are valid UTF-8, notes and addresses bounded; the addresses are https:// addresses or
// empty.
struct Release
{
    std::string version; // YYYY.MM.B
    std::string descriptionTitle;
    std::string descriptionBody;
    std::string descriptionVideoLink;
    std::string macDownloadUrl;
    std::string windowsDownloadUrl;
    std::string linuxTarballDownloadUrl;

    enum Platform : int
    {
        macPlatform = 0,
        windowsPlatform = 1,
        linuxPlatform = 2
    };
    // The platform this build runs on, whose download address the user is offered; the build
    // names it (PEMO_RELEASE_PLATFORM, set by pemo_update's CMake target).
    static constexpr int thisPlatform = PEMO_RELEASE_PLATFORM;

    // The download address for a platform; any other value gives the macOS one.
    const std::string& downloadUrlFor (int platform) const noexcept
    {
        return platform == windowsPlatform ? windowsDownloadUrl
             : platform == linuxPlatform  ? linuxTarballDownloadUrl
                                          : macDownloadUrl;
    }
};

// What the update client publishes: a state and the newer releases, newest first (empty
// unless the state is `available`).
struct UpdateStatus
{
    enum State : int
    {
        notChecked = 0,
        checking = 1,
        upToDate = 2,
        available = 3,
        failed = 4
    };

    int state = notChecked;
    std::vector<Release> releases;
};
} // namespace pemo::ui::update
