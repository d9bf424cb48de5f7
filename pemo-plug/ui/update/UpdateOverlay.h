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
// SKIP VERSION. Links open in the default browser through the kit's launcher, and only links it
// accepts (https:// with a host): a button whose address is anything else stays disabled.
// Texts are cut to a few kilobytes before anything is laid out, so a release of any size
// shows at once. Colours come from the overlay's ids below, each falling back to a kit palette
// id, fonts from the kit.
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

    // What is kept of a release's texts, in bytes of UTF-8 (never inside a character), and of
    // its notes in lines; notes that were cut end in an ellipsis.
    static constexpr int maxNotesBytes = 16 * 1024;
    static constexpr int maxNotesLines = 300;
    static constexpr int maxTitleBytes = 256;
    static constexpr int maxVersionBytes = 64;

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
    // The title row's two texts as drawn: the title upper-cased, and the version step.
    juce::String titleText() const;
    juce::String versionStep() const;
    const juce::String& getNotesText() const noexcept { return notesBody.getText(); }
    juce::Viewport& getNotesViewport() noexcept { return notesViewport; }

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
    // The notes text, wrapped at the body's width. Its layout is kept until the text, the font,
    // the colour or the width changes, so a paint only draws.
    class NotesBody : public juce::Component
    {
    public:
        void setText (const juce::String& newText);
        void setStyle (const juce::Font& newFont, juce::Colour newColour);
        const juce::String& getText() const noexcept { return text; }

        float textHeightFor (int width);
        void paint (juce::Graphics& g) override;

    private:
        const juce::TextLayout& layoutFor (int width);

        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::TextLayout layout;
        int layoutWidth = -1;
    };

    static juce::Font textFont (float height, bool bold);
    static juce::Font displayFont (float height);
    void layoutNotes();
    void exit (Exit how);

    Release release;
    juce::String runningVersion, version, title;
    pemo::ui::NeoLookAndFeel look;
    juce::Viewport notesViewport;
    NotesBody notesBody;
    juce::TextButton downloadButton { "DOWNLOAD" }, videoButton { "WATCH VIDEO" }, laterButton { "LATER" },
        skipButton { "SKIP VERSION" };
    std::vector<std::unique_ptr<pemo::ui::ButtonPopAnimation>> pops;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};
} // namespace pemo::ui::update
