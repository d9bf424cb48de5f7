// State text as a hostile host project, preset or default state file could hold it: the
// reader, the migration, and the way back out as the plug-in writes it.
#include "StateVersioning.h"
#include "StateXml.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Counted without recursion: a tree the reader let through deeper than its limit is the fault
// looked for, and it must not crash here first.
bool isShallow (const juce::XmlElement& root)
{
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        if (level > 32)
            return false;
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, level + 1);
    }
    return true;
}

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

// What the plug-in makes of a tree that came in, and writes out again: the chunk's one line.
juce::String writtenAfterMigration (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    skiv::migrateState (tree);
    const auto written = tree.createXml();
    return written != nullptr ? written->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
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
        check (isShallow (*xml));

        // Whatever got in goes out as a chunk and a default state file that read back, to the
        // same tree.
        const auto written = writtenAfterMigration (*xml);
        const auto again = blockOf (written.toRawUTF8(), written.getNumBytesAsUTF8());
        const auto reread = skiv::readStateBlock (again.getData(), again.getSize());
        check (reread != nullptr);
        check (writtenAfterMigration (*reread) == written);

        const auto file = juce::ValueTree::fromXml (*reread).createXml();
        check (file != nullptr && skiv::parseStateXml (file->toString()) != nullptr);
    }
    return 0;
}
