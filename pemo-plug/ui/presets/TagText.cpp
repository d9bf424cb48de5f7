/*
 * Trims tags, as a copy or in place, and compares them by folding both sides with lowerAscii.
 * Neither comparison trims, so a caller has to trim first or " bass" and "bass" count as different
 * tags.
 */
#include "TagText.h"

#include "TextFolding.h"

#include <algorithm>

namespace pemo::ui::presets
{
std::string trimSpace (std::string_view text)
{
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of (space);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of (space);
    return std::string (text.substr (first, last - first + 1));
}

void trimSpaceInPlace (std::string& text)
{
    // Most tags have nothing to trim: two bytes looked at, for a list of hundreds of thousands.
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (! text.empty() && ! isSpace (text.front()) && ! isSpace (text.back()))
        return;
    constexpr std::string_view space = " \t\r\n";
    const auto last = text.find_last_not_of (space);
    if (last == std::string::npos)
    {
        text.clear();
        return;
    }
    // The end is cut first, as last is an index into the untrimmed text: " ab  " has last = 2 and
    // becomes " ab", then "ab".
    text.erase (last + 1);
    text.erase (0, text.find_first_not_of (space));
}

bool sameTagIgnoringCase (std::string_view a, std::string_view b)
{
    // Folding keeps the length, so texts of different sizes are told apart without making folded
    // copies.
    return a.size() == b.size() && pemo::db::lowerAscii (a) == pemo::db::lowerAscii (b);
}

bool containsTagIgnoringCase (const std::vector<std::string>& tags, std::string_view tag)
{
    const auto key = pemo::db::lowerAscii (tag);
    return std::any_of (tags.begin(), tags.end(), [&key] (const std::string& t) { return pemo::db::lowerAscii (t) == key; });
}
} // namespace pemo::ui::presets
