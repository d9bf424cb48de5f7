#pragma once

// A stand-in for the desktop's xdg-open, first on PATH for one scope, so that a test sees
// exactly what the kit's launcher hands over and that nothing else runs (header-only; link
// pemo_test_home).
#include "TemporaryHome.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pemo::test
{
// Each start of xdg-open writes its arguments, one a line, into folder/arguments and the
// numbers of its open descriptors into folder/descriptors, then touches folder/arguments.done.
// It runs nothing of what it is given.
class StandInOpener
{
public:
    StandInOpener()
    {
        namespace fs = std::filesystem;
        const auto arguments = (folder / "arguments").string();
        std::ofstream (folder / "xdg-open") << "#!/bin/sh\n"
                                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + arguments + "\"\n"
                                               "ls /proc/$$/fd > \"" + (folder / "descriptors").string() + "\"\n"
                                               "touch \"" + arguments + ".done\"\n";
        fs::permissions (folder / "xdg-open", fs::perms::owner_all);
    }

    // What the last start was given, one argument a line; empty when nothing started within
    // ten seconds.
    std::string arguments (std::chrono::milliseconds wait = std::chrono::seconds (10)) const
    {
        namespace fs = std::filesystem;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (! started() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        std::ifstream in (folder / "arguments");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool started() const { return std::filesystem::exists (folder / "arguments.done"); }

    // Whether xdg-open began at all, finished or not.
    bool ran() const { return std::filesystem::exists (folder / "arguments"); }

    // Forgets the last start, for the next one.
    void clear() const
    {
        std::filesystem::remove (folder / "arguments.done");
        std::filesystem::remove (folder / "arguments");
        std::filesystem::remove (folder / "descriptors");
    }

    const std::filesystem::path folder = makeTemporaryFolder ("opener");

private:
    ScopedEnvironmentVariable path { "PATH", (folder.string() + ":/usr/bin:/bin").c_str() };
};
} // namespace pemo::test
