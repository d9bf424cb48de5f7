/*
 * Reads a font file's tables straight from its bytes to learn which characters it maps, its em
 * size and its names. read() locates each table through the file's directory, takes the em and
 * height from fixed positions, and turns one cmap subtable into character runs. Reads go through
 * Bytes, whose empty answers make the callers give up or skip. RunCollector sorts and joins the
 * runs, the order that the binary search in mapsCharacter depends on.
 */
#include "FontFileFacts.h"

#include <algorithm>

namespace pemo::ui
{
namespace
{
// Big-endian reads that answer nothing past the end of the data.
class Bytes
{
public:
    // Holds a pointer, not a copy, so the data must outlive this object. The finished facts hold
    // none of it.
    Bytes (const void* data, size_t length) : bytes (static_cast<const juce::uint8*> (data)), size (length) {}

    // Subtracting instead of adding keeps huge values from wrapping, and the first test keeps the
    // subtraction from going below zero. With size 10, offset 8 and length 4 fail, since only 2
    // bytes remain.
    bool has (size_t offset, size_t length) const noexcept { return offset <= size && length <= size - offset; }

    std::optional<juce::uint32> u16 (size_t offset) const noexcept
    {
        if (! has (offset, 2))
            return std::nullopt;
        return (juce::uint32) ((bytes[offset] << 8) | bytes[offset + 1]);
    }

    std::optional<juce::uint32> u32 (size_t offset) const noexcept
    {
        const auto high = u16 (offset), low = u16 (offset + 2);
        if (! high || ! low)
            return std::nullopt;
        return (*high << 16) | *low;
    }

