#pragma once

#include "PresetBar.h"
#include "SkivIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The strip across the top of the editor: the maker's logo and the title "SKIV", the subtitle
// with "EDITING: " and the selected band's name under it, the preset bar in the middle, the
// "INITIALIZE" button beside it and the undo, redo and settings buttons at the right end. The
// title, logo and editing label take the selected band's colour. Every button only runs a
// callback that the editor sets; the strip decides nothing itself.
class SkivHeaderBar : public juce::Component
{
public:
    // Both go to the preset bar; neither is owned.
    SkivHeaderBar (pemo::db::PresetLibrary& library, pemo::ui::presets::PresetHost& host);
    ~SkivHeaderBar() override;

    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onSettings;
    std::function<void()> onInitialize;

    void setUndoRedoEnabled (bool canUndo, bool canRedo);
    // The band shown in the editing label, and its colour (made readable on the background).
    void setEditingBand (int band, juce::Colour colour);
    // Re-reads the palette (after a theme change); keeps the band colour.
    void refreshColours();
    // One editor tick: the preset bar re-reads its list when the library changed.
    void tick();

    juce::Colour getAccentColour() const noexcept { return accentColour; }
    const juce::Drawable* getLogo() const noexcept { return logo.get(); }

    // The logo's place in the area: scaled so that its letters match the title's capitals,
    // at the left, centred vertically.
    juce::Rectangle<int> logoBounds (juce::Rectangle<int> area);
    // Where everything after the logo, title and separator starts.
    int titleRight();
    // Where the subtitle line starts; the editing label is 16 px lower.
    int textTop() const noexcept;

    // The logo's SVG markup: a single colour ("currentColor") in the view box 12 87 583 206,
    // letters 156.7 units tall standing on y = 253.4.
    static const char* logoSvg();
    static juce::Font titleFont();
    static juce::Font subtitleFont();

    skiv::IconButton& getUndoButton() noexcept { return undoButton; }
    skiv::IconButton& getRedoButton() noexcept { return redoButton; }
    skiv::IconButton& getSettingsButton() noexcept { return settingsButton; }
    juce::TextButton& getInitializeButton() noexcept { return initializeButton; }
    juce::Label& getEditingLabel() noexcept { return editingLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The logo's own bounds; the view box when there is no logo.
    juce::Rectangle<float> logoOwnBounds() const;
    void rebuildLogo();

    juce::Colour accentColour { 0xFFEDEDEDu };
    std::unique_ptr<juce::Drawable> logo;
    juce::Label editingLabel;
    skiv::IconButton undoButton, redoButton, settingsButton;

public:
    // For the editor, which wires it (its callbacks, the current preset).
    pemo::ui::presets::PresetBar presetBar;

private:
    juce::TextButton initializeButton { "INITIALIZE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkivHeaderBar)
};
