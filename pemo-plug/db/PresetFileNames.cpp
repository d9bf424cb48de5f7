// The file names of presets: what of a preset's name may stand in a file name.
#include "PresetLibrary.h"

#include <cstdint>

namespace pemo::db
{
namespace
{
// One code point from UTF-8; a broken sequence gives U+FFFD and moves on by one byte.
char32_t decodeUtf8 (const std::string& text, size_t& i)
{
    const auto byte = [&text] (size_t at) { return static_cast<unsigned char> (text[at]); };
    const auto lead = byte (i);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80)        { length = 1; code = lead; }
    else if ((lead & 0xe0) == 0xc0) { length = 2; code = lead & 0x1f; }
    else if ((lead & 0xf0) == 0xe0) { length = 3; code = lead & 0x0f; }
    else if ((lead & 0xf8) == 0xf0) { length = 4; code = lead & 0x07; }
    else
    {
        ++i;
        return 0xfffd;
    }

    if (i + size_t (length) > text.size())
    {
        ++i;
        return 0xfffd;
    }
    for (int k = 1; k < length; ++k)
    {
        const auto next = byte (i + size_t (k));
        if ((next & 0xc0) != 0x80)
        {
            ++i;
            return 0xfffd;
        }
        code = (code << 6) | (next & 0x3f);
    }
    i += size_t (length);
    return code;
}

void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
        out += char (c);
    else if (c < 0x800)
    {
        out += char (0xc0 | (c >> 6));
        out += char (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += char (0xe0 | (c >> 12));
        out += char (0x80 | ((c >> 6) & 0x3f));
        out += char (0x80 | (c & 0x3f));
    }
    else
    {
        out += char (0xf0 | (c >> 18));
        out += char (0x80 | ((c >> 12) & 0x3f));
        out += char (0x80 | ((c >> 6) & 0x3f));
        out += char (0x80 | (c & 0x3f));
    }
}

bool isWhiteSpace (char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f
        || c == 0x205f || c == 0x3000;
}

bool isInvisible (char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || c == 0xfeff;
}

bool isRefusedInFileNames (char32_t c)
{
    return c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|';
}

// File systems refuse names over 255 bytes; the preset keeps its whole name inside the file.
constexpr size_t maxStemBytes = 200;
constexpr size_t hashDigits = 16;

// 64-bit FNV-1a: stable across runs and builds, as file names must be.
std::string hashOf (const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text)
    {
        hash ^= static_cast<unsigned char> (c);
        hash *= 0x100000001b3ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex (hashDigits, '0');
    for (size_t i = hashDigits; i-- > 0; hash >>= 4)
        hex[i] = digits[hash & 0xf];
    return hex;
}
} // namespace

std::string sanitisePresetName (const std::string& name)
{
    std::string result;
    bool somethingWritten = false;
    bool spacePending = false;
    for (size_t i = 0; i < name.size();)
    {
        const auto c = decodeUtf8 (name, i);
        if (isWhiteSpace (c))
        {
            spacePending = somethingWritten;
            continue;
        }
        if (isInvisible (c) || isRefusedInFileNames (c))
            continue;
        if (spacePending)
            result += ' ';
        appendUtf8 (result, c);
        somethingWritten = true;
        spacePending = false;
    }

    while (! result.empty() && result.back() == '.')
        result.pop_back();
    const auto first = result.find_first_not_of (". ");
    result.erase (0, first == std::string::npos ? result.size() : first);
    while (! result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

std::string presetFileStem (const std::string& cleanedName)
{
    if (cleanedName.size() <= maxStemBytes)
        return cleanedName;

    // Cut at a character boundary, leaving room for a space and the hash of the whole name.
    size_t cut = maxStemBytes - hashDigits - 1;
    while (cut > 0 && (static_cast<unsigned char> (cleanedName[cut]) & 0xc0) == 0x80)
        --cut;
    auto stem = cleanedName.substr (0, cut);
    while (! stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    return stem + ' ' + hashOf (cleanedName);
}
} // namespace pemo::db
