/*
 * Turns a preset into JSON text and back, with the plug-in state carried as base64. Both readers
 * go through parse, which runs picojson with its own context, checks format and version, and hands
 * out the metadata with the state text still encoded. decodeInfo stops there, while decodeFile
 * goes on to decode the state. Failures travel as a message in the result, and an empty message
 * means success.
 */
#include "PresetCodec.h"

#include <picojson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pemo::db
{
namespace
{
constexpr const char* formatTag = "pemo-preset";
// encode writes this number, but parse compares with a literal 2.0, so raising it means changing
// that test as well.
constexpr int formatVersion = 1;
// The index of a character is its six-bit value; base64Value is the inverse and has to agree with
// it.
constexpr const char* base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// picojson's own context limits the nesting of arrays only; an object inside an object
// inside an object... recurses without bound. This one counts both, up to maxDepth levels.
//
// The strings of the top-level "tags" array go straight into a list of their own rather than
// into the document: a file may carry hundreds of thousands of them, and a document value
// each would take several times as long to build and to take apart.
class DepthLimitedContext
{
public:
    static constexpr size_t maxDepth = 100;

    enum class Role
    {
        document,
        value,
        tags,                              // the value of the document's "tags" member
        tag,                               // an element of that array
    };

    // The target and the tag list are borrowed and must outlive the context. A null tagList means
    // that tags are parsed but not kept.
    DepthLimitedContext (picojson::value* target, size_t depthLeft, Role contextRole = Role::value,
                         std::vector<std::string>* tagList = nullptr)
        : out (target), depth (depthLeft), role (contextRole), tags (tagList) {}
    DepthLimitedContext (const DepthLimitedContext&) = delete;
    DepthLimitedContext& operator= (const DepthLimitedContext&) = delete;

    bool set_null() { *out = picojson::value(); return true; }
    bool set_bool (bool b) { *out = picojson::value (b); return true; }
    bool set_int64 (std::int64_t i) { *out = picojson::value (i); return true; }
    bool set_number (double f) { *out = picojson::value (f); return true; }

    template <typename Iter>
    bool parse_string (picojson::input<Iter>& in)
    {
        if (role == Role::tag)
        {
            if (tags == nullptr)
            {
                // The string still has to be read to move the input past it and to catch bad
                // syntax.
                std::string leftOut;
                return picojson::_parse_string (leftOut, in);
            }
            tags->emplace_back();
            return picojson::_parse_string (tags->back(), in);
        }
        *out = picojson::value (picojson::string_type, false);
        return picojson::_parse_string (out->get<std::string>(), in);
    }

    bool parse_array_start() { return enter (picojson::array_type); }
    template <typename Iter>
    bool parse_array_item (picojson::input<Iter>& in, size_t)
    {
        if (role == Role::tags)
        {
            // The array stays empty in the document; what is not a string is read and dropped.
            picojson::value dropped;
            // The Role::tag child gives its own children Role::value, so from ["a", ["b"], 3] only
            // "a" reaches the list; "b" ends up in the dropped value.
            DepthLimitedContext child (&dropped, depth, Role::tag, tags);
            return picojson::_parse (child, in);
        }
        auto& items = out->get<picojson::array>();
        items.push_back (picojson::value());
        // The pointer into items is used only until this element is parsed, so the next push_back
        // may move the elements.
        DepthLimitedContext child (&items.back(), depth);
        return picojson::_parse (child, in);
    }
    bool parse_array_stop (size_t) { ++depth; return true; }

    bool parse_object_start() { return enter (picojson::object_type); }
    template <typename Iter>
    bool parse_object_item (picojson::input<Iter>& in, const std::string& key)
    {
        // A repeated key yields the same member again and the child overwrites it, so the last
        // occurrence wins.
        auto& member = out->get<picojson::object>()[key];
        // Nested objects have Role::value, so a "tags" member deeper in the file is treated as an
        // ordinary one.
        if (role == Role::document && key == "tags")
        {
            // A later "tags" member replaces an earlier one, as in the document.
            if (tags != nullptr)
                tags->clear();
            DepthLimitedContext child (&member, depth, Role::tags, tags);
            return picojson::_parse (child, in);
        }
        DepthLimitedContext child (&member, depth);
        return picojson::_parse (child, in);
    }
    bool parse_object_stop() { ++depth; return true; }

private:
    bool enter (int type)
    {
        // Returning false makes picojson give up the whole parse. The document's own object uses
        // the first of the 100 levels, leaving 99 for what it contains.
        if (depth == 0)
            return false;
        --depth;
        *out = picojson::value (type, false);
        return true;
    }

    picojson::value* out;
    // Each child gets a copy, so the levels one branch uses are not charged to its siblings.
    size_t depth;
    Role role;
    std::vector<std::string>* tags;
};

// A missing member and one of another type both read as empty, so a numeric "author" does not
// refuse the file.
std::string stringMember (const picojson::object& object, const char* key)
{
    const auto found = object.find (key);
    if (found == object.end() || ! found->second.is<std::string>())
        return {};
    return found->second.get<std::string>();
}

std::string newerVersionMessage (double version)
{
    // A version beyond what an int holds is still "newer"; name the largest one we can.
    const auto cut = version >= 2147483647.0 ? 2147483647 : static_cast<int> (version);
    return "this preset was saved by a newer version (format " + std::to_string (cut) + "); please update the plugin";
}

// Gives -1 for characters outside the alphabet, "=" included, so the decoder has to deal with
// padding before it calls this.
int base64Value (char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

PmPresetCodec::PmPresetCodec (std::vector<std::string> extensions)
    : extensionList (std::move (extensions))
{
}

std::vector<std::string> PmPresetCodec::extensions() const
{
    return extensionList;
}

std::optional<PresetInfo> PmPresetCodec::decode (ByteView bytes, const std::string& path) const
{
    auto info = decodeInfo (bytes);
    // A refused file stays empty; the fallback name is given only to a preset that parsed.
    if (info && info->name.empty())
        info->name = stemOfPath (path);
    return info;
}

std::string PmPresetCodec::encode (const PresetFile& preset)
{
    std::string tags = "[";
    for (size_t i = 0; i < preset.tags.size(); ++i)
    {
        if (i > 0)
            tags += ", ";
        tags += jsonQuote (preset.tags[i]);
    }
    tags += "]";

    std::string text = "{\n";
    // The value is written as it stands, so callers pass finished JSON: strings through jsonQuote,
    // the version and the tag array as they are. Only the final member may set last, since JSON
    // allows no comma before the closing brace.
    const auto member = [&text] (const char* key, const std::string& value, bool last)
    {
        text += "  ";
        text += jsonQuote (key);
        text += ": ";
        text += value;
        text += last ? "\n" : ",\n";
    };
    member ("format", jsonQuote (formatTag), false);
    member ("formatVersion", std::to_string (formatVersion), false);
    member ("product", jsonQuote (preset.product), false);
    member ("pluginVersion", jsonQuote (preset.pluginVersion), false);
    member ("name", jsonQuote (preset.name), false);
    member ("author", jsonQuote (preset.author), false);
    member ("description", jsonQuote (preset.description), false);
    member ("tags", tags, false);
    member ("data", jsonQuote (base64Encode (preset.data)), true);
    text += "}\n";
    return text;
}

// The checks run from general to specific, so a foreign JSON file is reported as no preset rather
// than as lacking a version or data. The metadata may already be filled when "data" turns out to
// be missing, so callers must test error before using anything else.
PmPresetCodec::Parsed PmPresetCodec::parse (ByteView bytes, FileTags tags)
{
    Parsed result;
    picojson::value document;
    std::vector<std::string> tagStrings;
    const auto* first = reinterpret_cast<const char*> (bytes.data());

    // picojson throws for numbers a double cannot hold (1e999), and allocation can fail on a
    // hostile file: neither may leave the reader as anything but an error.
    try
    {
        std::string parseError;
        DepthLimitedContext context (&document, DepthLimitedContext::maxDepth, DepthLimitedContext::Role::document,
                                     tags == FileTags::read ? &tagStrings : nullptr);
        picojson::_parse (context, first, first + bytes.size(), &parseError);
        // A context method that returns false, at the depth limit for instance, also leaves a
        // message here, so an empty text is the sign of success.
        if (! parseError.empty())
        {
            result.error = "not valid JSON: " + parseError;
            return result;
        }
    }
    catch (const std::overflow_error&)
    {
        result.error = "not valid JSON: number out of range";
        return result;
    }
    catch (...)
    {
        result.error = "not valid JSON: could not read the file";
        return result;
    }

    if (! document.is<picojson::object>())
    {
        result.error = "top level is not an object";
        return result;
    }
    // Not const, because the state text is moved out of the document at the end.
    auto& object = document.get<picojson::object>();

    const auto format = object.find ("format");
    if (format == object.end() || ! format->second.is<std::string>() || format->second.get<std::string>() != formatTag)
    {
        result.error = "not an pemo-preset file";
        return result;
    }

    const auto version = object.find ("formatVersion");
    // picojson also answers true here for numbers it holds as integers, so both 1 and 1.0 are
    // accepted.
    if (version == object.end() || ! version->second.is<double>())
    {
        result.error = "missing formatVersion";
        return result;
    }
    // Compared as a double: converting a value outside the int range first is undefined.
    const double versionValue = std::trunc (version->second.get<double>());
    // Truncation comes first, so 1.9 counts as 1 and is read, while 2.0 and 2.7 are both reported
    // as format 2.
    if (versionValue >= 2.0)
    {
        result.error = newerVersionMessage (versionValue);
        return result;
    }

    result.info.product = stringMember (object, "product");
    result.info.pluginVersion = stringMember (object, "pluginVersion");
    result.info.name = stringMember (object, "name");
    result.info.author = stringMember (object, "author");
    result.info.description = stringMember (object, "description");

    const auto tagsMember = object.find ("tags");
    // The document's array is empty whatever the file holds; it is looked up only to tell an array
    // from another type. With FileTags::leftOut the list is empty too, and so are the resulting
    // tags.
    if (tagsMember != object.end() && tagsMember->second.is<picojson::array>())
    {
        // The list itself is kept, less its empty strings: no second list of them is built.
        tagStrings.erase (std::remove_if (tagStrings.begin(), tagStrings.end(), [] (const std::string& tag) { return tag.empty(); }),
                          tagStrings.end());
        result.info.tags = std::move (tagStrings);
    }

    const auto data = object.find ("data");
    if (data == object.end() || ! data->second.is<std::string>())
    {
        result.error = "missing data";
        return result;
    }
    // Moved rather than copied, since the encoded state can be long; the document is not read
    // after this.
    result.dataText = std::move (data->second.get<std::string>());
    return result;
}

// The state text is not decoded here, so a file whose "data" is broken base64 still yields its
// metadata, although decodeFile refuses it.
std::optional<PresetInfo> PmPresetCodec::decodeInfo (ByteView bytes)
{
    auto parsed = parse (bytes);
    if (! parsed.error.empty())
        return std::nullopt;
    return std::move (parsed.info);
}

LoadResult PmPresetCodec::decodeFile (ByteView bytes, FileTags tags)
{
    LoadResult result;
    auto parsed = parse (bytes, tags);
    if (! parsed.error.empty())
    {
        result.error = std::move (parsed.error);
        return result;
    }

    // An empty text decodes to an empty state, which counts as success; only a missing optional is
    // an error.
    auto state = base64Decode (parsed.dataText);
    if (! state)
    {
        result.error = "data is not valid base64";
        return result;
    }

    auto& info = parsed.info;
    // The order must follow the members of PresetFile. The first five are all strings, so two
    // swapped ones would still compile.
    result.file = PresetFile { std::move (info.product), std::move (info.pluginVersion), std::move (info.name),
                               std::move (info.author), std::move (info.description), std::move (info.tags),
                               std::move (*state) };
    result.succeeded = true;
    return result;
}

std::string jsonQuote (std::string_view text)
{
    std::string quoted;
    quoted.reserve (text.size() + 2);
    quoted += '"';
    for (const char c : text)
    {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and pass the test for
        // values below 0x20. As unsigned it reaches the last branch and is copied unchanged.
        const auto byte = static_cast<unsigned char> (c);
        switch (byte)
        {
            case '"':  quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '/':  quoted += "\\/"; break;
            case '\b': quoted += "\\b"; break;
            case '\f': quoted += "\\f"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7f)
                {
                    char escaped[8];
                    std::snprintf (escaped, sizeof (escaped), "\\u%04x", byte);
                    quoted += escaped;
                }
                else
                {
                    quoted += c;
                }
        }
    }
    quoted += '"';
    return quoted;
}

std::string base64Encode (ByteView bytes)
{
    std::string text;
    // Rounds up to whole groups: four bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve ((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // A last group of one or two bytes reads as zeros beyond its end and is padded.
        const size_t count = std::min<size_t> (3, bytes.size() - i);
        // The bytes 4d 61 form the group 4d6100, whose six-bit values 19, 22 and 4 give "TWE"; the
        // fourth place becomes "=".
        std::uint32_t group = std::uint32_t (bytes[i]) << 16;
        if (count > 1)
            group |= std::uint32_t (bytes[i + 1]) << 8;
        if (count > 2)
            group |= bytes[i + 2];

        text += base64Alphabet[(group >> 18) & 63];
        text += base64Alphabet[(group >> 12) & 63];
        text += count > 1 ? base64Alphabet[(group >> 6) & 63] : '=';
        text += count > 2 ? base64Alphabet[group & 63] : '=';
    }
    return text;
}

std::optional<Bytes> base64Decode (std::string_view text)
{
    // Unpadded text is refused here, and line breaks or spaces fail later as characters outside
    // the alphabet.
    if (text.size() % 4 != 0)
        return std::nullopt;

    Bytes bytes;
    bytes.reserve (text.size() / 4 * 3);
    for (size_t start = 0; start < text.size(); start += 4)
    {
        const bool lastGroup = start + 4 == text.size();
        std::array<int, 4> values {};
        int padding = 0;
        for (int k = 0; k < 4; ++k)
        {
            const char c = text[start + size_t (k)];
            if (c == '=')
            {
                // Padding only in the third or fourth place of the last group.
                if (! lastGroup || k < 2)
                    return std::nullopt;
                ++padding;
                values[size_t (k)] = 0;
                continue;
            }
            // Once padding has begun only more padding may follow, so "TW=E" is refused.
            if (padding > 0)
                return std::nullopt;
            values[size_t (k)] = base64Value (c);
            if (values[size_t (k)] < 0)
                return std::nullopt;
        }

        const std::uint32_t group = (std::uint32_t (values[0]) << 18) | (std::uint32_t (values[1]) << 12)
                                  | (std::uint32_t (values[2]) << 6) | std::uint32_t (values[3]);
        bytes.push_back (std::uint8_t (group >> 16));
        // Each "=" takes one byte off the group: "TWE=" has one and gives 4d 61, "TQ==" has two
        // and gives only 4d.
        if (padding < 2)
            bytes.push_back (std::uint8_t (group >> 8));
        if (padding < 1)
            bytes.push_back (std::uint8_t (group));
    }
    return bytes;
}

std::string stemOfPath (std::string_view path)
{
    const auto separator = path.find_last_of ("/\\");
    const auto name = separator == std::string_view::npos ? path : path.substr (separator + 1);
    // Searched in the name alone, so a dot in a folder's name does not count: "my.bank/Pad" gives
    // "Pad", and "bank/Pad.v2.x" gives "Pad.v2".
    const auto dot = name.find_last_of ('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string (name);
    return std::string (name.substr (0, dot));
}
} // namespace pemo::db
