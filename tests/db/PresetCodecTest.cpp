/*
 * Holds the preset codec to its text format: JSON with fixed member order and escapes, whose
 * "data" member carries the plug-in state as base64. samplePreset and sampleText describe the same
 * preset as a struct and as bytes, and many reader cases are made by editing sampleText, so the
 * two have to change together. The tests go from the writer to base64, then to the layouts and
 * versions the reader accepts, the messages it refuses with, and the rules for tags. The last ones
 * cover the metadata path, which leaves the state undecoded and can name a preset after its file.
 */
#include "PresetCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace pemo::db;

namespace
{
// Passes on pointer and length, so a zero byte inside the text counts like the others. A temporary
// string given here lives until the end of the full expression, which is long enough for a decode
// call wrapped around it.
ByteView view (const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*> (text.data()), text.size() };
}

// Quotes, a slash and a line break are there to exercise the escapes. The four data bytes fill one
// base64 group and leave one byte over: fb ff 00 gives "+/8A" and 41 gives "QQ==", so both special
// characters and the padding occur.
PresetFile samplePreset()
{
    PresetFile preset;
    preset.product = "pemo-skiv";
    preset.pluginVersion = "2026.10.120";
    preset.name = "Deep \"Bass\"/1";
    preset.author = "Ana";
    preset.description = "two\nlines";
    preset.tags = { "Bass", "Dark" };
    preset.data = { 0xfb, 0xff, 0x00, 0x41 };
    return preset;
}

// Compared byte for byte with the writer's output, down to the final line break. Other tests
// search it for exact fragments: if a fragment no longer occurs, replaced returns the text
// unchanged and the case runs on a valid preset instead of a broken one.
const std::string sampleText =
    "{\n"
    "  \"format\": \"pemo-preset\",\n"
    "  \"formatVersion\": 1,\n"
    "  \"product\": \"pemo-skiv\",\n"
    "  \"pluginVersion\": \"2026.10.120\",\n"
    "  \"name\": \"Deep \\\"Bass\\\"\\/1\",\n"
    "  \"author\": \"Ana\",\n"
    "  \"description\": \"two\\nlines\",\n"
    "  \"tags\": [\"Bass\", \"Dark\"],\n"
    "  \"data\": \"+\\/8AQQ==\"\n"
    "}\n";

// Replaces each occurrence in one pass. `from` must not be empty, since an empty string is found
// at every position and the loop would not end.
std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the new "\n" again and never finish.
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

// Uses EXPECT, so one run reports all the fields that differ. A field added to PresetFile needs a
// line here, or a difference in it passes unseen.
void expectSameFile (const PresetFile& a, const PresetFile& b)
{
    EXPECT_EQ (a.product, b.product);
    EXPECT_EQ (a.pluginVersion, b.pluginVersion);
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.author, b.author);
    EXPECT_EQ (a.description, b.description);
    EXPECT_EQ (a.tags, b.tags);
    EXPECT_EQ (a.data, b.data);
}
} // namespace

TEST (PresetWriter, WritesTheExactBytes)
{
    // Whole text against whole text, so a change in member order, indentation or escaping fails
    // here even when the reader would still accept the result.
    EXPECT_EQ (PmPresetCodec::encode (samplePreset()), sampleText);
}

// A preset with nothing set still writes its members, as empty strings and an empty list, rather
// than leaving them out.
TEST (PresetWriter, TagListsAndEmptyFields)
{
    PresetFile preset;
    auto text = PmPresetCodec::encode (preset);
    // The line breaks in the searched text pin a whole line with its indentation and comma. The
    // last of the three also pins "data" as the final member, with no comma after it.
    EXPECT_NE (text.find ("\n  \"tags\": [],\n"), std::string::npos);
    EXPECT_NE (text.find ("\n  \"product\": \"\",\n"), std::string::npos);
    EXPECT_NE (text.find ("\n  \"data\": \"\"\n}\n"), std::string::npos);

    preset.tags = { "One" };
    EXPECT_NE (PmPresetCodec::encode (preset).find ("\"tags\": [\"One\"],"), std::string::npos);

    // Written as given: the writer changes nothing.
    preset.tags = { "", "a", "a" };
    EXPECT_NE (PmPresetCodec::encode (preset).find ("\"tags\": [\"\", \"a\", \"a\"],"), std::string::npos);
}

