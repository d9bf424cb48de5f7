/*
 * Folds text byte by byte for searching, with no locale involved, and offers the same folding to
 * SQL. Splitting into words cuts at white space first and folds each piece afterwards, since
 * folding drops the spaces themselves.
 */
#include "TextFolding.h"

#include "Database.h"

namespace pemo::db
{
std::string normaliseText (std::string_view text)
{
    std::string folded;
    folded.reserve (text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char> (c);
        // "AC/DC 2" becomes "acdc2". Bytes of multi-byte characters are kept whole, so accented
        // letters keep their case.
        if (byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z'))
            folded += c;
        else if (byte >= 'A' && byte <= 'Z')
            folded += static_cast<char> (byte - 'A' + 'a');
    }
    return folded;
}

std::vector<std::string> splitWords (std::string_view text)
{
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };

    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && isSpace (text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && ! isSpace (text[i]))
            ++i;
        // A piece made only of punctuation folds to nothing: "Rock & Roll" gives "rock" and
        // "roll".
        if (i > start)
            if (auto word = normaliseText (text.substr (start, i - start)); ! word.empty())
                words.push_back (std::move (word));
    }
    return words;
}

std::size_t countCharacters (std::string_view text)
{
    std::size_t count = 0;
    // Continuation bytes look like 10xxxxxx and are skipped: "é" is C3 A9, and only C3 counts.
    for (const char c : text)
        if ((static_cast<unsigned char> (c) & 0xc0) != 0x80)
            ++count;
    return count;
}

std::string lowerAscii (std::string_view text)
{
    std::string lowered (text);
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return lowered;
}

bool registerNormFunction (Database& database)
{
    return database.createFunction ("pemo_norm", [] (std::string_view text) { return normaliseText (text); }, true);
}
} // namespace pemo::db
