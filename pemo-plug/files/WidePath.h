#pragma once

#include <string>

namespace pemo::files
{
// UTF-8 to the UTF-16 that the Windows file calls take, and back. A text that is not valid
// UTF-8 (or holds a NUL) gives an empty result, which no file call accepts, rather than a
// neighbouring name.
std::wstring widen (const std::string& utf8);
std::string narrow (const std::wstring& utf16);
} // namespace pemo::files
