#pragma once

#include "IconButton.h"
#include "PresetHost.h"
#include "PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace pemo::ui::presets
{
// The compact preset control of a plug-in's header: "Previous preset", the current preset's
// name (and "by " its author), "Next preset" and "Save preset". The arrows step through the
// library's first 500 presets in its order for an empty query and load the neighbour through
// the preset host; the name and the save icon are handed to the owner (which opens its preset
// browser or its save card). The bar reads the library and never writes to it. Message thread.
class PresetBar : public juce::Component
{
public:
    // Each id is backed by the kit palette id beside it when neither the bar nor its
    // look-and-feel sets it.
    enum ColourIds : int
    {
        backgroundColourId = 0x6bc40000,    // bar and button background; kit backdrop
        outlineColourId = 0x6bc40001,       // 1 px outline; kit accent
        separatorColourId = 0x6bc40002,     // the three 1 px separators; kit outline
        textColourId = 0x6bc40003,          // icons, base of the name colour; kit accent
        secondaryTextColourId = 0x6bc40004  // "by " and the author; kit muted text
    };
    static constexpr int numColours = 5;
    using Colours = std::array<juce::Colour, numColours>;

    // What the arrows step through and which row is shown. The list is read without tags; the
    // current row carries the tags it was given (the save icon hands them to the owner's card).
    struct Navigation
    {
        std::optional<pemo::db::PresetRow> current;
        std::vector<pemo::db::PresetRow> list;
        std::int64_t listVersion = 0; // the library's change counter when list was read
        bool listValid = false;

        // The current row's path, or empty.
        std::string currentPath() const;
        bool needsReload (std::int64_t version) const noexcept { return ! listValid || version != listVersion; }
        // Takes a new list; a current row found in it by path takes the fresh row's fields but
        // keeps its tags.
        void setList (std::vector<pemo::db::PresetRow> rows, std::int64_t version);
        // The row before (direction < 0) or after the current one; from a row not in the list,
        // the last or the first. No wrap-around.
        std::optional<pemo::db::PresetRow> pickNeighbour (int direction) const;
    };

    // What a look-and-feel may take over: the space around the bar's content, and its outline.
    // The bar finds it by a cast of its current look-and-feel.
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual juce::BorderSize<int> getPresetBarBorder (const PresetBar& bar) = 0;
        virtual void drawPresetBarOutline (juce::Graphics& g, PresetBar& bar, juce::Rectangle<int> content) = 0;
    };

    // Where the name and "by " author go in the text area, and what of each is drawn there.
    struct TextLayout
    {
        juce::String name;                 // the preset's name, else the placeholder
        bool placeholderShown = false;
        juce::Rectangle<float> nameBox;
        juce::String nameShown;            // name as drawn in its box: cut with "..." when too long
        bool authorShown = false;          // only for a preset with both a name and an author
        juce::String author;               // "by " and the author
        juce::Rectangle<float> authorBox;
        juce::String authorDrawn;          // author as drawn in its box
    };

    // The name keeps the room of a space and the author text, and is cut first; when that room
    // alone is wider than the area, the name gets no width and the author is cut instead. Pure.
    static TextLayout layoutText (juce::Rectangle<int> textArea, const juce::String& presetName,
                                  const juce::String& presetAuthor, const juce::String& placeholderText);
    // The text as drawText shows it in that width with ellipses on: whole, or cut and ended
    // with "..." (the same glyph arrangement, read back).
    static juce::String fittedText (const juce::Font& font, const juce::String& text, float width);

    // Neither is owned: both outlive the bar. The placeholder shows while no preset is current.
    PresetBar (pemo::db::PresetLibrary& library, PresetHost& host, const juce::String& placeholder);
    ~PresetBar() override;

    // A press on the name.
    std::function<void()> onNameClicked;
    // The save icon, with the current row (none when no preset is current).
    std::function<void (std::optional<pemo::db::PresetRow>)> onSave;
    // After an arrow loaded a preset and applied it through the host.
    std::function<void (const pemo::db::PresetRow&)> onPresetChanged;

    // Any row, even one the library does not know: it is shown by its name and author.
    void setCurrentPreset (const pemo::db::PresetRow& row);
    void clearCurrentPreset();
    const std::optional<pemo::db::PresetRow>& getCurrentPreset() const noexcept { return navigation.current; }
    // The name and author as paint draws them now.
    TextLayout currentTextLayout() const;

    // Reads the list again when the library changed since the last read (one atomic load
    // otherwise). Meant for the owner's timer.
    void refresh();

    // The five colours in id order.
    void setColours (const Colours& colours);
    // Back to the look-and-feel's or the kit's colours.
    void resetColours();
    // The five colours that apply when nothing is set: the kit palette's, in id order.
    static Colours defaultColours();
    juce::Colour colourFor (int colourId) const;
    static int fallbackColourId (int colourId) noexcept;
    // The name's colour: the text colour made to reach 7:1 on the background.
    juce::Colour nameColour() const;
    static juce::Font fontFor (float height, bool bold);

    // The bar less the look-and-feel's border, when it gives one.
    juce::Rectangle<int> contentBounds() const;
    // Where the name is drawn and pressed: the content less 30 px on the left and 60 on the right.
    juce::Rectangle<int> nameArea() const;
    // The name area less 10 px on each side.
    juce::Rectangle<int> textArea() const;

    pemo::ui::IconButton& getPreviousButton() noexcept { return previousButton; }
    pemo::ui::IconButton& getNextButton() noexcept { return nextButton; }
    pemo::ui::IconButton& getSaveButton() noexcept { return saveButton; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;

private:
    void reloadList();
    void step (int direction);
    void updateArrows();
    void updateButtonColours();
    LookAndFeelMethods* barLookAndFeel() const;

    pemo::db::PresetLibrary& library;
    PresetHost& host;
    juce::String placeholder;
    Navigation navigation;
    pemo::ui::IconButton previousButton, nextButton, saveButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace pemo::ui::presets
