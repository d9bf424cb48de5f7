// What the editor does for the user: band selection and accents, the themes panel, the keys,
// undo and redo, and the header's actions.
#include "PemoSkivEditor.h"

#include "SkivPalette.h"
#include "SkivSettings.h"

namespace palette = skiv::palette;

void PemoSkivEditor::selectBand (int band)
{
    selectedBand = band;
    processor.setSelectedBand (band);
    curveEditor.bindToBand (band);
    bandRow.setBand (band);
    spectrumAnalyzer.selectedBand = band;
    spectrumAnalyzer.repaint();
    scope.setSelectedBand (band);
    applyBandAccent (band);
    repaint();
}

int PemoSkivEditor::activeOrMid (int band) const
{
    return processor.isBandActive (band) ? band : Band::Mid;
}

void PemoSkivEditor::applyBandAccent (int band)
{
    const auto colour = PemoSkivLookAndFeel::bandColour (band);
    const auto readable = PemoSkivLookAndFeel::ensureContrast (colour, palette::background, 3.0f);
    spectrumAnalyzer.accentColour = colour;
    spectrumAnalyzer.repaint();
    shapeStrip.setBandColour (colour);
    bandRow.setAccentColour (colour, readable);
    headerBar.setEditingBand (band, colour);
    if (presetBrowser != nullptr)
        presetBrowser->setColours (PemoSkivLookAndFeel::presetBrowserColours (colour));
}

//==============================================================================
void PemoSkivEditor::toggleThemePanel()
{
    if (themePanel != nullptr)
    {
        // The theme goes into the settings when the panel closes, not on every change.
        SkivSettings::setTheme (skiv::theme::bandColours());
        removeChildComponent (themePanel.get());
        themePanel.reset();
        if (isShowing())
            grabKeyboardFocus();
        rearmUpdateNotice();
        return;
    }

    themePanel = std::make_unique<SkivThemePanel> (skiv::theme::bandColours(), updateClient);
    themePanel->onThemeChanged = [this] (const skiv::theme::ThemeConfig& config) { applyThemeConfig (config); };
    themePanel->onClose = [this] { toggleThemePanel(); };
    themePanel->onShowUpdate = [this] {
        // Closing the panel destroys this callback: only the editor is used afterwards.
        auto* editor = this;
        editor->toggleThemePanel();
        editor->updatePrompt.resetShown();
        editor->updatePrompt.tick();
    };
    themePanel->onSaveDefault = [this] { return processor.saveDefaultState(); };
    themePanel->onClearDefault = [this] { return processor.deleteDefaultState(); };
    themePanel->onHasDefault = [this] { return processor.hasDefaultState(); };

    addAndMakeVisible (*themePanel);
    themePanel->setBounds (getLocalBounds());
    if (isShowing())
        themePanel->grabKeyboardFocus();
}

void PemoSkivEditor::rearmUpdateNotice()
{
    // A release put off with LATER is offered again each time the panel closes, so it can come
    // back while the editor stays open; not as the panel opens, where it would cover the panel.
    updatePrompt.resetShown();
    updatePrompt.tick();
}

void PemoSkivEditor::toggleSelectedBandEnabled()
{
    auto* parameter = processor.getParameterTree().getParameter (bandParameterId ("skiv_enabled", selectedBand));
    if (parameter == nullptr)
        return;

    processor.getUndoManager().beginNewTransaction ("Toggle " + juce::String (bandName (selectedBand)) + " skiv");
    const float value = parameter->getValue();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value >= 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
    flushParameterTree();
}

void PemoSkivEditor::resetToInitialState()
{
    flushParameterTree();
    processor.initializeState();
    auto& host = processor.getPresetHost();
    host.currentPath.clear();
    host.currentName.clear();
    host.currentAuthor.clear();
    headerBar.presetBar.clearCurrentPreset();
    // The state carries its own selected band.
    selectBand (activeOrMid (processor.getSelectedBand()));
}

//==============================================================================
void PemoSkivEditor::flushParameterTree()
{
    // Copying the state writes every parameter's latest value into the tree, under its lock, so
    // that the state and the undo history see it.
    processor.getParameterTree().copyState();
}

void PemoSkivEditor::undo()
{
    flushParameterTree();
    processor.getUndoManager().undo();
}

void PemoSkivEditor::redo()
{
    processor.getUndoManager().redo();
}

bool PemoSkivEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool shift = modifiers.isShiftDown(), ctrl = modifiers.isCtrlDown(), alt = modifiers.isAltDown();
    const int code = key.getKeyCode();

    if (! shift && ! ctrl && ! alt)
    {
        if (code >= '1' && code <= '3')
        {
            // A key for a band that is switched off does nothing, but is still the editor's.
            if (const int band = code - '1'; processor.isBandActive (band))
                selectBand (band);
            return true;
        }
        if (code == '0')
        {
            toggleSelectedBandEnabled();
            return true;
        }
        return false;
    }

    if (! ctrl)
        return false;

    // Ctrl+Shift+Z arrives as 'Z', Ctrl+Z as 'z': letters are compared without case.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
    if (letter == 'Z' && ! shift)
    {
        undo();
        return true;
    }
    if (letter == 'Z' || letter == 'Y')
    {
        redo();
        return true;
    }
    return false;
}

void PemoSkivEditor::mouseDown (const juce::MouseEvent&)
{
    processor.getUndoManager().beginNewTransaction();
    skiv::rememberFocusInWindow (*this);
    hostWindowFocus->pressed();
}

void PemoSkivEditor::mouseUp (const juce::MouseEvent&)
{
    flushParameterTree();
    // A click may have moved the keys as it ended (a button opening the save card).
    skiv::rememberFocusInWindow (*this);
}

void PemoSkivEditor::mouseEnter (const juce::MouseEvent&)
{
    followPointerForTooltips();
}

void PemoSkivEditor::mouseExit (const juce::MouseEvent&)
{
    followPointerForTooltips();
}

void PemoSkivEditor::followPointerForTooltips()
{
    // Moving from one part of the editor to another sends an exit and then an entry, both while
    // the pointer is over the editor.
    if (! isMouseOver (true))
        tooltipWindow.reset();
    else if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
}
