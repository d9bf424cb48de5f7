// A whole preset file as a preset pack or a forum post could carry it: both readers, the
// folder sync's decode, the state inside the file as the plug-in takes it in, and the file as
// the library writes it again.
#include "PresetCodec.h"
#include "StateVersioning.h"
#include "StateXml.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using pemo::db::ByteView;
using pemo::db::PmPresetCodec;
using pemo::db::PresetFile;
using pemo::db::PresetInfo;

void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

bool sameInfo (const PresetInfo& info, const PresetFile& file)
{
    return info.product == file.product && info.pluginVersion == file.pluginVersion && info.name == file.name
        && info.author == file.author && info.description == file.description && info.tags == file.tags;
}

bool sameFile (const PresetFile& a, const PresetFile& b)
{
    return a.product == b.product && a.pluginVersion == b.pluginVersion && a.name == b.name && a.author == b.author
        && a.description == b.description && a.tags == b.tags && a.data == b.data;
}

ByteView viewOf (const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*> (text.data()), text.size() };
}

// The state bytes go to the processor as a host's chunk would: whatever it takes in, it can
// write out again and take back, unless what the migration added carried it past the limits.
void takeState (const pemo::db::Bytes& data)
{
    const auto xml = skiv::readStateBlock (data.data(), data.size());
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    skiv::migrateState (tree);
    const auto written = tree.createXml();
    check (written != nullptr);
    check ((skiv::parseStateXml (written->toString()) != nullptr) == skiv::isWithinStateTextLimits (*written));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const ByteView bytes (data, size);

    const auto info = PmPresetCodec::decodeInfo (bytes);
    const auto file = PmPresetCodec::decodeFile (bytes);
    const PmPresetCodec codec ({ ".pmskivpreset" });
    const auto indexed = codec.decode (bytes, "/presets/Fallback name.pmskivpreset");

    // The sync indexes what the metadata reader takes, named after the file when it has no name.
    check (indexed.has_value() == info.has_value());
    if (info)
        check (indexed->name == (info->name.empty() ? "Fallback name" : info->name));
    // A file that loads is one the sync indexes, with the same metadata; every refusal says why.
    check (file.succeeded == file.error.empty());
    if (! file.succeeded)
        return 0;
    check (info && sameInfo (*info, file.file));

    // Written again as the library writes an updated preset, it reads back the same.
    const auto again = PmPresetCodec::decodeFile (viewOf (PmPresetCodec::encode (file.file)));
    check (again.succeeded && sameFile (again.file, file.file));

    takeState (file.file.data);
    return 0;
}