    std::optional<int> s16 (size_t offset) const noexcept
    {
        const auto value = u16 (offset);
        if (! value)
            return std::nullopt;
        // Narrowing to 16 bits brings back the sign: 0xFF38 becomes -200, as descenders need.
        return (int) (juce::int16) (juce::uint16) *value;
    }

private:
    const juce::uint8* bytes;
    size_t size;
};

struct Table
{
    size_t offset = 0, length = 0;
};

// The directory's table count is at byte 4 and its 16-byte records start at byte 12, with the tag
// first, the offset at 8 and the length at 12. A table that reaches past the end of the file
// counts as missing. The tag must have four characters, since four bytes are read from it.
std::optional<Table> findTable (const Bytes& file, const char* tag)
{
    const auto count = file.u16 (4);
    if (! count)
        return std::nullopt;

    const auto wanted = (juce::uint32) juce::ByteOrder::bigEndianInt (tag);
    for (juce::uint32 i = 0; i < *count; ++i)
    {
        const size_t record = 12 + 16 * (size_t) i;
        const auto recordTag = file.u32 (record), offset = file.u32 (record + 8), length = file.u32 (record + 12);
        if (! recordTag || ! offset || ! length)
            return std::nullopt;
        if (*recordTag == wanted)
        {
            if (! file.has (*offset, *length))
                return std::nullopt;
            return Table { *offset, *length };
        }
    }
    return std::nullopt;
}

class RunCollector
{
public:
    void add (juce::juce_wchar first, juce::juce_wchar last)
    {
        // Format 12 can ask for an empty run: a one-character group that starts at glyph 0 has its
        // first moved past its last.
        if (first > last)
            return;
        // Format 4 adds one character at a time, so growing the last run keeps a whole alphabet in
        // one pair.
        if (! runs.empty() && runs.back().second + 1 == first)
            runs.back().second = last;
        else
            runs.emplace_back (first, last);
    }

    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> finish()
    {
        std::sort (runs.begin(), runs.end());
        std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> merged;
        for (const auto& run : runs)
        {
            // The + 1 also joins runs that only touch: 65-70 and 71-80 become 65-80. The max keeps
            // a run that contains the next one, so 65-90 followed by 70-80 stays 65-90.
            if (! merged.empty() && run.first <= merged.back().second + 1)
                merged.back().second = std::max (merged.back().second, run.second);
            else
                merged.push_back (run);
        }
        return merged;
    }

private:
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> runs;
};

// Format 4: segments of 16-bit characters, each mapped by a delta or through a glyph array.
bool readFormat4 (const Bytes& file, size_t table, RunCollector& runs)
{
    const auto segCountX2 = file.u16 (table + 6);
    if (! segCountX2)
        return false;

    // Four parallel arrays follow the header, each segCountX2 bytes long, with 2 bytes of padding
    // after the first. For 4 segments segCountX2 is 8, and they start at table + 14, + 24, + 32
    // and + 40.
    const size_t ends = table + 14, starts = ends + *segCountX2 + 2;
    const size_t deltas = starts + *segCountX2, rangeOffsets = deltas + *segCountX2;

    for (size_t segment = 0; segment < *segCountX2 / 2; ++segment)
    {
        const auto end = file.u16 (ends + 2 * segment), start = file.u16 (starts + 2 * segment);
        const auto delta = file.u16 (deltas + 2 * segment), rangeOffset = file.u16 (rangeOffsets + 2 * segment);
        if (! end || ! start || ! delta || ! rangeOffset)
            return false;

        // Stops before 0xFFFF, which the closing segment of a format 4 table uses as its end mark.
        for (juce::uint32 c = *start; c <= std::min (*end, 0xFFFEu); ++c)
        {
            juce::uint32 glyph = 0;
            if (*rangeOffset == 0)
            {
                // The sum wraps at 16 bits, which lets a delta be negative: character 65 with
                // delta 0xFFE2 gives glyph 35.
                glyph = (c + *delta) & 0xFFFFu;
            }
            else
            {
                // The range offset counts from the position of its own entry, so that entry's
                // address is part of the sum.
                const auto fromArray = file.u16 (rangeOffsets + 2 * segment + *rangeOffset + 2 * (c - *start));
                if (! fromArray)
                    return false;
                // A 0 in the array means no glyph and must stay 0; adding the delta would make the
                // character look mapped.
                glyph = *fromArray == 0 ? 0 : (*fromArray + *delta) & 0xFFFFu;
            }

            if (glyph != 0)
                runs.add ((juce::juce_wchar) c, (juce::juce_wchar) c);
        }
    }
    return true;
}

// Format 12: groups of 32-bit characters mapped to consecutive glyphs.
bool readFormat12 (const Bytes& file, size_t table, RunCollector& runs)
{
    const auto groups = file.u32 (table + 12);
    if (! groups)
        return false;

    for (juce::uint32 i = 0; i < *groups; ++i)
    {
        const size_t group = table + 16 + 12 * (size_t) i;
        const auto first = file.u32 (group), last = file.u32 (group + 4), glyph = file.u32 (group + 8);
        if (! first || ! last || ! glyph)
            return false;
        // Cut at the last Unicode code point, which also keeps the + 1 in RunCollector from
        // overflowing.
        const auto lastChar = std::min (*last, 0x10FFFFu);
        // A group starting at glyph 0 maps its first character to .notdef.
        runs.add ((juce::juce_wchar) (*glyph == 0 ? *first + 1 : *first), (juce::juce_wchar) lastChar);
    }
    return true;
}

// The name table's Windows Unicode strings (UTF-16BE) for one name id, US English first.
juce::String readName (const Bytes& file, const Table& name, juce::uint32 nameId)
{
    const auto count = file.u16 (name.offset + 2), storage = file.u16 (name.offset + 4);
    if (! count || ! storage)
        return {};

    juce::String found;
    for (juce::uint32 i = 0; i < *count; ++i)
    {
        const size_t record = name.offset + 6 + 12 * (size_t) i;
        const auto platform = file.u16 (record), encoding = file.u16 (record + 2), language = file.u16 (record + 4);
        const auto id = file.u16 (record + 6), length = file.u16 (record + 8), offset = file.u16 (record + 10);
        if (! platform || ! encoding || ! language || ! id || ! length || ! offset)
            return {};
        if (*platform != 3 || (*encoding != 1 && *encoding != 10) || *id != nameId)
            continue;

        // String offsets count from the storage area, which itself is placed from the start of the
        // name table.
        const size_t start = name.offset + *storage + *offset;
        if (! file.has (start, *length))
            continue;
        std::vector<juce::CharPointer_UTF16::CharType> units;
        // has() covered the whole string, so each read here has a value. An odd last byte is left
        // out: 5 bytes give 2 units. The zero added afterwards ends the string for
        // CharPointer_UTF16.
        for (size_t unit = 0; unit + 1 < *length; unit += 2)
            units.push_back ((juce::CharPointer_UTF16::CharType) *file.u16 (start + unit));
        units.push_back (0);
        const juce::String text (juce::CharPointer_UTF16 (units.data()));
        // US English ends the search at once; otherwise the first name that is not empty is kept.
        if (*language == 0x409)
            return text;
        if (found.isEmpty())
            found = text;
    }
    return found;
}

bool isUnicodeSubtable (juce::uint32 platform, juce::uint32 encoding)
{
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

std::optional<std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>>> readCharacterRuns (const Bytes& file, const Table& cmap)
{
    const auto count = file.u16 (cmap.offset + 2);
    if (! count)
        return std::nullopt;

    // The full-range table when there is one, else the 16-bit one.
    std::optional<size_t> format4, format12;
    for (juce::uint32 i = 0; i < *count; ++i)
    {
        const size_t record = cmap.offset + 4 + 8 * (size_t) i;
        const auto platform = file.u16 (record), encoding = file.u16 (record + 2), offset = file.u32 (record + 4);
        if (! platform || ! encoding || ! offset)
            return std::nullopt;
        // Subtable offsets count from the start of cmap, so one at or past its length is skipped.
        if (! isUnicodeSubtable (*platform, *encoding) || *offset >= cmap.length)
            continue;

        const size_t table = cmap.offset + *offset;
        const auto format = file.u16 (table);
        if (format == 12u && ! format12)
            format12 = table;
        else if (format == 4u && ! format4)
            format4 = table;
    }

    RunCollector runs;
    // The format 12 table decides alone when present: if it fails to read, format 4 is not tried.
    if (format12 ? readFormat12 (file, *format12, runs) : (format4 && readFormat4 (file, *format4, runs)))
        return runs.finish();
    return std::nullopt;
}
} // namespace

std::optional<FontFileFacts> FontFileFacts::read (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const Bytes file (data, size);
    const auto cmap = findTable (file, "cmap"), head = findTable (file, "head"), hhea = findTable (file, "hhea");
    if (! cmap || ! head || ! hhea)
        return std::nullopt;

    const auto unitsPerEm = file.u16 (head->offset + 18);
    const auto ascender = file.s16 (hhea->offset + 4), descender = file.s16 (hhea->offset + 6);
    // A zero em would later be a zero divisor in FallbackTypeface's scale, and a height of zero or
    // less would spoil emPerHeight.
    if (! unitsPerEm || ! ascender || ! descender || *unitsPerEm == 0 || *ascender - *descender <= 0)
        return std::nullopt;

    auto runs = readCharacterRuns (file, *cmap);
    if (! runs)
        return std::nullopt;

    FontFileFacts facts;
    if (const auto name = findTable (file, "name"))
    {
        // Names are optional and do not fail the read; FallbackTypeface uses the typeface's own
        // name where one is empty. Family and style fall back to ids 1 and 2 independently.
        facts.family = readName (file, *name, 16);
        if (facts.family.isEmpty())
            facts.family = readName (file, *name, 1);
        facts.style = readName (file, *name, 17);
        if (facts.style.isEmpty())
            facts.style = readName (file, *name, 2);
    }
    // With 1000 units per em, ascender 900 and descender -350, the height is 1250 and the result
    // 0.8.
    facts.emPerHeight = (float) *unitsPerEm / (float) (*ascender - *descender);
    facts.characterRuns = std::move (*runs);
    return facts;
}

bool FontFileFacts::mapsCharacter (juce::juce_wchar character) const noexcept
{
    // Finds the first run starting after the character, so only the run before it can contain it.
    // With runs 32-126 and 160-255, character 130 lands on the first, which ends at 126, and is
    // not mapped; character 20 has no run before it.
    const auto after = std::upper_bound (characterRuns.begin(), characterRuns.end(), character,
                                         [] (juce::juce_wchar c, const auto& run) { return c < run.first; });
    return after != characterRuns.begin() && character <= std::prev (after)->second;
}
} // namespace pemo::ui
