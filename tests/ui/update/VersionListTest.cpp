/*
 * Pins down how release lists from an update reply are read, ordered and filtered, from a single
 * version string up to the whole body. versionKey turns a version into a number that can be
 * compared; parseVersionList drops releases whose key is not above the installed version's and
 * sorts the rest newest first. parseVersionManifest reads one release object and blanks the
 * members it refuses instead of failing as a whole. Most tests are tables of input and expected
 * result, and the small helpers build deeply nested replies or reduce releases to the strings
 * being compared. The tests share no state, so they can run in any order.
 */
#include "VersionList.h"

#include <picojson.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace pemo::ui::update
{
namespace
{
// The key is year * 100000000 + month * 1000000 + build, so 2026.10.120 gives 202600000000 +
// 10000000 + 120 = 202610000120. The year needs four digits and the month two, while the build may
// have any number of digits, leading zeros included.
TEST (VersionKey, Table)
{
    struct Case
    {
        const char* text;
        // -1 stands for text that is not a version. It lies below the key of every readable
        // version, the lowest of which is 0.
        std::int64_t key;
    };
    // The INT64_MAX rows sit exactly on the limit: 9999.99 contributes 999999000000, which leaves
    // 9223371036855775807 for the build, and one more must give -1 rather than wrap around. Signs,
    // spaces, letters and a fourth part are refused too, so a lenient number parser would not
    // pass.
    const Case cases[] = {
        { "2026.10.120", 202610000120 },
        { "2026.10.0120", 202610000120 },
        { "2026.10.121", 202610000121 },
        { "2027.01.1", 202701000001 },
        { "2026.12.999999", 202612999999 },
        { "2026.01.0", 202601000000 },
        { "2026.10.00000000000000000000000007", 202610000007 },
        // Month and build are not range-checked: a build of a million or more adds into the month.
        { "2026.00.1", 202600000001 },
        { "2026.13.1", 202613000001 },
        { "2026.99.1", 202699000001 },
        { "2026.12.1000000", 202613000000 },
        // The key must fit a signed 64-bit integer.
        { "0000.00.9223372036854775807", INT64_MAX },
        { "9999.99.9223371036855775807", INT64_MAX },
        { "0000.00.9223372036854775808", -1 },
        { "9999.99.9223371036855775808", -1 },
        { "2026.10.99999999999999999999999999", -1 },
        { "2026.1.5", -1 },
        { "26.10.1", -1 },
        { "2026.10", -1 },
        { "2026.10.", -1 },
        { "2026.10.1.2", -1 },
        { "2026.10.1b", -1 },
        { "2026.10.+1", -1 },
        { "2026.10.-1", -1 },
        { "2026.1a.1", -1 },
        { " 2026.10.1", -1 },
        { "", -1 },
        { "...", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (versionKey (c.text), c.key) << c.text;

    // A later year wins over the largest build that still stays within its own month.
    EXPECT_GT (versionKey ("2027.01.1"), versionKey ("2026.12.999999"));
    // A build of 1000000 carries into the month: 202612000000 + 1000000 equals the key of
    // 2026.13.0, so the two versions compare as equal although their text differs.
    EXPECT_EQ (versionKey ("2026.12.1000000"), versionKey ("2026.13.0"));
}

// Bytes of virtual memory the process holds now.
std::vector<std::string> versionsOf (const std::vector<Release>& releases)
{
    // Keeps the order of the releases, so comparing the result checks the sorting as well as the
    // selection.
    std::vector<std::string> versions;
    for (const auto& release : releases)
        versions.push_back (release.version);
    return versions;
}

// The reply object around `depth` arrays, or around `depth` objects.
std::string nested (int depth)
{
    const auto n = static_cast<std::size_t> (depth);
    // The enclosing object is a level of its own, so a depth of 99 makes 100 levels in all.
    return "{\"success\": true, \"data\": " + std::string (n, '[') + std::string (n, ']') + "}";
}

std::string nestedObjects (int depth)
{
    // This innermost object is already the first level, which is why the loop starts at 1 and adds
    // depth - 1 wrappers. With a depth of 2 or more the version no longer sits directly in the
    // data object, so it must not be picked up as a release.
    std::string inner = "{\"version\": \"2027.01.1\"}";
    for (int i = 1; i < depth; ++i)
        inner = "{\"a\": " + inner + "}";
    return "{\"success\": true, \"data\": " + inner + "}";
}

// Separates a reply that cannot be used, which gives no value, from a good reply with nothing
// newer, which gives an empty list. Callers can tell the two apart only by has_value.
TEST (ParseVersionList, Table)
{
    using Versions = std::vector<std::string>;
    struct Case
    {
        const char* name;
        std::string body;
        std::optional<Versions> versions; // no value: not a readable release list
    };
    // The installed version is 2026.10.120 in every row, so a release with that same version is
    // dropped as not newer. Order follows the key and not the text: 2026.10.1000000 has the key
    // 202611000000, just below 202611000001 for 2026.11 with build 1, and so comes after it. A
    // repeated data member makes the reply unusable, while a repeated success or release member
    // takes its last value.
    const Case cases[] = {
        { "newer releases, newest first",
          R"({"success": true, "data": [{"version": "2026.11.1"}, {"version": "2027.01.3"}, {"version": "2026.10.120"}, {"version": "bad"}]})",
          Versions { "2027.01.3", "2026.11.1" } },
        { "older and malformed versions are dropped",
          R"({"success": true, "data": [{"version": "2026.09.999"}, {"version": "2026.9.500"}, {"version": "2026.11.1"}, {"version": "2027.01.0"}, 7, null]})",
          Versions { "2027.01.0", "2026.11.1" } },
        { "data as one object", R"({"success": true, "data": {"version": "2026.11.1"}})", Versions { "2026.11.1" } },
        { "versions the key reads, whatever their length or range",
          R"({"success": true, "data": [{"version": "2026.11.)" + std::string (40, '0') + R"(1"}, {"version": "2026.13.1"}, {"version": "2026.10.1000000"}]})",
          Versions { "2026.13.1", "2026.11." + std::string (40, '0') + "1", "2026.10.1000000" } },
        { "empty array", R"({"success": true, "data": []})", Versions {} },
        { "only older releases", R"({"success": true, "data": [{"version": "2026.01.1"}]})", Versions {} },
        { "text after the value is ignored", R"({"success": true, "data": []} trailing)", Versions {} },
        { "success false", R"({"success": false, "data": [{"version": "2027.01.0"}]})", std::nullopt },
        { "success as text", R"({"success": "true", "data": [{"version": "2027.01.0"}]})", std::nullopt },
        { "success as 1", R"({"success": 1, "data": [{"version": "2027.01.0"}]})", std::nullopt },
        { "success missing", R"({"data": [{"version": "2027.01.0"}]})", std::nullopt },
        { "no data", R"({"success": true})", std::nullopt },
        { "data as text", R"({"success": true, "data": "2027.01.0"})", std::nullopt },
        { "top level is an array", R"([{"success": true, "data": []}])", std::nullopt },
        { "not JSON", "<html>Service unavailable</html>", std::nullopt },
        { "number beyond a double in a member that is not read", R"({"success": true, "data": [], "n": 2E4444})", Versions {} },
        { "data given twice", R"({"success": true, "data": [], "data": [{"version": "2027.01.0"}]})", std::nullopt },
        { "success given twice counts with its last value",
          R"({"success": false, "data": [{"version": "2027.01.0"}], "success": true})", Versions { "2027.01.0" } },
        { "success after data", R"({"data": [{"version": "2027.01.0"}], "success": false})", std::nullopt },
        { "a member given twice counts with its last value",
          R"({"success": true, "data": [{"version": "2027.01.0", "version": 5}, {"version": "1", "version": "2027.02.0"}]})",
          Versions { "2027.02.0" } },
        { "releases inside other members are not read",
          R"({"success": true, "other": {"data": [{"version": "2027.01.0"}]}, "data": [[{"version": "2027.03.0"}], {"x": {"version": "2027.04.0"}}]})",
          Versions {} },
        { "empty body", "", std::nullopt },
        { "nesting of 100 levels", nested (99), Versions {} },
        { "nesting over 100 levels", nested (100), std::nullopt },
        { "objects nested 100 levels", nestedObjects (99), Versions {} },
        { "objects nested over 100 levels", nestedObjects (100), std::nullopt },
        { "objects nested far too deep for the stack", "{\"success\": true, \"data\": " + std::string (1000000, '{'), std::nullopt },
        { "brackets inside strings do not count",
          R"({"success": true, "data": {"version": "2027.01.1", "descriptionBody": ")" + std::string (500, '[') + R"(\" {"}})",
          Versions { "2027.01.1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // success may come after data or be given again later, so the verdict on the releases has
        // to wait until the whole object has been read.
        const auto releases = parseVersionList ("2026.10.120", c.body);
        // ASSERT ends the test on a mismatch. Going on would dereference an empty optional below
        // when releases were returned but none were expected.
        ASSERT_EQ (releases.has_value(), c.versions.has_value());
        if (releases)
        {
            EXPECT_EQ (versionsOf (*releases), *c.versions);
        }
    }

    // An installed version without a key leaves nothing to compare with, so even a well-formed
    // reply gives no value.
    EXPECT_FALSE (parseVersionList ("2026.10", R"({"success": true, "data": []})").has_value());
}

// 2026.11.1, 2026.11.01 and 2026.11.001 share the key 202611000001. Such ties must stay in the
// order of the reply, which calls for a stable sort; the titles show which entry is which.
TEST (ParseVersionList, EqualVersionsKeepTheirOrder)
{
    const auto releases = parseVersionList ("2026.10.120", R"({"success": true, "data": [
        {"version": "2026.11.1", "descriptionTitle": "first"},
        {"version": "2027.01.1", "descriptionTitle": "newest"},
        {"version": "2026.11.01", "descriptionTitle": "second"},
        {"version": "2026.11.001", "descriptionTitle": "third"}]})");

    ASSERT_TRUE (releases);
    std::vector<std::string> titles;
    for (const auto& release : *releases)
        titles.push_back (release.descriptionTitle);
    EXPECT_EQ (titles, (std::vector<std::string> { "newest", "first", "second", "third" }));
}

TEST (ParseVersionList, KeepsTheNewestThousandReleases)
{
    // 2,500 newer releases in a scrambled order: builds 1..2500 of 2027.01.
    std::string body = R"({"success": true, "data": [)";
    // 7919 and 2500 have no common factor, so i * 7919 % 2500 takes each value from 0 to 2499
    // once: the builds start 1, 420, 839 and none repeats. The largest product, 2499 * 7919, is
    // below 20 million and fits an int.
    for (int i = 0; i < 2500; ++i)
        body += std::string (i == 0 ? "" : ",") + R"({"version": "2027.01.)" + std::to_string (1 + (i * 7919) % 2500) + "\"}";
    body += "]}";

    const auto releases = parseVersionList ("2026.10.120", body);
    ASSERT_TRUE (releases);
    // The cut to 1000 must keep the highest keys, not the first entries received. Builds 2500 down
    // to 1501 remain.
    ASSERT_EQ (releases->size(), 1000u);
    for (std::size_t i = 0; i < releases->size(); ++i)
        ASSERT_EQ ((*releases)[i].version, "2027.01." + std::to_string (2500 - i));
}

