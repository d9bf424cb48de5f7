#include "SystemOpen.h"

#include "SystemLauncher.h"

#include <algorithm>
#include <string_view>

namespace pemo::ui
{
namespace
{
bool startsWithIgnoringCase (const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size()
        && std::equal (prefix.begin(), prefix.end(), text.begin(),
                       [] (char lower, char c) { return (c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) == lower; });
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// ASCII only, whatever the locale.
bool isLetterOrDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isPort (std::string_view text)
{
    return ! text.empty() && text.size() <= 5 && std::all_of (text.begin(), text.end(), isDigit);
}

// "host" or "host:port" of a web address: a name (letters, digits, "-", ".", "_", or UTF-8 of
// an international name) or a bracketed IPv6 literal, and a decimal port. User information
// ("name@") is refused: in a link it only serves to make one host look like another.
bool isHostAndPort (std::string_view authority)
{
    if (! authority.empty() && authority.front() == '[')
    {
        const auto close = authority.find (']');
        if (close == std::string_view::npos || close == 1)
            return false;
        const auto literal = authority.substr (1, close - 1);
        const auto after = authority.substr (close + 1);
        return std::all_of (literal.begin(), literal.end(),
                            [] (char c) { return isHexDigit (c) || c == ':' || c == '.'; })
            && (after.empty() || (after.front() == ':' && isPort (after.substr (1))));
    }

    auto host = authority;
    if (const auto colon = authority.find (':'); colon != std::string_view::npos)
    {
        host = authority.substr (0, colon);
        if (! isPort (authority.substr (colon + 1)))
            return false;
    }

    const auto isNameLetter = [] (char c) { return isLetterOrDigit (c) || (unsigned char) c >= 0x80; };
    const auto isNameCharacter = [&] (char c) { return isNameLetter (c) || c == '-' || c == '.' || c == '_'; };
    return std::all_of (host.begin(), host.end(), isNameCharacter) && std::any_of (host.begin(), host.end(), isNameLetter);
}
} // namespace

bool openWithSystem (const std::string& absolutePath)
{
    // A relative path would depend on the host's working folder, and one that begins with a
    // dash would read as an option; a NUL would cut it short.
    if (! launcher::isAbsoluteSystemPath (absolutePath) || absolutePath.find ('\0') != std::string::npos)
        return false;
    return launcher::openPathWithDesktop (absolutePath);
}

bool isWebAddress (const std::string& address)
{
    static const std::string scheme = "https://";
    if (! startsWithIgnoringCase (address, scheme))
        return false;
    // A space or a control character is no part of an address; xdg-open would take the text as
    // it is, and a browser might read it otherwise.
    if (! std::none_of (address.begin(), address.end(),
                        [] (char c) { return (unsigned char) c <= 0x20 || (unsigned char) c == 0x7f; }))
        return false;

    // Browsers end the authority at a backslash too.
    const auto rest = std::string_view (address).substr (scheme.size());
    return isHostAndPort (rest.substr (0, rest.find_first_of ("/?#\\")));
}

bool openLink (const std::string& address)
{
    return isWebAddress (address) && launcher::openLinkWithDesktop (address);
}
} // namespace pemo::ui
