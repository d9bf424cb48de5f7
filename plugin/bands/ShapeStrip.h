#pragma once

#include "CurveEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The row under the curve editor that puts ready-made curves on the selected band: the factory
// shapes as chips on the left, "SAVE" and "LOAD" of user curve files on the right. Whatever it
// writes goes through the curve editor, to the band the editor keeps it bound to, as one named
// undo step. Message thread.
//
// For now the strip shows no shape chips, and SAVE and LOAD stay disabled: the factory shapes
// and the curve files are not wired into it yet.
class ShapeStrip : public juce::Component
{
public:
    // Neither is owned: both outlive the strip.
    ShapeStrip (CurveEditor& curveEditor, juce::UndoManager& undoManager, std::function<void()> onCurveApplied);
    ~ShapeStrip() override;

    // After a shape or a loaded curve was written.
    std::function<void()> onCurveApplied;

    // The colour of the band now selected.
    void setBandColour (juce::Colour colour);
    juce::Colour getBandColour() const noexcept { return bandColour; }
    // Re-reads the palette (after a theme change).
    void setAccentColour();

    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }

    void resized() override;

private:
    CurveEditor& curveEditor;
    juce::UndoManager& undoManager;
    juce::Colour bandColour { 0xFFFF2D78u };
    juce::TextButton saveButton { "SAVE" }, loadButton { "LOAD" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};
