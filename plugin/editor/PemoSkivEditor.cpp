#include "PemoSkivEditor.h"

#include "PluginInfo.h"
#include "SkivPalette.h"
#include "SkivSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace palette = skiv::palette;

namespace
{
// The editors open in this process, which share one colour set. Message thread.
std::vector<PemoSkivEditor*>& openEditors()
{
    static std::vector<PemoSkivEditor*> editors;
    return editors;
}

// The settings' theme is read once per process, by the first editor: later editors find the
// set that the open ones show (which the settings get only when a themes panel closes).
bool takeSavedThemeOnce()
{
    static bool taken = false;
    return ! std::exchange (taken, true);
}

// Stands in when the shared update client could not be made: no check ever runs.
class NoUpdateClient final : public pemo::ui::update::UpdateClient
{
public:
    void checkOnce() override {}
    void checkNow() override {}
    pemo::ui::update::UpdateStatus getStatus() const override { return { pemo::ui::update::UpdateStatus::failed, {} }; }
    std::string currentVersion() const override { return skiv::info::version; }
};

juce::Rectangle<int> narrowed (juce::Rectangle<int> slice)
{
    return { slice.getX() + 12, slice.getY(), std::max (slice.getWidth() - 24, 0), slice.getHeight() };
}
} // namespace

//==============================================================================
PemoSkivEditor::ContentPanel::~ContentPanel()
{
    onResized = nullptr;
    onPaint = nullptr;
}

void PemoSkivEditor::ContentPanel::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}

void PemoSkivEditor::ContentPanel::resized()
{
    if (onResized)
        onResized();
}

//==============================================================================
PemoSkivEditor::PemoSkivEditor (PemoSkivProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      missingPresets (p.getSharedPresets() == nullptr ? std::make_unique<skiv::SharedPresets>() : nullptr),
      presets (p.getSharedPresets() != nullptr ? *p.getSharedPresets() : *missingPresets),
      missingUpdateClient (p.getUpdateClient() == nullptr ? std::make_unique<NoUpdateClient>() : nullptr),
      updateClient (p.getUpdateClient() != nullptr ? *p.getUpdateClient() : *missingUpdateClient),
      headerBar (presets.library, p.getPresetHost()),
      spectrumAnalyzer (p.getAnalyserFifo(), p.getAnalyserBuffer(), PemoSkivProcessor::analyserCapacity,
                        PemoSkivLookAndFeel::bandColour (p.getSelectedBand())),
      curveEditor (p),
      shapeStrip (curveEditor, p.getUndoManager(), [this] { flushParameterTree(); }),
      bandRow (p),
      scope (p.getEngine().scopeHistory()),
      updatePrompt (updateClient, p.getIgnoredVersionStore())
{
    openEditors().push_back (this);

    // Read once for all it gives the editor.
    const auto settings = SkivSettings::load();
    if (takeSavedThemeOnce())
        skiv::theme::setBandColours (SkivSettings::themeIn (*settings));
    lookAndFeel.refreshColours();
    setLookAndFeel (&lookAndFeel);

    contentPanel.onResized = [this] { layoutContent(); };
    contentPanel.onPaint = [this] (juce::Graphics& g) { paintContent (g); };
    // Both paint every pixel of their own: then no window behind (a host's) paints under them.
    contentPanel.setOpaque (true);
    setOpaque (true);
    addAndMakeVisible (contentPanel);
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    headerBar.onUndo = [this] { undo(); };
    headerBar.onRedo = [this] { redo(); };
    headerBar.onSettings = [this] { toggleThemePanel(); };
    headerBar.onInitialize = [this] { resetToInitialState(); };
    headerBar.presetBar.onNameClicked = [this] {
        // An open browser covers the bar; it closes itself.
        if (presetBrowser == nullptr)
            togglePresetPanel();
    };
    headerBar.presetBar.onSave = [this] (std::optional<pemo::db::PresetRow> row) { openPresetSave (std::move (row)); };
    headerBar.presetBar.onPresetChanged = [this] (const pemo::db::PresetRow& row) { rememberCurrentPreset (row); };

    auto& undoManager = processor.getUndoManager();
    headerBar.setUndoRedoEnabled (undoManager.canUndo(), undoManager.canRedo());
    contentPanel.addAndMakeVisible (headerBar);

    // The analyser drains its FIFO on the editor's tick rather than on a timer of its own: two
    // 30 Hz timers would wake the message thread twice as often.
    spectrumAnalyzer.stopTimer();
    spectrumAnalyzer.panelColour = palette::well;
    spectrumAnalyzer.repaint();
    spectrumAnalyzer.parameters = &processor.getParameterTree();
    spectrumAnalyzer.getSampleRate = [this] { return processor.getSampleRate(); };
    spectrumAnalyzer.repaint();

    spectrumAnalyzer.onBandSelected = [this] (int band) { selectBand (band); };
    spectrumAnalyzer.isBandListening = [this] (int band) { return processor.getEngine().isBandSoloed (band); };
    spectrumAnalyzer.setBandListening = [this] (int band, bool on) { processor.getEngine().setBandSoloed (band, on); };

    contentPanel.addAndMakeVisible (spectrumAnalyzer);
    contentPanel.addAndMakeVisible (curveEditor);
    contentPanel.addAndMakeVisible (shapeStrip);

    bandRow.onGridChanged = [this] { curveEditor.repaint(); };
    contentPanel.addAndMakeVisible (bandRow);

    scope.onBandClicked = [this] (int band) { selectBand (band); };
    contentPanel.addAndMakeVisible (scope);

    addChildComponent (updatePrompt);
    updatePrompt.isBlocked = [this] { return presetBrowser != nullptr || openingPresetBrowser; };
    updatePrompt.checkOnce();

    // The first editor of the process opens the preset index and starts the folder sync.
    if (missingPresets == nullptr)
        presets.openIfNeeded();
    showRememberedPreset();

    selectBand (activeOrMid (processor.getSelectedBand()));
    applyThemeConfig (skiv::theme::bandColours());

    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) canvasWidth / (double) canvasHeight);
    const int width = clampWindowWidth (SkivSettings::windowWidthIn (*settings));
    setSize (width, heightForWidth (width));
    setResizable (true, false);
    cornerResizer = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    addAndMakeVisible (*cornerResizer);
    cornerResizer->setAlwaysOnTop (true);
    resized();
}