TEST (PresetWriter, EscapesEveryAsciiByte)
{
    const std::pair<int, const char*> namedEscapes[] = {
        { 0x22, "\\\"" }, { 0x5c, "\\\\" }, { 0x2f, "\\/" }, { 0x08, "\\b" }, { 0x0c, "\\f" },
        { 0x0a, "\\n" }, { 0x0d, "\\r" }, { 0x09, "\\t" }, { 0x1b, "\\u001b" }, { 0x01, "\\u0001" },
        { 0x00, "\\u0000" }, { 0x7f, "\\u007f" }, { 0x20, " " }, { 0x41, "A" }, { 0x7e, "~" },
    };
    for (const auto& [byte, expected] : namedEscapes)
        EXPECT_EQ (jsonQuote (std::string (1, char (byte))), std::string ("\"") + expected + "\"") << "byte " << byte;

    // Stops at 0x7f because a single byte from 0x80 up is not valid UTF-8 by itself; longer
    // sequences have their own test.
    for (int byte = 0; byte < 0x80; ++byte)
    {
        const std::string text (1, char (byte));
        const auto quoted = jsonQuote (text);
        // The eight bytes with a two-character escape. Quoted, each is four characters long: two
        // quotes, a backslash and one more.
        const bool named = byte == 0x22 || byte == 0x5c || byte == 0x2f || byte == 0x08 || byte == 0x0c
                        || byte == 0x0a || byte == 0x0d || byte == 0x09;
        if (named)
            EXPECT_EQ (quoted.size(), 4u) << "byte " << byte;
        else if (byte < 0x20 || byte == 0x7f)
        {
            char expected[16];
            std::snprintf (expected, sizeof (expected), "\"\\u%04x\"", byte);
            EXPECT_EQ (quoted, expected) << "byte " << byte;
        }
        else
            EXPECT_EQ (quoted, "\"" + text + "\"") << "byte " << byte;

        // Every byte comes back from the reader as it went in.
        PresetFile preset;
        // The byte stands between two letters, so dropping it, trimming it or ending the string at
        // a zero byte would all show.
        preset.name = "a" + text + "b";
        const auto read = PmPresetCodec::decodeFile (view (PmPresetCodec::encode (preset)));
        ASSERT_TRUE (read.succeeded) << "byte " << byte << ": " << read.error;
        EXPECT_EQ (read.file.name, preset.name) << "byte " << byte;
    }
}

TEST (PresetWriter, WritesUtf8Unchanged)
{
    const std::string text = "Ça va \xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    EXPECT_EQ (jsonQuote (text), "\"" + text + "\"");

    PresetFile preset;
    preset.name = text;
    preset.tags = { text };
    const auto read = PmPresetCodec::decodeFile (view (PmPresetCodec::encode (preset)));
    ASSERT_TRUE (read.succeeded);
    EXPECT_EQ (read.file.name, text);
    // Tags are quoted on their own path through the list, so the same text is checked there as
    // well.
    EXPECT_EQ (read.file.tags, std::vector<std::string> { text });
}

// A reading that leaves the tags out gives every other field as the full one does; a "tags"
// member that is no list, or a later one, changes nothing else either.
TEST (PresetReader, LeavesTheTagsOutWhenAskedAndReadsTheRest)
{
    auto preset = samplePreset();
    // The writer keeps the empty tag and the reader drops it. The spaces around "Warm" survive
    // both, so trimming is not the codec's work.
    preset.tags = { "Pad", "", " Warm ", "Keys" };
    const auto bytes = PmPresetCodec::encode (preset);

    const auto full = PmPresetCodec::decodeFile (view (bytes));
    const auto without = PmPresetCodec::decodeFile (view (bytes), FileTags::leftOut);
    ASSERT_TRUE (full.succeeded) << full.error;
    ASSERT_TRUE (without.succeeded) << without.error;
    EXPECT_EQ (full.file.tags, (std::vector<std::string> { "Pad", " Warm ", "Keys" })) << "empty ones dropped";
    EXPECT_TRUE (without.file.tags.empty());
    // Both readings are compared with the preset itself rather than with each other, so an error
    // they share would still be found.
    for (const auto* read : { &full, &without })
    {
        EXPECT_EQ (read->file.product, preset.product);
        EXPECT_EQ (read->file.pluginVersion, preset.pluginVersion);
        EXPECT_EQ (read->file.name, preset.name);
        EXPECT_EQ (read->file.author, preset.author);
        EXPECT_EQ (read->file.description, preset.description);
        EXPECT_EQ (read->file.data, preset.data);
    }

    // The later list replaces the earlier one instead of adding to it. Its number and its nested
    // object have to be stepped over exactly, or the reader would not arrive at "data" behind
    // them.
    const std::string twice = R"({"format": "pemo-preset", "formatVersion": 1, "tags": ["A"], "name": "N", "tags": ["B", 7, {"x": [1]}], "data": "AQID"})";
    EXPECT_EQ (PmPresetCodec::decodeFile (view (twice)).file.tags, std::vector<std::string> { "B" });
    const auto twiceWithout = PmPresetCodec::decodeFile (view (twice), FileTags::leftOut);
    ASSERT_TRUE (twiceWithout.succeeded) << twiceWithout.error;
    EXPECT_EQ (twiceWithout.file.name, "N");
    EXPECT_TRUE (twiceWithout.file.tags.empty());
}

