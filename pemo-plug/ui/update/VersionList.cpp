#include "VersionList.h"

#include "HttpResponse.h"
#include "ReplyReader.h"
#include "Url.h"

#include <picojson.h>

#include <algorithm>
#include <limits>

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
// A reply may list any number of releases; the notice has use for the newest few.
constexpr std::size_t maxReleases = 1000;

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

std::string_view member (const picojson::object& object, const char* name)
{
    const auto found = object.find (name);
    return found != object.end() && found->second.is<std::string>() ? std::string_view (found->second.get<std::string>())
                                                                     : std::string_view();
}

std::string_view versionOf (const picojson::value& manifest)
{
    return manifest.is<picojson::object>() ? member (manifest.get<picojson::object>(), "version") : std::string_view();
}

std::string boundedTitle (std::string text) { return boundedText (std::move (text), maxTitleBytes); }
std::string boundedBody (std::string text) { return boundedText (std::move (text), maxBodyBytes); }

// Each field of a release, the JSON member it is read from and what is kept of its text.
struct ManifestField
{
    const char* name;
    std::string Release::* field;
    std::string (*keep) (std::string text);
};

constexpr ManifestField manifestFields[] = {
    { "version", &Release::version, validOrNothing },
    { "descriptionTitle", &Release::descriptionTitle, boundedTitle },
    { "descriptionBody", &Release::descriptionBody, boundedBody },
    { "descriptionVideoLink", &Release::descriptionVideoLink, httpsAddress },
    { "macDownloadUrl", &Release::macDownloadUrl, httpsAddress },
    { "windowsDownloadUrl", &Release::windowsDownloadUrl, httpsAddress },
    { "linuxTarballDownloadUrl", &Release::linuxTarballDownloadUrl, httpsAddress },
};

bool isManifestMember (std::string_view name)
{
    return std::any_of (std::begin (manifestFields), std::end (manifestFields), [name] (const auto& f) { return name == f.name; });
}

// The maxReleases releases of the largest keys, in the order offered where keys are equal.
// Holds no more than twice that many at any time, however many are offered.
class NewestReleases
{
public:
    void offer (std::int64_t key, Release release)
    {
        kept.push_back ({ key, offered++, std::move (release) });
        if (kept.size() >= 2 * maxReleases)
            keepNewest();
    }

    std::vector<Release> take()
    {
        keepNewest();
        std::vector<Release> releases;
        releases.reserve (kept.size());
        for (auto& entry : kept)
            releases.push_back (std::move (entry.release));
        return releases;
    }

private:
    struct Entry
    {
        std::int64_t key;
        std::size_t order;
        Release release;
    };

    void keepNewest()
    {
        std::sort (kept.begin(), kept.end(), [] (const Entry& a, const Entry& b)
        {
            return a.key != b.key ? a.key > b.key : a.order < b.order;
        });
        if (kept.size() > maxReleases)
            kept.erase (kept.begin() + static_cast<std::ptrdiff_t> (maxReleases), kept.end());
    }

    std::size_t offered = 0;
    std::vector<Entry> kept;
};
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
    for (const auto& [name, field, keep] : manifestFields)
        release.*field = keep (std::string (member (object, name)));
    return release;
}

std::optional<std::vector<Release>> parseVersionList (std::string_view currentVersion, std::string_view body)
{
    const auto current = versionKey (currentVersion);
    if (current < 0)
        return std::nullopt;

    // The version is looked at first: most elements of a hostile reply may be no newer release.
    NewestReleases newest;
    const auto keepIfNewer = [&] (const picojson::value& manifest)
    {
        if (const auto key = versionKey (versionOf (manifest)); key > current)
            newest.offer (key, parseVersionManifest (manifest));
    };

    if (! readReleaseReply (body, isManifestMember, keepIfNewer))
        return std::nullopt;

    return newest.take();
}
} // namespace pemo::ui::update
