/*
 * Cuts a URL in steps: scheme, then path, then port, each cut narrowing what is left. Only the
 * port's text is checked, so the scheme and host may come out empty.
 */
#include "Url.h"

namespace pemo::net
{
namespace
{
bool isPortNumber (std::string_view text)
{
    if (text.empty())
        return false;

    long value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits cannot overflow value: "99999" fails at
        // its fifth.
        if (value > 65535)
            return false;
    }
    return value >= 1;
}
} // namespace

std::optional<ParsedUrl> parseUrl (std::string_view url)
{
    ParsedUrl parsed;

    std::string_view::size_type authorityStart = 0;
    if (const auto separator = url.find ("://"); separator != std::string_view::npos)
    {
        parsed.scheme = std::string (url.substr (0, separator));
        authorityStart = separator + 3;
    }

    auto authority = url.substr (authorityStart);
    // The path goes first, so that a colon in it is not taken for a port: "h/a:b" gives host "h"
    // and port "443".
    if (const auto slash = authority.find ('/'); slash != std::string_view::npos)
    {
        parsed.path = std::string (authority.substr (slash));
        authority = authority.substr (0, slash);
    }

    if (const auto colon = authority.find (':'); colon != std::string_view::npos)
    {
        parsed.host = std::string (authority.substr (0, colon));
        parsed.port = std::string (authority.substr (colon + 1));
        if (! isPortNumber (parsed.port))
            return std::nullopt;
    }
    else
    {
        parsed.host = std::string (authority);
        parsed.port = parsed.scheme == "http" ? "80" : "443";
    }

    return parsed;
}
} // namespace pemo::net
