#pragma once

#include "TemporaryHome.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace pemo::test
{
// A stand-in xdg-open first on PATH for one scope, so a test sees exactly what the desktop
// would have been handed and that nothing else ran: each argument goes on a line of
// <folder>/arguments, the numbers of its open descriptors into <folder>/descriptors, and
// <folder>/arguments.done appears when it has finished.
struct StandInOpener
{
    StandInOpener()
    {
        std::ofstream (folder / "xdg-open") << "#!/bin/sh\n"
                                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (folder / "arguments").string() + "\"\n"
                                               "ls /proc/$$/fd > \"" + (folder / "descriptors").string() + "\"\n"
                                               "touch \"" + (folder / "arguments").string() + ".done\"\n";
        std::filesystem::permissions (folder / "xdg-open", std::filesystem::perms::owner_all);
    }

    // What the stand-in was given, once it has finished (at most ten seconds); empty when it
    // never ran.
    std::string arguments() const
    {
        const auto file = folder / "arguments";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! std::filesystem::exists (file.string() + ".done") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        std::ifstream in (file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool ran() const { return std::filesystem::exists (folder / "arguments"); }

    const std::filesystem::path folder = makeTemporaryFolder ("opener");
    ScopedEnvironmentVariable path { "PATH", (folder.string() + ":/usr/bin:/bin").c_str() };
};
} // namespace pemo::test