TEST (Base64, EncodesEachLengthFromZeroToFive)
{
    // Consecutive values make each prefix distinct. Lengths three to five repeat the endings of
    // zero to two behind a full group, so all three forms of padding are met, most of them twice.
    const Bytes input { 0, 1, 2, 3, 4 };
    const char* expected[] = { "", "AA==", "AAE=", "AAEC", "AAECAw==", "AAECAwQ=" };
    for (size_t n = 0; n <= 5; ++n)
    {
        const Bytes bytes (input.begin(), input.begin() + long (n));
        const auto text = base64Encode (bytes);
        EXPECT_EQ (text, expected[n]);
        // Each started group of three bytes takes four characters: for n = 4, (4 + 2) / 3 * 4 is 2
        // * 4 = 8, and for n = 0 it is 0.
        EXPECT_EQ (text.size(), (n + 2) / 3 * 4);
        // Compared as an optional, so for n = 0 the result has to be an empty list of bytes and
        // not a refusal.
        EXPECT_EQ (base64Decode (text), std::optional<Bytes> (bytes)) << n;
    }
    // The 24 bits split into 62, 63, 62, 63, the two values whose characters differ between the
    // standard and the URL-safe alphabet.
    EXPECT_EQ (base64Encode (Bytes { 0xfb, 0xff, 0xbf }), "+/+/");
}

