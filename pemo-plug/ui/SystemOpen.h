#pragma once

#include <string>

namespace pemo::ui
{
// Both hand one text to the desktop (SystemLauncher.h). No shell is involved: on Linux the text
// goes to xdg-open as one argument of its own, on Windows to the shell's ShellExecuteW or
// SHOpenFolderAndSelectItems as the one item, so no character in it (quotes, "$(...)", a leading
// dash) can run or change anything. Each returns at once, true when the desktop was asked;
// whether it then shows anything is not known here. On Linux the child is reaped in the
// background, reads nothing from the host's standard input and inherits no open file of the
// host beyond the standard three.

// Opens a file or folder the way the desktop does (a folder in the file manager; on Windows a
// file is shown selected in its folder). False for a path that is not absolute on this
// platform, or when the desktop could not be asked.
bool openWithSystem (const std::string& absolutePath);

// Opens a web page in the user's default browser. Only "https://" addresses that name a host
// (no user information, a decimal port if any) and hold no space or control character are
// opened; anything else (a file, a program, an option for xdg-open, plain http, a scheme with
// no host) gives false and starts nothing.
bool openLink (const std::string& address);

// The addresses openLink accepts.
bool isWebAddress (const std::string& address);
} // namespace pemo::ui
