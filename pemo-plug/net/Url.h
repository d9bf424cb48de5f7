#pragma once

#include <optional>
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
// not recognised; a URL without "://" is all authority and path. No value when the URL names a
// port that is not a decimal number from 1 to 65535 (an empty one included): the resolver would
// read such a text modulo 65536, as port 0 or as a service name.
std::optional<ParsedUrl> parseUrl (std::string_view url);
} // namespace pemo::net