TEST (Base64, DecodesStrictly)
{
    // nullopt means refused, which is different from the empty result of the empty text. In "AB=="
    // the characters stand for 0 and 1: the first eight of their twelve bits give the byte 0, and
    // the 1 lies in the four bits left over.
    const std::pair<const char*, std::optional<Bytes>> cases[] = {
        { "", Bytes {} },
        { "QUJD", Bytes { 'A', 'B', 'C' } },
        { "AA==", Bytes { 0 } },
        { "AB==", Bytes { 0 } },          // bits past the last byte are not checked
        { "AAE=", Bytes { 0, 1 } },
        { "+/+/", Bytes { 0xfb, 0xff, 0xbf } },
        { "AAA", std::nullopt },          // not a multiple of four
        { "AAAAA", std::nullopt },
        { "A===", std::nullopt },         // "=" in the second place
        { "====", std::nullopt },
        { "AA=A", std::nullopt },         // data after "="
        { "AA==AAAA", std::nullopt },     // padding before the last group
        { "AAE=AAAA", std::nullopt },
        { "AB-_", std::nullopt },         // URL-safe alphabet
        { "AA\nA", std::nullopt },        // line break
        { "AA A", std::nullopt },
        { "QUJD\n", std::nullopt },
        { "AA*A", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (base64Decode (text), expected) << '"' << text << '"';
}

TEST (PresetReader, AcceptsOtherLayouts)
{
    const auto expected = samplePreset();
    // The same preset in five layouts. Replacing "\n" touches real line breaks only, because the
    // one in the description is written as a backslash and an n. Removing double spaces then takes
    // the indentation and leaves the single space after each colon. The third layout turns the
    // member order round, writes the slash unescaped and adds an unknown member that has to be
    // skipped.
    const std::string layouts[] = {
        replaced (sampleText, "\n", "\r\n"),
        replaced (replaced (sampleText, "\n", ""), "  ", ""),
        "{\"data\": \"+\\/8AQQ==\", \"tags\": [\"Bass\", \"Dark\"], \"description\": \"two\\nlines\", \"author\": \"Ana\","
        " \"name\": \"Deep \\\"Bass\\\"/1\", \"pluginVersion\": \"2026.10.120\", \"product\": \"pemo-skiv\","
        " \"formatVersion\": 1, \"format\": \"pemo-preset\", \"other\": {\"x\": [1, 2]}}",
        sampleText + "trailing text } that is not looked at {",
        "\t\r\n " + sampleText,
    };
    for (const auto& text : layouts)
    {
        const auto read = PmPresetCodec::decodeFile (view (text));
        ASSERT_TRUE (read.succeeded) << read.error << "\n" << text;
        expectSameFile (read.file, expected);
    }
}

// The checks have an order: JSON syntax and number range first, then the top-level object, the
// format, the version, the presence of "data" and last its base64. The messages are compared in
// full, so rewording one means changing it here too.
TEST (PresetReader, RefusesWithTheExactMessage)
{
    const std::string newer2 = "this preset was saved by a newer version (format 2); please update the plugin";
    // The version is pasted in as raw JSON, so a case can pass a string, a fraction or a number
    // too large to hold.
    const auto withVersion = [] (const std::string& version) { return replaced (sampleText, "\"formatVersion\": 1", "\"formatVersion\": " + version); };
    // Counts the outer object, so nested (100) is that object around 99 arrays.
    const auto nested = [] (int levels)
    {
        // The object itself is the first level.
        return "{\"format\": \"pemo-preset\", \"formatVersion\": 1, \"data\": \"\", \"deep\": "
             + std::string (size_t (levels - 1), '[') + std::string (size_t (levels - 1), ']') + "}";
    };

    // Each further level opens an object inside the one before, and the closing braces at the end
    // match them all. The "b" member comes first in each, since the next level starts with a
    // comma.
    const auto nestedObjects = [] (size_t levels)
    {
        std::string text = "{\"format\": \"pemo-preset\", \"formatVersion\": 1, \"data\": \"\"";
        for (size_t i = 1; i < levels; ++i)
            text += ", \"a\": {\"b\": 0";
        return text + std::string (levels - 1, '}') + "}";
    };

    // The quoted text starts where the reader stopped and ends with the line, so "oops here"
    // appears without "more". At 101 levels it starts behind the bracket that went too deep, which
    // leaves 100 closing ones to show. A raw tab inside a string is a syntax error. Versions are
    // cut to whole numbers, so 2.99 is reported as 2, and those beyond the int range are reported
    // as 2147483647. A number out of range is refused even in "author", where a number would
    // otherwise be ignored.
    const std::pair<std::string, std::string> cases[] = {
        { "", "not valid JSON: syntax error at line 1 near: " },
        { "{\n  \"format\": oops here\n  more\n}", "not valid JSON: syntax error at line 2 near: oops here" },
        { "{\"format\": \"pemo-preset\",\n\"name\": \"a\tb\x01\"}", "not valid JSON: syntax error at line 2 near: b\"}" },
        { nested (101), "not valid JSON: syntax error at line 1 near: " + std::string (100, ']') + "}" },
        { nestedObjects (101), "not valid JSON: syntax error at line 1 near: \"b\": 0" + std::string (101, '}') },
        { withVersion ("1e999"), "not valid JSON: number out of range" },
        { replaced (sampleText, "\"Ana\"", "-1e999"), "not valid JSON: number out of range" },
        { "[1, 2]", "top level is not an object" },
        { "\"pemo-preset\"", "top level is not an object" },
        { replaced (sampleText, "\"pemo-preset\"", "\"Pemo-Preset\""), "not an pemo-preset file" },
        { replaced (sampleText, "\"format\": \"pemo-preset\"", "\"format\": 1"), "not an pemo-preset file" },
        { replaced (sampleText, "\"format\": \"pemo-preset\"", "\"formats\": \"pemo-preset\""), "not an pemo-preset file" },
        { withVersion ("\"1\""), "missing formatVersion" },
        { replaced (sampleText, "\"formatVersion\": 1,\n", ""), "missing formatVersion" },
        { withVersion ("2"), newer2 },
        { withVersion ("2.99"), newer2 },
        { withVersion ("2.5e0"), newer2 },
        { withVersion ("17"), "this preset was saved by a newer version (format 17); please update the plugin" },
        { withVersion ("1e10"), "this preset was saved by a newer version (format 2147483647); please update the plugin" },
        { withVersion ("99999999999999999999999"), "this preset was saved by a newer version (format 2147483647); please update the plugin" },
        { replaced (sampleText, ",\n  \"data\": \"+\\/8AQQ==\"", ""), "missing data" },
        { replaced (sampleText, "\"+\\/8AQQ==\"", "null"), "missing data" },
        { replaced (sampleText, "+\\/8AQQ==", "+\\/8AQQ="), "data is not valid base64" },
        { replaced (sampleText, "+\\/8AQQ==", "+\\/8A\\nQQ=="), "data is not valid base64" },
    };
    for (const auto& [text, message] : cases)
    {
        const auto read = PmPresetCodec::decodeFile (view (text));
        EXPECT_FALSE (read.succeeded) << text;
        EXPECT_EQ (read.error, message) << text;
        // Holds for the base64 failures too: no partly decoded bytes are left in the result.
        EXPECT_TRUE (read.file.data.empty());
    }

    // Exactly at the limit. Together with the 101-level cases above, this fixes it to the level,
    // for arrays and for objects.
    EXPECT_TRUE (PmPresetCodec::decodeFile (view (nested (100))).succeeded);
    EXPECT_TRUE (PmPresetCodec::decodeFile (view (nestedObjects (100))).succeeded);

    // Deep enough to overflow the stack if objects were not counted.
    const auto deep = PmPresetCodec::decodeFile (view (nestedObjects (500000)));
    // rfind with position 0 matches only at the start, so the rest of the quoted text is left
    // open.
    EXPECT_EQ (deep.error.rfind ("not valid JSON: syntax error at line 1 near: \"b\": 0, \"a\": {", 0), 0u);
}

TEST (PresetReader, AcceptsEveryVersionUpToOne)
{
    // There is no lower bound: zero and negative versions are read, even one far beyond the int
    // range. Fractions are cut off, so 1.9999 still counts as 1, while anything from 2 up is
    // refused.
    for (const char* version : { "1", "1.5", "1.9999", "0", "-3", "-1e300", "1.0" })
    {
        const auto read = PmPresetCodec::decodeFile (view (replaced (sampleText, "\"formatVersion\": 1", std::string ("\"formatVersion\": ") + version)));
        EXPECT_TRUE (read.succeeded) << version << ": " << read.error;
    }
}

// Only "format", "formatVersion" and "data" can make a reading fail. The other members fall back
// to empty when their type is wrong, and the file still loads.
TEST (PresetReader, MembersOfTheWrongTypeCountAsAbsent)
{
    const std::string text = "{\"format\": \"pemo-preset\", \"formatVersion\": 1, \"product\": 5, \"pluginVersion\": null,"
                             " \"name\": [\"x\"], \"author\": {}, \"description\": true,"
                             " \"tags\": [3, \"\", \"Keys\", {\"a\": 1}, \"Keys\"], \"data\": \"AA==\"}";
    const auto read = PmPresetCodec::decodeFile (view (text));
    ASSERT_TRUE (read.succeeded) << read.error;
    EXPECT_EQ (read.file.product, "");
    EXPECT_EQ (read.file.pluginVersion, "");
    EXPECT_EQ (read.file.name, "");
    EXPECT_EQ (read.file.author, "");
    EXPECT_EQ (read.file.description, "");
    // Only the non-empty strings of the list remain, and the repeated one stays twice: the reader
    // does not remove duplicates.
    EXPECT_EQ (read.file.tags, (std::vector<std::string> { "Keys", "Keys" }));
    EXPECT_EQ (read.file.data, Bytes { 0 });

    // A "tags" member that is a plain string is not taken as a list of one tag.
    const auto notArray = PmPresetCodec::decodeInfo (view (replaced (text, "[3, \"\", \"Keys\", {\"a\": 1}, \"Keys\"]", "\"Keys\"")));
    ASSERT_TRUE (notArray.has_value());
    EXPECT_TRUE (notArray->tags.empty());
}

TEST (PresetReader, OnlyTheStringsOfTheLastTopLevelTagsArrayAreTags)
{
    const auto withMembers = [] (const std::string& members)
    {
        return "{\"format\": \"pemo-preset\", \"formatVersion\": 1, " + members + ", \"data\": \"AA==\"}";
    };
    // The outer object and the tags array are two levels already, so 98 more arrays make 100, the
    // most that is allowed, and 99 make 101.
    const auto deepTags = [] (int levels) { return "\"tags\": [\"x\", " + std::string (size_t (levels), '[') + std::string (size_t (levels), ']') + "]"; };
    // The last top-level "tags" decides even when it is no list: after ["A"], a 5 leaves none.
    // Strings in deeper arrays or objects do not count, whatever the member around them is called,
    // and escapes are decoded before the tag is stored.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        { "\"tags\": [\"A\"], \"tags\": [\"B\", \"C\"]", { "B", "C" } },
        { "\"tags\": [\"A\"], \"tags\": 5", {} },
        { "\"tags\": {\"A\": \"B\"}, \"tags\": [\"C\"]", { "C" } },
        { "\"more\": {\"tags\": [\"inner\"]}", {} },
        { "\"tags\": [[\"inner\"], {\"tags\": [\"deeper\"]}, \"outer\"]", { "outer" } },
        { "\"tags\": [\"q\\\"uote\", \"caf\\u00e9\", \"sl\\/ash\"]", { "q\"uote", "caf\xc3\xa9", "sl/ash" } },
        { deepTags (98), { "x" } },
    };
    for (const auto& [members, tags] : cases)
    {
        const auto read = PmPresetCodec::decodeFile (view (withMembers (members)));
        ASSERT_TRUE (read.succeeded) << members << ": " << read.error;
        EXPECT_EQ (read.file.tags, tags) << members;
        // The metadata reader follows the same rules; a difference would give a preset other tags
        // in a listing than after loading.
        EXPECT_EQ (PmPresetCodec::decodeInfo (view (withMembers (members)))->tags, tags) << members;
    }

    // Inside the tags, too, nothing nests deeper than the limit.
    EXPECT_EQ (PmPresetCodec::decodeFile (view (withMembers (deepTags (99)))).error.rfind ("not valid JSON: ", 0), 0u);
}

TEST (PresetCodec, MetadataReaderSkipsTheState)
{
    // The text stays valid JSON with a "data" string, so only a reader that decodes the base64 can
    // notice.
    const auto badData = replaced (sampleText, "+\\/8AQQ==", "not base64!");
    const auto info = PmPresetCodec::decodeInfo (view (badData));
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->name, "Deep \"Bass\"/1");
    EXPECT_EQ (info->tags, (std::vector<std::string> { "Bass", "Dark" }));
    EXPECT_EQ (PmPresetCodec::decodeFile (view (badData)).error, "data is not valid base64");

    // The object's decode goes the metadata way too: it accepts the bad state, and it refuses text
    // without the format member.
    const PmPresetCodec codec ({ ".pmskivpreset" });
    EXPECT_TRUE (codec.decode (view (badData), "/p/x.pmskivpreset").has_value());
    EXPECT_FALSE (codec.decode (view ("{}"), "/p/x.pmskivpreset").has_value());
    // Leaving the state alone does not relax the version check.
    EXPECT_FALSE (PmPresetCodec::decodeInfo (view (replaced (sampleText, "\"formatVersion\": 1", "\"formatVersion\": 3"))).has_value());
}

