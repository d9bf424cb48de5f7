#pragma once

#include "TagEditor.h"

#include "PeerInput.h"

#include <string>
#include <vector>

namespace pemo::test
{
// The tag editor in a host that stands for the save card: the popup's parent, wanting the
// keyboard focus as the card does (so a popup that took focus would show). The tag editor sits
// at (20, 30), 300 x 46, with its callbacks counted.
struct TagEditorCard : juce::Component
{
    pemo::ui::presets::TagEditor tags { *this };
    int focusGains = 0;
    int submits = 0;
    int escapes = 0;

    TagEditorCard()
    {
        setWantsKeyboardFocus (true);
        addAndMakeVisible (tags);
        tags.setBounds (20, 30, 300, 46);
        tags.onSubmit = [this] { ++submits; };
        tags.onEscape = [this] { ++escapes; };
        setSize (400, 260);
    }

    void focusGained (FocusChangeType) override { ++focusGains; }

    // Text arriving in the field as typing would bring it (the change is announced
    // asynchronously, as the text editor does).
    void typeText (const std::string& utf8)
    {
        tags.getInput().setText (juce::String::fromUTF8 (utf8.c_str(), (int) utf8.size()), true);
        runPendingMessages();
    }

    std::string shown() const
    {
        std::string text;
        for (const auto& s : tags.getShownSuggestions())
            text += (text.empty() ? "" : ", ") + s;
        return text;
    }
};

// The tags as the chips show them, without taking over the field's text as getTags does.
inline std::string chipTags (const pemo::ui::presets::TagEditor& tags)
{
    std::string text;
    for (int i = 0; i < tags.getNumChips(); ++i)
    {
        const auto label = tags.getChip (i)->getButtonText().dropLastCharacters (3);
        text += (text.empty() ? "" : ", ") + label.toStdString();
    }
    return text;
}

inline std::string joined (const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& s : items)
        text += (text.empty() ? "" : ", ") + s;
    return text;
}
} // namespace pemo::test
