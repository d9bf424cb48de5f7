#pragma once

#include <cstddef>
#include <cstdint>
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

constexpr char foldAscii (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

// Texts hashed and compared as lowerAscii would fold them, without a folded copy of each: for
// tables of hundreds of thousands of tags (inline: they run once a tag).
inline std::uint64_t foldedHash (std::string_view text) noexcept
{
    // FNV-1a over the folded bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char> (foldAscii (c))) * 1099511628211ull;
    return hash;
}

inline bool foldedEqual (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii (a[i]) != foldAscii (b[i]))
            return false;
    return true;
}

// The SQL function pemo_norm(text), the same folding as the stored search columns.
bool registerNormFunction (Database& database);
} // namespace pemo::db
