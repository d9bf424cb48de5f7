#pragma once

#include <string>
#include <string_view>

namespace pemo::net
{
// An absolute URL as the HTTPS client uses it. There is no plain-HTTP path: the scheme only
// chooses the default port.
struct ParsedUrl
{
    std::string scheme;
    std::string host;
    std::string port;
    std::string path { "/" };
};

// Splits "scheme://host[:port][/path...]". User information and bracketed IPv6 literals are
// not recognised; a URL without "://" is all authority and path.
ParsedUrl parseUrl (std::string_view url);
} // namespace pemo::net
