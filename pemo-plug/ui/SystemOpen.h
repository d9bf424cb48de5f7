#pragma once

#include <string>

namespace pemo::ui
{
// Both hand one text to the desktop's xdg-open. No shell is involved: the text goes to xdg-open
// as one argument of its own, so no character in it (quotes, "$(...)", a leading dash) can run
// or change anything. Each returns at once, true when xdg-open was started; whether the desktop
// then shows anything is not known here. The child is reaped in the background, reads nothing
// from the host's standard input and inherits no open file of the host beyond the standard
// three.

// Opens a file or folder the way the desktop does (xdg-open shows a folder in the file
// manager). False for a path that is not absolute, or when xdg-open could not be started.
bool openWithSystem (const std::string& absolutePath);

// Opens a web page in the user's default browser. Only "https://" addresses that name a host
// (no user information, a decimal port if any) and hold no space or control character are
// opened; anything else (a file, a program, an option for xdg-open, plain http, a scheme with
// no host) gives false and starts nothing.
bool openLink (const std::string& address);

// The addresses openLink accepts.
bool isWebAddress (const std::string& address);
} // namespace pemo::ui
