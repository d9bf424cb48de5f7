#pragma once

#include "ButtonPopAnimation.h"
#include "NeoLookAndFeel.h"
#include "Release.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace pemo::ui::update
{
// The update notice: dims whatever lies behind it and shows a card with the heading "UPDATE
// AVAILABLE", the step from the running version to the new one, the release's title and
// notes, and the buttons DOWNLOAD, WATCH VIDEO (only for a release with a video), LATER and
// SKIP VERSION. Links open in the default browser through the kit's launcher. Colours come
// from the overlay's ids below, each falling back to a kit palette id, fonts from the kit.
class UpdateOverlay : public juce::Component
{
public:
    enum class Exit : int
    {
        later = 0,
        skipVersion = 1
    };

    enum ColourIds : int
    {
        backdropColourId = 0x6BC20000, // dimming of the whole overlay (at alpha 0.72); kit backdrop
        cardColourId = 0x6BC20001,     // card; kit panel
        accentColourId = 0x6BC20002,   // heading bar, DOWNLOAD, pressed buttons; kit accent
        titleColourId = 0x6BC20003,    // release title; kit strong text
        notesColourId = 0x6BC20004,    // notes; kit text
        detailColourId = 0x6BC20005,   // version step, the quiet buttons' captions; kit muted text
        outlineColourId = 0x6BC20006   // card shadow and border; kit outline
    };

    UpdateOverlay();
    ~UpdateOverlay() override;

    // LATER, SKIP VERSION, Escape and a press outside the card.
    std::function<void (Exit)> onExit;

    // Shows the release (texts are UTF-8) against the running version.
    void showRelease (const Release& release, const std::string& runningVersion);
    // Re-reads the colours into the buttons and the notes.
    void applyTheme();

    // The overlay's own colour for the id (or its look-and-feel's), else the same for the kit id
    // behind it, else the kit's colour of that id.
    juce::Colour colourFor (int colourId) const;
    static int fallbackColourId (int colourId) noexcept;

    juce::Rectangle<int> cardBounds() const;
    const Release& getRelease() const noexcept { return release; }

    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::TextButton& getVideoButton() noexcept { return videoButton; }
    juce::TextButton& getLaterButton() noexcept { return laterButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;

private:
    class NotesBody : public juce::Component
    {
    public:
        juce::String text;
        juce::Font font;
        juce::Colour colour;

        float textHeightFor (int width) const;
        void paint (juce::Graphics& g) override;

    private:
        juce::TextLayout layoutFor (float width) const;
    };

    static juce::Font textFont (float height, bool bold);
    static juce::Font displayFont (float height);
    juce::String versionStep() const;
    void layoutNotes();
    void exit (Exit how);

    Release release;
    juce::String runningVersion;
    pemo::ui::NeoLookAndFeel look;
    juce::Viewport notesViewport;
    NotesBody notesBody;
    juce::TextButton downloadButton { "DOWNLOAD" }, videoButton { "WATCH VIDEO" }, laterButton { "LATER" },
        skipButton { "SKIP VERSION" };
    std::vector<std::unique_ptr<pemo::ui::ButtonPopAnimation>> pops;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};
} // namespace pemo::ui::update
