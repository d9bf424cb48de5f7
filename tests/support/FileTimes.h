#pragma once

#include <cstdint>
#include <string>

namespace pemo::test
{
// Sets a file's modification time, in milliseconds since 1970 (UTC), keeping its contents and
// its access time. (std::filesystem::last_write_time keeps whole seconds only on Windows.)
bool setModificationTime (const std::string& utf8Path, std::int64_t milliseconds);
} // namespace pemo::test
