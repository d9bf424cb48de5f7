#include "VersionList.h"

#include "HttpResponse.h"
#include "Url.h"

#include <picojson.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace pemo::ui::update
{
namespace
{
// Upper bounds for what is kept of a server's texts. Notes are cut to fit; an address that does
// not fit is not a usable one and is dropped. A version is kept whole: versionKey decides.
constexpr std::size_t maxTitleBytes = 256;
constexpr std::size_t maxBodyBytes = 16 * 1024;
constexpr std::size_t maxAddressBytes = 2048;

constexpr std::int64_t buildPlace = 1'000'000;
constexpr int maxNesting = 100;

// picojson limits the nesting of arrays but not of objects, and parses recursively: a reply of
// deeply nested objects would overflow the worker's stack. Counts both, up to the end of the
// first value.
bool nestingWithinLimit (std::string_view json)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        const char c = json[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return false;
        }
        else if ((c == ']' || c == '}') && --depth <= 0)
        {
            return true;
        }
    }
    return true;
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

bool allDigits (std::string_view text)
{
    return ! text.empty() && std::all_of (text.begin(), text.end(), isDigit);
}

// The value of a digit string, or -1 when it is above limit (checked before it can overflow).
std::int64_t readAtMost (std::string_view digits, std::int64_t limit)
{
    std::int64_t value = 0;
    for (const char c : digits)
    {
        const int digit = c - '0';
        if (value > (limit - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

bool isValidUtf8 (std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
    const auto size = text.size();

    for (std::size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i];
        std::size_t length;
        std::uint32_t codePoint;

        if (lead < 0x80)      { ++i; continue; }
        else if ((lead & 0xe0) == 0xc0) { length = 2; codePoint = lead & 0x1fu; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; codePoint = lead & 0x0fu; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; codePoint = lead & 0x07u; }
        else return false;

        if (size - i < length)
            return false;

        for (std::size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += length;
    }
    return true;
}

// Valid UTF-8 cut to at most maxBytes, never inside a character.
std::string boundedText (std::string text, std::size_t maxBytes)
{
    if (! isValidUtf8 (text))
        return {};

    if (text.size() > maxBytes)
    {
        auto end = maxBytes;
        while (end > 0 && (static_cast<unsigned char> (text[end]) & 0xc0) == 0x80)
            --end;
        text.resize (end);
    }
    return text;
}

std::string validOrNothing (std::string text)
{
    return isValidUtf8 (text) ? text : std::string();
}

// The characters of a URL, less "$" and "'": nothing a shell or a quoted argument would read
// as more than text, should an address ever reach one.
bool isUrlCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit (c)
        || std::string_view ("-._~:/?#[]@!&()*+,;=%").find (c) != std::string_view::npos;
}

// Only https:// addresses that name a host and hold URL characters alone are kept: they are
// offered to the user to open.
std::string httpsAddress (std::string text)
{
    if (text.size() > maxAddressBytes || ! std::all_of (text.begin(), text.end(), isUrlCharacter))
        return {};

    const auto url = net::parseUrl (text);
    return url && net::equalsIgnoreCase (url->scheme, "https") && ! url->host.empty() ? text : std::string();
}

std::string member (const picojson::object& object, const char* name)
{
    const auto found = object.find (name);
    return found != object.end() && found->second.is<std::string>() ? found->second.get<std::string>() : std::string();
}
} // namespace

std::int64_t versionKey (std::string_view version)
{
    const auto firstDot = version.find ('.');
    if (firstDot == std::string_view::npos)
        return -1;
    const auto secondDot = version.find ('.', firstDot + 1);
    if (secondDot == std::string_view::npos || version.find ('.', secondDot + 1) != std::string_view::npos)
        return -1;

    const auto year = version.substr (0, firstDot);
    const auto month = version.substr (firstDot + 1, secondDot - firstDot - 1);
    const auto build = version.substr (secondDot + 1);

    if (year.size() != 4 || ! allDigits (year) || month.size() != 2 || ! allDigits (month) || ! allDigits (build))
        return -1;

    // Month and build take any digits: a build of a million or more adds into the month's
    // place. Only a key beyond 64 bits makes the version unreadable.
    const auto yearAndMonth = readAtMost (year, 9999) * 100 + readAtMost (month, 99);
    const auto buildValue = readAtMost (build, std::numeric_limits<std::int64_t>::max() - yearAndMonth * buildPlace);
    if (buildValue < 0)
        return -1;

    return yearAndMonth * buildPlace + buildValue;
}

Release parseVersionManifest (const picojson::value& value)
{
    if (! value.is<picojson::object>())
        return {};

    const auto& object = value.get<picojson::object>();
    Release release;
    release.version = validOrNothing (member (object, "version"));
    release.descriptionTitle = boundedText (member (object, "descriptionTitle"), maxTitleBytes);
    release.descriptionBody = boundedText (member (object, "descriptionBody"), maxBodyBytes);
    release.descriptionVideoLink = httpsAddress (member (object, "descriptionVideoLink"));
    release.macDownloadUrl = httpsAddress (member (object, "macDownloadUrl"));
    release.windowsDownloadUrl = httpsAddress (member (object, "windowsDownloadUrl"));
    release.linuxTarballDownloadUrl = httpsAddress (member (object, "linuxTarballDownloadUrl"));
    return release;
}

std::optional<std::vector<Release>> parseVersionList (std::string_view currentVersion, std::string_view body)
{
    const auto current = versionKey (currentVersion);
    if (current < 0)
        return std::nullopt;

    // Anything after the first complete value is ignored.
    if (! nestingWithinLimit (body))
        return std::nullopt;

    picojson::value root;
    std::string error;
    try
    {
        picojson::parse (root, body.begin(), body.end(), &error);
    }
    catch (const std::exception&)
    {
        // picojson throws for a number beyond the range of a double.
        return std::nullopt;
    }
    if (! error.empty() || ! root.is<picojson::object>())
        return std::nullopt;

    const auto& object = root.get<picojson::object>();
    const auto success = object.find ("success");
    if (success == object.end() || ! success->second.is<bool>() || ! success->second.get<bool>())
        return std::nullopt;

    const auto data = object.find ("data");
    if (data == object.end())
        return std::nullopt;

    std::vector<std::pair<std::int64_t, Release>> newer;
    const auto keepIfNewer = [&] (const picojson::value& manifest)
    {
        auto release = parseVersionManifest (manifest);
        if (const auto key = versionKey (release.version); key > current)
            newer.emplace_back (key, std::move (release));
    };

    if (data->second.is<picojson::array>())
    {
        for (const auto& element : data->second.get<picojson::array>())
            keepIfNewer (element);
    }
    else if (data->second.is<picojson::object>())
    {
        keepIfNewer (data->second);
    }
    else
    {
        return std::nullopt;
    }

    std::stable_sort (newer.begin(), newer.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<Release> releases;
    releases.reserve (newer.size());
    for (auto& entry : newer)
        releases.push_back (std::move (entry.second));
    return releases;
}
} // namespace pemo::ui::update
