#pragma once

// The preset browser's nested components. Include it where they are used (the browser's own
// files and tests); owners of a browser need only PresetBrowser.h.
#include "PresetBrowser.h"
#include "TagEditor.h"

namespace pemo::ui::presets
{
// The search field. Cursor up and down and page up and down move the list's selection (one and
// ten rows) while the text keeps the keyboard focus; Return loads, Escape closes (wired by the
// browser).
class PresetBrowser::SearchBox : public juce::TextEditor
{
public:
    explicit SearchBox (PresetBrowser& browser);
    bool keyPressed (const juce::KeyPress& key) override;

private:
    PresetBrowser& browser;
};

// The tag filter chips: one per tag of the current result (the most used, at most the list
// state's tag limit), "<tag>  <count>", wrapping into lines; a click switches the tag's filter.
// Every tag has its place in the flow, but chips are made only for those in the viewport's
// view, and go again when scrolled out of it: however many tags there are, the flow costs what
// its view shows.
class PresetBrowser::ChipFlow : public juce::Component
{
public:
    explicit ChipFlow (PresetBrowser& browser);
    ~ChipFlow() override;

    // After new results: new chips only when the tags changed, then texts, colours and layout.
    void rebuild();
    // Places the tags for the width and sizes the flow; the height of the lines.
    int layout (int width);
    void recolour();
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

    // The tags in the flow, in order, and where each goes.
    int getNumTags() const noexcept { return (int) entries.size(); }
    juce::Rectangle<int> getTagBounds (int index) const noexcept;
    // The chips made, those in view, in the tags' order.
    int getNumChips() const noexcept;
    juce::TextButton* getChip (int index) const noexcept;

private:
    struct Entry
    {
        std::string tag;
        juce::String text;
        int width = 0;
        juce::Rectangle<int> bounds;
        std::unique_ptr<juce::TextButton> chip;    // while in view
    };

    // Chips for the tags in view, none for the others.
    void showChipsInView();
    void makeChip (Entry& entry);
    void colourChip (Entry& entry);
    void removeChips();

    PresetBrowser& browser;
    ChipLookAndFeel look;
    std::vector<Entry> entries;
};

// One row of the list: name, author, a "FACTORY" badge for factory presets, and the tag chips
// right-aligned in at most half of the row. Chips are made for the tags that fit only, taken
// from the row's last tags: however many tags a preset carries, a row costs the same.
class PresetBrowser::RowComponent : public juce::Component
{
public:
    // The tags chips are laid out from: the row's last ones. A chip is at least 22 px wide with
    // its gap, so far fewer than these fit in half of any row.
    static constexpr size_t maxChipTags = 64;

    explicit RowComponent (PresetBrowser& browser);
    ~RowComponent() override;

    void update (int index, const pemo::db::PresetRow& row, bool selected);

    // The chips shown, in the row's tag order.
    int getNumChips() const noexcept { return (int) chips.size(); }
    juce::TextButton* getChip (int index) const noexcept;
    // A copy of the row, its tags cut to the last maxChipTags.
    const pemo::db::PresetRow& getRow() const noexcept { return row; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void removeChips();
    // Which tags fit, chips for exactly those (made anew only when they change), and where.
    void layoutChips();
    void recolourChips();

    PresetBrowser& browser;
    int rowIndex = -1;
    pemo::db::PresetRow row;
    bool selected = false;
    std::vector<std::string> chipTags;     // the tags that have a chip, one per chip
    std::vector<std::unique_ptr<juce::TextButton>> chips;
};

// The form over the whole panel in which a preset is named and described: to save the current
// state as a new preset (save mode) or to change an existing user preset's details (edit
// mode). The browser's commit does the saving and tells the card what went wrong. When a save
// was refused because the preset exists, the card's button turns into "OVERWRITE"; that
// confirmation belongs to the refused name, and editing the name takes it back.
class PresetBrowser::SaveCard : public juce::Component
{
public:
    static constexpr int saveMode = 0;
    static constexpr int editMode = 1;

    explicit SaveCard (PresetBrowser& browser);
    ~SaveCard() override;

    void open (int mode, pemo::db::PresetInfo prefill, const std::string& editedPath);
    // The fields trimmed, and the tags (taking over what is still typed in the tag field).
    pemo::db::PresetInfo collect();
    void setNotice (const juce::String& message, bool overwriteArmed);
    void setSuggestions (std::vector<std::string> tags);
    void recolour();

    int getMode() const noexcept { return mode; }
    const std::string& getEditedPath() const noexcept { return editedPath; }
    const juce::String& getNotice() const noexcept { return notice; }
    // Armed, and still for the name that was refused.
    bool isOverwriteArmed();
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::TextEditor& getAuthorField() noexcept { return authorField; }
    juce::TextEditor& getDescriptionField() noexcept { return descriptionField; }
    TagEditor& getTagEditor() noexcept { return tagEditor; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<int> getFooter() const noexcept { return footer; }

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    // A one-line field: Shift+Return saves, Return moves on to the next field, Escape cancels.
    class Field : public juce::TextEditor
    {
    public:
        Field (SaveCard& card, const juce::String& placeholder);
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        SaveCard& card;
    };

    void layoutOneColumn (juce::Rectangle<int> area);
    void layoutTwoColumns (juce::Rectangle<int> area);
    void placeFooter (juce::Rectangle<int> footerArea);
    void nameEdited();
    void updateSaveButtonText();
    juce::String saveButtonText() const;

    Field nameField;
    Field authorField;
    Field descriptionField;
    TagEditor tagEditor;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton cancelButton { "CANCEL" };
    bool overwriteArmed = false;
    juce::Rectangle<int> footer;
    PresetBrowser& browser;
    int mode = saveMode;
    std::string editedPath;
    juce::String notice;
    std::string refusedName;               // the name the overwrite confirmation was given for
    std::vector<std::unique_ptr<pemo::ui::ButtonPopAnimation>> popAnimations;
};
} // namespace pemo::ui::presets
