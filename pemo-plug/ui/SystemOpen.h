#pragma once

#include <string>

namespace pemo::ui
{
// Opens a file or folder the way the desktop does (xdg-open shows a folder in the file
// manager). No shell is involved: the path goes to xdg-open as one argument of its own, so no
// character in it (quotes, "$(...)", a leading dash) can run or change anything. Returns at
// once, true when xdg-open was started; false for a path that is not absolute or when it could
// not be started. The child is reaped in the background, and it inherits no open file of the
// host beyond the standard three.
bool openWithSystem (const std::string& absolutePath);
} // namespace pemo::ui
