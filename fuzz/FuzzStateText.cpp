// State text as a hostile host project, preset or default state file could hold it: the
// reader, the migration, and the way back out as the plug-in writes it.
#include "StateVersioning.h"
#include "StateXml.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
// JUCE's binary XML block, as a host hands the plug-in its chunk.
juce::MemoryBlock blockOf (const void* text, std::size_t size)
{
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian (0x21324356u),
                                    juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (size)) };
    juce::MemoryBlock block (header, sizeof (header));
    block.append (text, size);
    block.append ("", 1);
    return block;
}

// What the plug-in makes of a tree that came in, and writes out again.
std::unique_ptr<juce::XmlElement> migrated (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    skiv::migrateState (tree);
    return tree.createXml();
}

// As the chunk holds it.
juce::String oneLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine());
}

void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    // The bytes as a host hands over a chunk, and as text read from a file (zero-terminated, so
    // that decoding broken UTF-8 cannot read past them).
    const auto block = blockOf (data, size);
    const auto fromChunk = skiv::readStateBlock (block.getData(), block.getSize());
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto fromFile = skiv::parseStateXml (juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size()));

    for (const auto* xml : { fromChunk.get(), fromFile.get() })
    {
        if (xml == nullptr)
            continue;
        check (skiv::isWithinStateTextLimits (*xml));

        // Whatever got in goes out as a chunk and a default state file that read back, to the
        // same tree, unless what the migration added carried it past the limits.
        const auto written = migrated (*xml);
        check (written != nullptr);
        const auto text = oneLine (*written);
        const auto again = blockOf (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const auto reread = skiv::readStateBlock (again.getData(), again.getSize());
        check ((reread != nullptr) == skiv::isWithinStateTextLimits (*written));
        if (reread == nullptr)
            continue;
        check (oneLine (*migrated (*reread)) == text);

        const auto file = juce::ValueTree::fromXml (*reread).createXml();
        check (file != nullptr && skiv::parseStateXml (file->toString()) != nullptr);
    }
    return 0;
}