TEST (PresetCodec, NamesAPresetWithoutNameAfterItsFile)
{
    const auto unnamed = replaced (sampleText, "\"Deep \\\"Bass\\\"\\/1\"", "\"\"");
    const PmPresetCodec codec ({ ".PmSkivPreset", ".other" });
    // The extensions come back in the order and spelling given, without being put into lower case.
    EXPECT_EQ (codec.extensions(), (std::vector<std::string> { ".PmSkivPreset", ".other" }));

    // Both kinds of slash separate folders, on every platform. Only the last extension is cut, so
    // "Warm.Pad" keeps its dot, and a name whose only dot is the first character stays whole.
    const std::pair<const char*, const char*> cases[] = {
        { "/presets/Warm.Pad.pmskivpreset", "Warm.Pad" },
        { "C:\\presets\\Warm.Pad.pmskivpreset", "Warm.Pad" },
        { "/presets/.pmskivpreset", ".pmskivpreset" },
        { "/presets/NoDot", "NoDot" },
        { "Plain.pmskivpreset", "Plain" },
        { "/presets/", "" },
    };
    for (const auto& [path, name] : cases)
    {
        EXPECT_EQ (stemOfPath (path), name) << path;
        // The path serves only to name the preset: "NoDot" has none of the codec's extensions and
        // is decoded all the same.
        const auto info = codec.decode (view (unnamed), path);
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (info->name, name) << path;
        EXPECT_EQ (info->product, "pemo-skiv");
    }

    // This reader is given no path, so an empty name stays empty.
    const auto read = PmPresetCodec::decodeFile (view (unnamed));
    ASSERT_TRUE (read.succeeded);
    EXPECT_EQ (read.file.name, "");
}
