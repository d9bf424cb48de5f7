#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::db
{
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A preset's metadata.
struct PresetInfo
{
    std::string product;
    std::string pluginVersion;
    std::string name;
    std::string author;
    std::string description;
    std::vector<std::string> tags;         // file order, no empty entries
};

// A whole preset: the metadata and the plug-in's state, which is opaque here.
struct PresetFile
{
    std::string product;
    std::string pluginVersion;
    std::string name;
    std::string author;
    std::string description;
    std::vector<std::string> tags;
    Bytes data;
};

struct LoadResult
{
    bool succeeded = false;
    std::string error;                     // the reason, shown to the user unchanged
    PresetFile file;                       // filled only on success
};

// Whether a reading of a whole file keeps its tags. A file may carry hundreds of thousands; a
// caller that has them already (from the index) or needs only the state leaves them out.
enum class FileTags
{
    read,
    leftOut
};

// What the folder sync needs of a preset format.
class PresetCodec
{
public:
    virtual ~PresetCodec() = default;
    virtual std::vector<std::string> extensions() const = 0;
    // Empty when the bytes are not a preset this codec accepts.
    virtual std::optional<PresetInfo> decode (ByteView bytes, const std::string& path) const = 0;
};

// The "pemo-preset" JSON format. The readers never throw: every failure is one message.
class PmPresetCodec : public PresetCodec
{
public:
    explicit PmPresetCodec (std::vector<std::string> extensionList);

    std::vector<std::string> extensions() const override;
    // The metadata, with the file's stem as the name when the file has none.
    std::optional<PresetInfo> decode (ByteView bytes, const std::string& path) const override;

    static std::string encode (const PresetFile& preset);
    static LoadResult decodeFile (ByteView bytes, FileTags tags = FileTags::read);
    static std::optional<PresetInfo> decodeInfo (ByteView bytes);

    // The first stage of both readers: the metadata and the still-encoded state text, or the
    // reason the file was refused.
    struct Parsed
    {
        std::string error;                 // empty on success
        PresetInfo info;
        std::string dataText;
    };
    static Parsed parse (ByteView bytes, FileTags tags = FileTags::read);

private:
    std::vector<std::string> extensionList;
};

std::string jsonQuote (std::string_view text);
std::string base64Encode (ByteView bytes);
std::optional<Bytes> base64Decode (std::string_view text);
// The file name up to its last dot; the whole name when the dot is its first character.
std::string stemOfPath (std::string_view path);
} // namespace pemo::db
