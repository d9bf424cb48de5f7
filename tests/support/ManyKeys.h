#pragma once

#include "WorkTime.h"

#include <string>

namespace pemo::test
{
// "{" + count members with distinct names of three letters or digits, each a number, + "}":
// 131,000 of them fit in one MiB. With a prefix, it goes first inside the braces.
inline std::string manyKeysObject (int count, const std::string& prefix = {})
{
    static constexpr char characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text = "{" + prefix;
    text.reserve (static_cast<size_t> (count) * 8 + prefix.size() + 2);
    for (int i = 0; i < count; ++i)
    {
        if (i > 0 || ! prefix.empty())
            text += ',';
        text += '"';
        text += characters[i / (62 * 62) % 62];
        text += characters[i / 62 % 62];
        text += characters[i % 62];
        text += "\":1";
    }
    return text + "}";
}

} // namespace pemo::test
