#pragma once

#include "CurveEditor.h"
#include "FactoryShapes.h"
#include "ShapeChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The row under the curve editor that puts ready-made curves on the selected band: one tab per
// factory shape category and one chip per shape of the category shown on the left, "SAVE" and
// "LOAD" of user curve files on the right. Whatever it writes goes through the curve editor, to
// the band the editor keeps it bound to, as one named undo step ("Shape: Fade",
// "Load curve: mine"). It paints nothing itself: the editor's background shows between its
// children. Message thread.
//
// Files are picked through chooseFile, a native juce::FileChooser unless replaced, and only one
// chooser is open at a time. Failures and questions come up in one alert window the strip owns:
// a new one dismisses the one before.
class ShapeStrip : public juce::Component
{
public:
    // Neither is owned: both outlive the strip.
    ShapeStrip (CurveEditor& curveEditor, juce::UndoManager& undoManager, std::function<void()> onCurveApplied);
    ~ShapeStrip() override;

    // After a shape or a loaded curve was written.
    std::function<void()> onCurveApplied;

    // What SAVE and LOAD ask a file chooser for.
    struct FileRequest
    {
        juce::String title;
        juce::File initialFile; // the proposed file (save) or the folder to open in (load)
        juce::String patterns;
        int flags = 0; // juce::FileBrowserComponent flags
    };
    using FileChosen = std::function<void (const juce::File&)>;
    // Shows a chooser for the request and calls back with the file picked, or with the empty
    // file when the user cancelled. A save chooser asks before it returns an existing file. The
    // callback does nothing once the strip is gone. Set at construction to the native chooser.
    std::function<void (const FileRequest&, FileChosen)> chooseFile;

    // The colour of the band now selected.
    void setBandColour (juce::Colour colour);
    juce::Colour getBandColour() const noexcept { return bandColour; }
    // Re-reads the palette (after a theme change).
    void setAccentColour();

    // The category the tabs and chips show. A new strip opens on the one last chosen in any
    // strip of the process.
    int getCurrentCategory() const noexcept { return currentCategory; }
    static inline int lastCategory = 0;

    // The children, for tests.
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    const juce::OwnedArray<juce::TextButton>& getCategoryTabs() const noexcept { return categoryTabs; }
    const juce::OwnedArray<ShapeChip>& getChips() const noexcept { return chips; }
    // The alert window open now: an error, or the question before replacing a file.
    juce::AlertWindow* getMessageBox() const noexcept { return messageBox.get(); }

    void resized() override;

    // The roads behind SAVE and LOAD once a file was picked (the empty file: cancelled).
    void saveCurveTo (const juce::File& chosen);
    void loadCurveFrom (const juce::File& chosen);

    // The text colour of the selected tab on a band colour.
    static juce::Colour selectedTabTextColour (juce::Colour band);

private:
    void selectCategory (int index);
    void rebuildChips();
    void refreshTabColours();
    void applyShape (const skiv::FactoryShape& shape);
    void saveCurveToFile();
    void loadCurveFromFile();
    // The curve into the file whatever is there, or only while nothing is (else it asks).
    void replaceCurveFile (const juce::File& file);
    void writeNewCurveFile (const juce::File& file);
    void launchNativeChooser (const FileRequest& request, FileChosen chosen);
    // Replaces the open alert window. With a second button, onFirstButton runs when the first
    // one is pressed.
    void showMessageBox (const juce::String& message, const juce::String& firstButton,
                         const juce::String& secondButton, std::function<void()> onFirstButton);
    void showError (const juce::String& message);

    CurveEditor& curveEditor;
    juce::UndoManager& undoManager;
    int currentCategory = 0;
    juce::Colour bandColour { 0xFFFF2D78u };
    juce::OwnedArray<juce::TextButton> categoryTabs;
    juce::OwnedArray<ShapeChip> chips;
    juce::TextButton saveButton { "SAVE" }, loadButton { "LOAD" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::AlertWindow> messageBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};
