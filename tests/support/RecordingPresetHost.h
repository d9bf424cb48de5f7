#pragma once

#include "PresetHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pemo::test
{
// Preset hosts for the preset UI's tests: they answer with what the test set and write down
// every call, in order, with its argument.
//
//   RecordingPresetHost host;
//   host.state = { 7, 8 };
//   ... the UI saves ...
//   EXPECT_EQ (host.describeCalls(), "productSlug, pluginVersion, captureState, setDefaultAuthor(Ann)");
//
// PlainRecordingHost keeps the interface's default (empty) presetLoaded and setDefaultAuthor,
// as a host may; RecordingPresetHost records those too and remembers what they were told, the
// way the plug-in's host does.
class PlainRecordingHost : public pemo::ui::presets::PresetHost
{
public:
    struct Call
    {
        std::string operation;             // the member function's name
        std::string text;                  // presetLoaded and setDefaultAuthor: the argument
        std::vector<std::uint8_t> bytes;   // applyState: the bytes given
    };

    // What the host answers.
    std::vector<std::uint8_t> state { 0x50, 0x4d, 0x01 };
    std::string slug = "pemo-skiv";
    std::string version = "2026.10.120";
    std::string author;

    std::vector<Call> calls;

    // "productSlug, captureState, applyState(3 bytes), presetLoaded(Warm Pad)"; empty for no call.
    std::string describeCalls() const
    {
        std::string text;
        for (const auto& call : calls)
        {
            if (! text.empty())
                text += ", ";
            text += call.operation;
            // Appended piece by piece: g++ 12 warns falsely about "(" + a temporary string.
            if (call.operation == "applyState")
                text.append ("(").append (std::to_string (call.bytes.size())).append (" bytes)");
            else if (call.operation == "presetLoaded" || call.operation == "setDefaultAuthor")
                text.append ("(").append (call.text).append (")");
        }
        return text;
    }

    void clearCalls() { calls.clear(); }

    std::vector<std::uint8_t> captureState() override
    {
        calls.push_back ({ "captureState", {}, {} });
        return state;
    }

    void applyState (const void* data, std::size_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        calls.push_back ({ "applyState", {}, std::vector<std::uint8_t> (bytes, bytes + size) });
    }

    std::string productSlug() override
    {
        calls.push_back ({ "productSlug", {}, {} });
        return slug;
    }

    std::string pluginVersion() override
    {
        calls.push_back ({ "pluginVersion", {}, {} });
        return version;
    }

    std::string defaultAuthor() override
    {
        calls.push_back ({ "defaultAuthor", {}, {} });
        return author;
    }
};

class RecordingPresetHost : public PlainRecordingHost
{
public:
    // What presetLoaded last said; setDefaultAuthor stores into author, so the next
    // defaultAuthor returns it.
    std::string loadedName;

    void presetLoaded (const std::string& name) override
    {
        calls.push_back ({ "presetLoaded", name, {} });
        loadedName = name;
    }

    void setDefaultAuthor (const std::string& newAuthor) override
    {
        calls.push_back ({ "setDefaultAuthor", newAuthor, {} });
        author = newAuthor;
    }
};
} // namespace pemo::test
