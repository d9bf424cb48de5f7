#include "Url.h"

namespace pemo::net
{
ParsedUrl parseUrl (std::string_view url)
{
    ParsedUrl parsed;

    std::string_view::size_type authorityStart = 0;
    if (const auto separator = url.find ("://"); separator != std::string_view::npos)
    {
        parsed.scheme = std::string (url.substr (0, separator));
        authorityStart = separator + 3;
    }

    auto authority = url.substr (authorityStart);
    if (const auto slash = authority.find ('/'); slash != std::string_view::npos)
    {
        parsed.path = std::string (authority.substr (slash));
        authority = authority.substr (0, slash);
    }

    if (const auto colon = authority.find (':'); colon != std::string_view::npos)
    {
        parsed.host = std::string (authority.substr (0, colon));
        parsed.port = std::string (authority.substr (colon + 1));
    }
    else
    {
        parsed.host = std::string (authority);
        parsed.port = parsed.scheme == "http" ? "80" : "443";
    }

    return parsed;
}
} // namespace pemo::net