PemoSkivEditor::~PemoSkivEditor()
{
    std::erase (openEditors(), this);
    if (presetBrowser != nullptr)
    {
        removeChildComponent (presetBrowser.get());
        presetBrowser.reset();
    }
    contentPanel.onResized = nullptr;
    contentPanel.onPaint = nullptr;

    // A theme chosen in a panel still open is kept, as closing the panel would keep it.
    if (themePanel != nullptr)
        SkivSettings::setTheme (skiv::theme::bandColours());
    SkivSettings::setWindowWidth (getWidth());

    removeMouseListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
int PemoSkivEditor::clampWindowWidth (int width)
{
    return width >= minimumWidth && width <= maximumWidth ? width : canvasWidth;
}

int PemoSkivEditor::heightForWidth (int width)
{
    return juce::roundToInt ((float) width * (float) canvasHeight / (float) canvasWidth);
}

void PemoSkivEditor::resized()
{
    const float scale = std::min ((float) getHeight() / (float) canvasHeight, (float) getWidth() / (float) canvasWidth);
    if (scale > 0.0f)
    {
        contentPanel.setBounds (0, 0, canvasWidth, canvasHeight);
        contentPanel.setTransform (juce::AffineTransform::scale (scale));
    }

    if (cornerResizer != nullptr)
        cornerResizer->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);
    if (themePanel != nullptr)
        themePanel->setBounds (getLocalBounds());
    if (presetBrowser != nullptr)
        presetBrowser->setBounds (getLocalBounds());
    updatePrompt.setBounds (getLocalBounds());
}

