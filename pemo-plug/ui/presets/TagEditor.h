#pragma once

#include "ChipLookAndFeel.h"
#include "FoldedTagIndex.h"
#include "NeoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pemo::ui::presets
{
// Edits a preset's tag list: one removable chip per tag, then a one-line field where new tags
// are typed. Chips are made for the tags whose place lies within the tag editor's bounds only:
// whatever lies below them is not laid out and gets no chip, so a preset of hundreds of
// thousands of tags costs what one of a few dozen does, while every tag stays in the list. Return or a comma turns the typed text into tags; while typing, a popup under the
// field offers up to six tags of the vocabulary the owner supplies (prefix matches first), taken
// with Return, Tab or a click. A chip's click or Backspace in an empty field removes a tag.
// Tags compare without regard to ASCII case; a tag typed in another case takes the
// vocabulary's spelling.
//
// The popup is a hidden child of the host given to the constructor (the save card), so it can
// reach below the tag editor's own bounds; the host must outlive the tag editor. The tag editor
// lays out within its bounds and never resizes itself: one row of chips needs 46 px, every
// further row 32 px more. Message thread only.
class TagEditor : public juce::Component
{
public:
    // Everything is drawn in transparent black until the owner sets these.
    struct Colours
    {
        juce::Colour background;           // fill of the tag editor
        juce::Colour outline;              // its 1 px outline and the field's outline
        juce::Colour chip;                 // chips, when there is no tagColour
        juce::Colour chipOutline;
        juce::Colour chipText;
        juce::Colour inputBackground;      // the field
        juce::Colour inputText;            // field text, also while selected
        juce::Colour caret;
        juce::Colour popupBackground;
        juce::Colour popupOutline;
        juce::Colour popupText;
        juce::Colour accent;               // highlighted popup row, focused outline, selection at 0.35
        juce::Colour popupHighlightedText;
        juce::Colour placeholderText;      // the empty field's hint
    };

    explicit TagEditor (juce::Component& popupHost);
    ~TagEditor() override;

    // Every font of the tag editor, when set; the kit font otherwise.
    std::function<juce::Font (float height, bool bold)> fontProvider;
    // Each chip's colour, when set (its text then is near-white or near-black). Consulted when
    // chips are made and colours applied: set it before the tags and colours.
    std::function<juce::Colour (const std::string& tag)> tagColour;
    // Shift+Return in the field.
    std::function<void()> onSubmit;
    // Escape in the field while no popup is shown.
    std::function<void()> onEscape;

    // Replaces the tags, cleaned as typed input is (trimmed, no empty ones, no duplicates);
    // clears the field and closes the popup.
    void setTags (std::vector<std::string> newTags);
    // The tags, after taking over whatever text is still in the field.
    std::vector<std::string> getTags();
    // The vocabulary offered while typing (the tags the library knows).
    void setSuggestions (std::vector<std::string> vocabulary);
    void setColours (const Colours& newColours);
    void focusInput();

    // For the owner's focus order and for tests.
    juce::TextEditor& getInput() noexcept;
    juce::Component& getPopup() noexcept;
    // The chips made: those of the first tags, as many as lie within the bounds.
    int getNumChips() const noexcept { return (int) chips.size(); }
    juce::TextButton* getChip (int index) const noexcept;
    // What the popup lists, and the index of its highlighted row (-1 for none).
    const std::vector<std::string>& getShownSuggestions() const noexcept { return filtered; }
    int getHighlightedSuggestion() const noexcept { return highlighted; }
    bool isPopupShowing() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    class Input : public juce::TextEditor
    {
    public:
        explicit Input (TagEditor& owner);
        bool keyPressed (const juce::KeyPress& key) override;
        void focusLost (FocusChangeType cause) override;

    private:
        TagEditor& owner;
    };

    // Draws its owner's suggestions; takes clicks but never the keyboard focus, so the field
    // keeps it while the user picks a row.
    class Popup : public juce::Component
    {
    public:
        explicit Popup (TagEditor& owner);
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        // The row under a y position, -1 for none.
        int rowAt (int y) const;

        TagEditor& owner;
    };

    juce::Font fontFor (float height, bool bold) const;

    bool appendTag (std::string tag);
    // Whether list[from], trimmed already, with that FoldedTagIndex hash, is kept: given the
    // library's spelling, moved to list[to] (to <= from, the end of the tags kept so far) and
    // taken into the index; false for an empty tag or a duplicate.
    bool keepTag (std::vector<std::string>& list, std::size_t from, std::size_t to, std::uint64_t hash);
    void addTag (const std::string& text);
    void commitInput();
    void removeTag (std::size_t index);
    void removeChip (const juce::TextButton* chip);
    void acceptSuggestion (int index);
    void rebuildChips();
    void layoutChildren();
    // Chips for the first count tags, no more.
    void keepChips (size_t count);
    std::unique_ptr<juce::TextButton> makeChip (const std::string& tag);
    void updateSuggestions();
    void showPopup();
    void hidePopup();
    bool handleKey (const juce::KeyPress& key);
    void applyColours();
    void applyFieldColours();
    void applyChipColours();
    void colourChip (juce::TextButton& chip, const std::string& tag);
    void clearInput();

    juce::Component& popupHost;
    ChipLookAndFeel chipLook;
    pemo::ui::NeoLookAndFeel inputLook;
    Colours colours;
    std::vector<std::string> tags;
    FoldedTagIndex tagIndex;               // over tags: a duplicate is found at once
    std::vector<std::string> suggestions;  // sorted by their ASCII-folded bytes
    std::vector<std::string> foldedSuggestions; // the same, folded
    FoldedTagIndex spellings;              // over suggestions: the first that folds as a text does
    std::vector<std::string> filtered;     // at most six
    int highlighted = -1;
    std::vector<std::unique_ptr<juce::TextButton>> chips; // chips[i] stands for tags[i]
    std::unique_ptr<Input> input;
    std::unique_ptr<Popup> popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagEditor)
};
} // namespace pemo::ui::presets
