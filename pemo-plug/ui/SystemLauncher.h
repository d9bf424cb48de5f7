#pragma once

#include <string>

// What the desktop does for the kit's opener (SystemOpen.h), one implementation file per
// platform, chosen by the build: xdg-open started with posix_spawnp on Linux, the shell's own
// calls on Windows. None of them runs a shell or builds a command line from the text.
namespace pemo::ui::launcher
{
// An absolute path of this platform: "/..." on Linux; "X:\..." or "\\server\share\..." on
// Windows.
bool isAbsoluteSystemPath (const std::string& path);

// Shows an absolute path (the callers checked it) as the desktop does: a folder in the file
// manager; on Windows a file is shown selected in its folder, never run.
bool openPathWithDesktop (const std::string& absolutePath);

// Opens a checked https address in the default browser.
bool openLinkWithDesktop (const std::string& address);
} // namespace pemo::ui::launcher