Release manifest (const std::string& json)
{
    // parse returns its error text, so an empty string means success. EXPECT is used because the
    // ASSERT macros return without a value and cannot stand in a function that returns a Release.
    picojson::value value;
    EXPECT_EQ (picojson::parse (value, json), "");
    return parseVersionManifest (value);
}

TEST (ParseVersionManifest, ReadsStringMembersOnly)
{
    // In the raw string \n is a JSON escape, which the JSON parser turns into a real line break.
    // The null and the number must read as empty text, and the scheme is matched without regard to
    // case while the address keeps its spelling.
    const auto release = manifest (R"({"version": "2026.11.1", "descriptionTitle": "Title", "descriptionBody": "Line 1\nLine 2",
        "descriptionVideoLink": null, "macDownloadUrl": "https://dl.example.test/mac.dmg",
        "windowsDownloadUrl": 5, "linuxTarballDownloadUrl": "HTTPS://dl.example.test/linux.tar.gz", "other": "ignored"})");

    EXPECT_EQ (release.version, "2026.11.1");
    EXPECT_EQ (release.descriptionTitle, "Title");
    EXPECT_EQ (release.descriptionBody, "Line 1\nLine 2");
    EXPECT_EQ (release.descriptionVideoLink, "");
    EXPECT_EQ (release.macDownloadUrl, "https://dl.example.test/mac.dmg");
    EXPECT_EQ (release.windowsDownloadUrl, "");
    EXPECT_EQ (release.linuxTarballDownloadUrl, "HTTPS://dl.example.test/linux.tar.gz");

    // A value that is not an object gives a release with empty members, not an error.
    const auto empty = manifest ("[1, 2]");
    EXPECT_EQ (empty.version, "");
    EXPECT_EQ (empty.descriptionTitle, "");
}

