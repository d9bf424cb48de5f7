#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::db
{
class Database;

// Search folding: ASCII letters lower-cased, digits kept, every other ASCII byte dropped;
// bytes from 0x80 upward (the rest of UTF-8) pass through unchanged.
std::string normaliseText (std::string_view text);

// The folded runs between ASCII white space, empty ones dropped.
std::vector<std::string> splitWords (std::string_view text);

// Characters of a UTF-8 text, counted the way SQLite's tokenizers count them (a stray
// continuation byte is never counted as more than SQLite would).
std::size_t countCharacters (std::string_view text);

// A-Z to a-z, every other byte unchanged: folding that no locale can change.
std::string lowerAscii (std::string_view text);

// The SQL function pemo_norm(text), the same folding as the stored search columns.
bool registerNormFunction (Database& database);
} // namespace pemo::db