void PemoSkivEditor::layoutContent()
{
    juce::Rectangle<int> r (0, 0, canvasWidth, canvasHeight);

    headerBar.setBounds (narrowed (r.removeFromTop (44)));
    r.removeFromBottom (12);
    scope.setBounds (narrowed (r.removeFromBottom (100)));
    r.removeFromBottom (10);
    bandRow.setBounds (narrowed (r.removeFromBottom (132)));
    r.removeFromBottom (10);
    shapeStrip.setBounds (narrowed (r.removeFromBottom (38)));
    r.removeFromBottom (10);
    r.removeFromTop (4);
    curveArea = narrowed (r);

    // The well inside the curve card: the spectrum over the curve editor, a 1 px line between.
    auto inner = juce::Rectangle<float> ((float) curveArea.getX() + 4.0f, (float) curveArea.getY() + 4.0f,
                                         std::max (std::max ((float) curveArea.getWidth() - 4.0f, 0.0f) - 8.0f, 0.0f),
                                         std::max (std::max ((float) curveArea.getHeight() - 4.0f, 0.0f) - 8.0f, 0.0f))
                     .toNearestInt();
    spectrumAnalyzer.setBounds (inner.removeFromTop (std::min (inner.getHeight(), 62)));
    inner.removeFromTop (std::min (inner.getHeight(), 1));
    curveEditor.setBounds (inner);
}

void PemoSkivEditor::paint (juce::Graphics& g)
{
    // Only where the canvas leaves the window uncovered: the framework leaves the area of a
    // scaled child to its parent as well, which would fill the window under every repaint.
    const auto canvas = contentPanel.getBounds().toFloat().transformedBy (contentPanel.getTransform());
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (canvas.getX()), (int) std::ceil (canvas.getY()),
                                                                   (int) std::floor (canvas.getRight()),
                                                                   (int) std::floor (canvas.getBottom())));
    g.fillAll (palette::background);
}

void PemoSkivEditor::paintContent (juce::Graphics& g)
{
    g.fillAll (palette::background);
    const auto well = PemoSkivLookAndFeel::drawCardWithWell (g, curveArea.toFloat(), 4.0f, 2.0f);
    // The line between the spectrum and the curve editor, across the well.
    g.setColour (palette::outline.withAlpha (0.35f));
    g.fillRect (well.getX(), (float) spectrumAnalyzer.getBottom(), well.getWidth(), 1.0f);
}

//==============================================================================
void PemoSkivEditor::tick()
{
    if (! processor.isBandActive (selectedBand))
        selectBand (Band::Mid);

    spectrumAnalyzer.timerCallback();

    const auto live = processor.getEngine().bandLiveState (selectedBand);
    curveEditor.refreshPlayhead (live.phase, live.curveValue);

    auto& undoManager = processor.getUndoManager();
    headerBar.setUndoRedoEnabled (undoManager.canUndo(), undoManager.canRedo());

    bool active[3], transient[3], enabled[3];
    for (int band = 0; band < 3; ++band)
    {
        active[band] = processor.isBandActive (band);
        transient[band] = active[band] && processor.isTransientTrigger (band);
        enabled[band] = processor.isBandEnabled (band);
    }
    scope.setBandStates (active, transient, enabled);

    bandRow.refreshLiveState();
    updatePrompt.tick();
    if (presetBrowser != nullptr)
    {
        presetBrowser->poll();
        followBrowserPreset();
    }
    headerBar.tick();
}

//==============================================================================
void PemoSkivEditor::applyThemeConfig (const skiv::theme::ThemeConfig& config)
{
    skiv::theme::setBandColours (config);
    // The palette is the process's: every open editor copies it again.
    for (auto* editor : openEditors())
        editor->restyle();
}

void PemoSkivEditor::restyle()
{
    lookAndFeel.refreshColours();
    spectrumAnalyzer.panelColour = palette::well;
    spectrumAnalyzer.repaint();
    headerBar.refreshColours();
    shapeStrip.setAccentColour();
    bandRow.refreshColours();
    updatePrompt.applyTheme();
    if (presetBrowser != nullptr)
        presetBrowser->setTagPalette (PemoSkivLookAndFeel::presetTagColours());
    applyBandAccent (selectedBand);
    sendLookAndFeelChange();
    repaint();
}