// An address that fails the check becomes an empty string, so code that uses a release can take an
// empty member to mean there is nothing to open or download.
TEST (ParseVersionManifest, KeepsOnlyHttpsAddressesWithAHost)
{
    struct Case
    {
        const char* address;
        bool kept;
    };
    const Case cases[] = {
        { "https://example.test/video", true },
        { "https://example.test", true },
        { "https://example.test:8443/x?y=1", true },
        { "http://example.test/video", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///path", false },
        { "https://:443/path", false },
        { "https://example.test:99999/x", false },
        { "example.test/video", false },
        { "", false },
        // URL characters alone: the address may reach a launcher, so nothing a shell or a
        // quoted argument would read.
        { "https://example.test/a-b_c.d~e/f?g=h&i=j;k,l+m*n!(o)@p:q=r#s[t]%20", true },
        { "https://example.test/a b", false },
        { "https://example.test/a\tb", false },
        { "https://example.test/\n", false },
        { "https://example.test/\x7f", false },
        { "https://example.test/\"x\"", false },
        { "https://example.test/'x'", false },
        { "https://example.test/`id`", false },
        { "https://example.test/$(id)", false },
        { "https://example.test/a\\b", false },
        { "https://example.test/<x>{y}|^", false },
        { "https://ex\xc3\xa4mple.test/", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        // The object is built directly instead of from JSON text, so quotes, backslashes and
        // control characters reach the check unchanged and need no JSON escaping.
        picojson::object object;
        // All four address members get the same text, so a member that skipped the check would
        // show up.
        for (const char* name : { "descriptionVideoLink", "macDownloadUrl", "windowsDownloadUrl", "linuxTarballDownloadUrl" })
            object[name] = picojson::value (c.address);

        const auto release = parseVersionManifest (picojson::value (object));
        const std::string expected = c.kept ? c.address : "";
        EXPECT_EQ (release.descriptionVideoLink, expected);
        EXPECT_EQ (release.macDownloadUrl, expected);
        EXPECT_EQ (release.windowsDownloadUrl, expected);
        EXPECT_EQ (release.linuxTarballDownloadUrl, expected);
    }

    // Every character here is allowed, so the length of 3021 alone is what gets the address
    // refused. A long address is dropped whole, since a shortened one would point somewhere else.
    const auto tooLong = "https://example.test/" + std::string (3000, 'a');
    EXPECT_EQ (manifest (R"({"macDownloadUrl": ")" + tooLong + "\"}").macDownloadUrl, "");
}

TEST (ParseVersionManifest, BoundsAndChecksText)
{
    // 20000 two-byte characters: cut to the body limit without splitting one.
    std::string longBody;
    for (int i = 0; i < 20000; ++i)
        longBody += "\xc3\xa4";
    // Text over its limit is shortened, unlike an address. The limits count bytes: the 40000 bytes
    // of the body are cut to 16384, which hold 8192 of its characters, and the title to 256.
    const auto cut = manifest (R"({"descriptionBody": ")" + longBody + R"(", "descriptionTitle": ")" + std::string (1000, 't') + "\"}");
    EXPECT_EQ (cut.descriptionBody.size(), 16u * 1024u);
    EXPECT_EQ (cut.descriptionBody, longBody.substr (0, 16u * 1024u));
    EXPECT_EQ (cut.descriptionTitle, std::string (256, 't'));

    // Invalid UTF-8 (a lone continuation byte, an overlong form, a surrogate) is refused.
    for (const char* invalid : { "caf\x80", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "abc\xe2\x82" })
    {
        // One bad sequence empties the whole title, so the valid start of "caf\x80" is not kept
        // either. The last two inputs are a code point above U+10FFFF and a three-byte character
        // that lacks its final byte.
        const auto release = manifest (std::string (R"({"descriptionTitle": ")") + invalid + "\"}");
        EXPECT_EQ (release.descriptionTitle, "");
    }

    // A surrogate pair written as JSON escapes is valid and becomes one four-byte character. The
    // expected literal is split before the e because a hex escape would otherwise take that letter
    // as another digit.
    EXPECT_EQ (manifest (R"({"descriptionTitle": "Gr\u00fc\u00dfe \ud83c\udfb5"})").descriptionTitle, "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xb5");
    // A version is kept whole: whether it is one is for versionKey to say.
    const auto longVersion = "2026.10." + std::string (40, '1');
    // All 48 characters come back, although a build of 40 digits is too large for a key.
    EXPECT_EQ (manifest (R"({"version": ")" + longVersion + "\"}").version, longVersion);
}
// The notice offers the download for the platform the plug-in was built for.
TEST (Release, OffersTheDownloadOfThePlatformItWasBuiltFor)
{
    // The three addresses differ, so the comparison shows which member was chosen.
    Release release;
    release.macDownloadUrl = "https://dl.example.test/mac.dmg";
    release.windowsDownloadUrl = "https://dl.example.test/windows.zip";
    release.linuxTarballDownloadUrl = "https://dl.example.test/linux.tar.gz";
#if defined(_WIN32)
    EXPECT_EQ (release.downloadUrlFor (Release::thisPlatform), release.windowsDownloadUrl);
#else
    EXPECT_EQ (release.downloadUrlFor (Release::thisPlatform), release.linuxTarballDownloadUrl);
#endif
}
} // namespace
} // namespace pemo::ui::update
