#pragma once

#include "BandControlRow.h"
#include "CurveEditor.h"
#include "PemoSkivLookAndFeel.h"
#include "PemoSkivProcessor.h"
#include "PresetBrowser.h"
#include "BlitRenderer.h"
#include "FrameClock.h"
#include "ScopeComponent.h"
#include "ShapeStrip.h"
#include "SkivHeaderBar.h"
#include "SkivThemePanel.h"
#include "SpectrumAnalyzerComponent.h"
#include "UpdatePrompt.h"
#include "WindowFocus.h"

#include <memory>
#include <optional>

// The plug-in's editor window. It lays out a fixed canvas of 1020 x 662 logical pixels (header
// bar; the curve card with the spectrum analyser over the curve editor; the shape strip; one
// band row that shows the selected band; the scope) and scales it uniformly to the window,
// whose width the settings remember. One 30 Hz timer drives the live parts; the keys 1, 2, 3
// select a band, 0 switches the selected band's shaping, Ctrl+Z undoes, Ctrl+Shift+Z and
// Ctrl+Y redo. The themes panel, the preset browser and the update notice cover the whole
// window, unscaled; the update notice waits while the preset browser is open.
//
// All editors of a process share the colour set: the first one opened takes it from the
// settings, and a theme chosen in any of them restyles all that are open.
class PemoSkivEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int canvasWidth = 1020;
    static constexpr int canvasHeight = 662;
    static constexpr int minimumWidth = 816, minimumHeight = 530;
    static constexpr int maximumWidth = 2040, maximumHeight = 1324;

    explicit PemoSkivEditor (PemoSkivProcessor& processor);
    ~PemoSkivEditor() override;

    // The band the row, the curve editor, the scope and the header show.
    void selectBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    void toggleThemePanel();
    // Flips the selected band's "skiv_enabled" as one undo step.
    void toggleSelectedBandEnabled();
    // Makes a colour set the process-wide one and restyles every open editor.
    void applyThemeConfig (const skiv::theme::ThemeConfig& config);
    // Recolours what follows the selected band's colour.
    void applyBandAccent (int band);
    // The header's "INITIALIZE": the user default state, else the factory state.
    void resetToInitialState();
    // Opens the preset browser over the window (closing the themes panel first), or closes it.
    void togglePresetPanel();
    // The preset bar's save icon: the browser, opened when closed, shows its save card for the
    // current preset (or for none).
    void openPresetSave (std::optional<pemo::db::PresetRow> row);
    // A preset loaded from the preset bar becomes the current one.
    void rememberCurrentPreset (const pemo::db::PresetRow& row);

    // The width itself within 816..2040, else 1020.
    static int clampWindowWidth (int width);
    // The height that keeps the canvas's aspect ratio.
    static int heightForWidth (int width);

    // The 1020 x 662 canvas that holds every permanent child, scaled to the window.
    class ContentPanel : public juce::Component
    {
    public:
        ~ContentPanel() override;
        std::function<void()> onResized;
        std::function<void (juce::Graphics&)> onPaint;
        void paint (juce::Graphics& g) override;
        void resized() override;
    };

    // The children, for tests.
    ContentPanel& getContentPanel() noexcept { return contentPanel; }
    SkivHeaderBar& getHeaderBar() noexcept { return headerBar; }
    SpectrumAnalyzerComponent& getSpectrumAnalyzer() noexcept { return spectrumAnalyzer; }
    CurveEditor& getCurveEditor() noexcept { return curveEditor; }
    ShapeStrip& getShapeStrip() noexcept { return shapeStrip; }
    BandControlRow& getBandRow() noexcept { return bandRow; }
    ScopeComponent& getScope() noexcept { return scope; }
    SkivThemePanel* getThemePanel() const noexcept { return themePanel.get(); }
    pemo::ui::presets::PresetBrowser* getPresetBrowser() const noexcept { return presetBrowser.get(); }
    pemo::ui::update::UpdatePrompt& getUpdatePrompt() noexcept { return updatePrompt; }
    juce::ResizableCornerComponent* getCornerResizer() const noexcept { return cornerResizer.get(); }
    juce::Rectangle<int> getCurveArea() const noexcept { return curveArea; }
    PemoSkivLookAndFeel& getPemoLookAndFeel() noexcept { return lookAndFeel; }

    // One tick of the live views, 30 a second on the window's display refreshes.
    void tick();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    // The editor hears every click in the window: each begins a new undo step, and each
    // release writes the parameters into the tree's state. After both the window keeps the
    // keys where the click put them, whatever focus events the host's window sends meanwhile.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // And every entry and exit: the tooltips live while the pointer is over the window.
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    static constexpr int ticksPerSecond = 30;

    void followPointerForTooltips();
    void layoutContent();
    void rearmUpdateNotice();
    void paintContent (juce::Graphics& g);
    // The colour set's second half, for this editor: look-and-feel, children, repaint.
    void restyle();
    // At opening: the preset bar shows the instance's current preset, when it has one.
    void showRememberedPreset();
    // A preset the browser loaded, saved or updated becomes the current one, in the bar too.
    void adoptBrowserPreset (const pemo::db::PresetRow& row);
    // At a tick: the browser's current preset, when a save or an update changed it.
    void followBrowserPreset();
    void flushParameterTree();
    void undo();
    void redo();
    int activeOrMid (int band) const;

    juce::Rectangle<int> curveArea;
    PemoSkivProcessor& processor;
    // The process's preset library and update client, or stand-ins when they could not be made
    // (a library never opened, a client that never checks).
    std::unique_ptr<skiv::SharedPresets> missingPresets;
    skiv::SharedPresets& presets;
    std::unique_ptr<pemo::ui::update::UpdateClient> missingUpdateClient;
    pemo::ui::update::UpdateClient& updateClient;
    // The window the editor is in paints with the renderer that copies its live views' layers.
    pemo::ui::ScopedWindowRenderer windowRenderer;
    PemoSkivLookAndFeel lookAndFeel;
    int selectedBand = Band::Mid;
    ContentPanel contentPanel;
    SkivHeaderBar headerBar;
    SpectrumAnalyzerComponent spectrumAnalyzer;
    CurveEditor curveEditor;
    ShapeStrip shapeStrip;
    BandControlRow bandRow;
    ScopeComponent scope;
    // JUCE's tooltip window asks the window system where the pointer is eight times a second,
    // and ten more through the global mouse listener it adds, whether or not the pointer is
    // near: it is made when the pointer comes over the editor and goes when it leaves.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<SkivThemePanel> themePanel;
    std::unique_ptr<pemo::ui::presets::PresetBrowser> presetBrowser;
    // The browser's current preset as last adopted; the update notice also waits while the
    // browser is being opened.
    std::optional<pemo::db::PresetRow> browserPresetSeen;
    bool openingPresetBrowser = false;
    // The path of the bar's row when it was read without its tags (at opening), else empty.
    std::string shownWithoutTags;
    pemo::ui::update::UpdatePrompt updatePrompt;
    std::unique_ptr<juce::ResizableCornerComponent> cornerResizer;
    // The X focus taken back when a host takes it from the editor's window just after a click.
    std::unique_ptr<skiv::HostWindowFocus> hostWindowFocus { skiv::HostWindowFocus::create (*this) };
    // Last: the ticks stop before anything they read goes.
    pemo::ui::PacedFrames ticks { *this, ticksPerSecond, [this] { tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PemoSkivEditor)
};
