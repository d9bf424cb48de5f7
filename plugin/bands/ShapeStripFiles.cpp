// ShapeStrip: SAVE and LOAD of user curve files, the file chooser and the alert window.
#include "ShapeStrip.h"

#include "CurveFile.h"
#include "SkivPalette.h"

namespace
{
constexpr auto boxTitle = "Pemo Skiv";
constexpr auto curvePattern = "*.pmskiv";

juce::String bandWord (int band)
{
    return band == 0 ? "Low" : band == 2 ? "High" : "Mid";
}
} // namespace

void ShapeStrip::saveCurveToFile()
{
    if (chooseFile == nullptr)
        return;

    const auto proposed = CurveFile::curvesFolder().getChildFile (
        CurveFile::sanitiseName (bandWord (curveEditor.getBand()) + " curve") + CurveFile::fileExtension);

    using Flags = juce::FileBrowserComponent;
    chooseFile ({ "Save curve", proposed, curvePattern, Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting },
                [strip = SafePointer<ShapeStrip> (this)] (const juce::File& file) {
                    if (strip != nullptr)
                        strip->saveCurveTo (file);
                });
}

void ShapeStrip::loadCurveFromFile()
{
    if (chooseFile == nullptr)
        return;

    using Flags = juce::FileBrowserComponent;
    chooseFile ({ "Load curve", CurveFile::curvesFolder(), curvePattern, Flags::openMode | Flags::canSelectFiles },
                [strip = SafePointer<ShapeStrip> (this)] (const juce::File& file) {
                    if (strip != nullptr)
                        strip->loadCurveFrom (file);
                });
}

void ShapeStrip::saveCurveTo (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // The chooser warned about the name it returned when a file of it was there. Any other
    // file, one of the name the extension makes or one put there since, nobody has been asked
    // about: the curve takes the name only while it is free, else the strip asks.
    const auto file = chosen.withFileExtension (CurveFile::fileExtension);
    if (file == chosen && file.exists())
        replaceCurveFile (file);
    else
        writeNewCurveFile (file);
}

void ShapeStrip::replaceCurveFile (const juce::File& file)
{
    juce::String error;
    if (! CurveFile::save (curveEditor.getPoints(), file.getFileNameWithoutExtension(), file, error))
        showError (error);
}

void ShapeStrip::writeNewCurveFile (const juce::File& file)
{
    juce::String error;
    switch (CurveFile::saveAsNew (curveEditor.getPoints(), file.getFileNameWithoutExtension(), file, error))
    {
        case CurveFile::NewFile::saved:
            break;
        case CurveFile::NewFile::alreadyExists:
            showMessageBox ("There's already a file called " + file.getFullPathName() + ".\n\nDo you want to replace it?",
                            "Replace", "Cancel", [this, file] { replaceCurveFile (file); });
            break;
        case CurveFile::NewFile::failed:
            showError (error);
            break;
    }
}

void ShapeStrip::loadCurveFrom (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto result = CurveFile::load (chosen);
    if (! result.loaded)
    {
        showError (result.error);
        return;
    }

    undoManager.beginNewTransaction ("Load curve: " + result.name);
    curveEditor.setPoints (result.points);
    if (onCurveApplied != nullptr)
        onCurveApplied();
}

//==============================================================================
void ShapeStrip::launchNativeChooser (const FileRequest& request, FileChosen chosen)
{
    // One chooser at a time: destroying the previous one closes its dialog, and its callback
    // never runs.
    fileChooser.reset();
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns, true, false, nullptr);
    fileChooser->launchAsync (request.flags, [chosen = std::move (chosen)] (const juce::FileChooser& chooser) {
        chosen (chooser.getResult());
    });
}

void ShapeStrip::showError (const juce::String& message)
{
    showMessageBox (message, "OK", {}, nullptr);
}

void ShapeStrip::showMessageBox (const juce::String& message, const juce::String& firstButton,
                                 const juce::String& secondButton, std::function<void()> onFirstButton)
{
    // Only one box: a box still open from before goes first (destroying it ends its modal state
    // and its callback finds it gone).
    messageBox.reset();

    auto& look = getLookAndFeel();
    const int buttons = secondButton.isEmpty() ? 1 : 2;
    messageBox.reset (look.createAlertWindow (boxTitle, message, firstButton, secondButton, {},
                                              juce::MessageBoxIconType::WarningIcon, buttons, this));
    // In the plug-in's look and colours rather than the framework's default ones.
    messageBox->setLookAndFeel (&look);
    messageBox->setColour (juce::AlertWindow::backgroundColourId, skiv::palette::surface);
    messageBox->setColour (juce::AlertWindow::textColourId, skiv::palette::text);
    messageBox->setColour (juce::AlertWindow::outlineColourId, skiv::palette::outline);
    for (auto* child : messageBox->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->setColour (juce::TextButton::buttonColourId, skiv::palette::card);
            button->setColour (juce::TextButton::textColourOffId, skiv::palette::cardText);
        }
    }

    // With two buttons the first one returns 1; a lone button, Escape and closing return 0.
    auto finished = [strip = SafePointer<ShapeStrip> (this), box = SafePointer<juce::AlertWindow> (messageBox.get()),
                     onFirst = std::move (onFirstButton)] (int result) {
        if (strip == nullptr || box == nullptr)
            return;
        strip->messageBox.reset();
        if (result == 1 && onFirst != nullptr)
            onFirst();
    };
    messageBox->enterModalState (true, juce::ModalCallbackFunction::create (std::move (finished)), false);
}
