#pragma once

#include "BandColours.h"
#include "UpdateClient.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>

// The editor's settings overlay: a dimming scrim over the whole editor and a 350 x 500 card with
// the theme presets, the three band colours (a colour picker each), dark or light mode, the
// user default state and the update status, with "RESET" (the default theme) and "DONE". The
// panel edits its own copy of the theme and hands every change at once to the editor, which
// installs it; it never touches the settings file itself. Message thread.
class SkivThemePanel : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    // The client is not owned; it outlives the panel.
    SkivThemePanel (const skiv::theme::ThemeConfig& current, pemo::ui::update::UpdateClient& updateClient);
    ~SkivThemePanel() override;

    // The editor sets them right after construction; an unset one is skipped (a bool one counts
    // as false).
    std::function<void (const skiv::theme::ThemeConfig&)> onThemeChanged;
    std::function<void()> onClose;
    std::function<void()> onShowUpdate;
    std::function<bool()> onSaveDefault;
    std::function<bool()> onClearDefault;
    std::function<bool()> onHasDefault;

    // One theme of the table, as a clickable chip with its three colours and its name.
    class PresetChip : public juce::Component
    {
    public:
        PresetChip (const skiv::theme::ThemeConfig& config, const juce::String& name);

        std::function<void()> onClick;
        const skiv::theme::ThemeConfig& getConfig() const noexcept { return config; }
        const juce::String& getName() const noexcept { return name; }
        bool isSelected() const noexcept { return selected; }
        void setSelected (bool shouldBeSelected);

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        skiv::theme::ThemeConfig config;
        juce::String name;
        bool selected = false;
    };

    const skiv::theme::ThemeConfig& getColours() const noexcept { return colours; }
    juce::Rectangle<int> getCard() const noexcept { return card; }

    PresetChip& getChip (int index) { return *chips[index]; }
    int getNumChips() const noexcept { return chips.size(); }
    juce::TextButton& getSwatch (int band) { return rows[(size_t) juce::jlimit (0, 2, band)].swatch; }
    juce::TextButton& getDarkButton() noexcept { return darkButton; }
    juce::TextButton& getLightButton() noexcept { return lightButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getDoneButton() noexcept { return doneButton; }
    juce::TextButton& getSupportButton() noexcept { return supportButton; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::TextButton& getSetDefaultButton() noexcept { return setDefaultButton; }
    juce::TextButton& getClearDefaultButton() noexcept { return clearDefaultButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getDefaultLabel() noexcept { return defaultLabel; }
    // The band whose colour picker is open, or -1.
    int getPickerBand() const noexcept { return pickerBand; }
    juce::ColourSelector* getPicker() const noexcept { return picker.getComponent(); }

    // Text of the update status line for a client status.
    static juce::String statusText (const pemo::ui::update::UpdateStatus& status);

    // The update status and the default-state line again; the panel's timer runs both at 4 Hz.
    void refreshUpdateStatus();
    void refreshDefaultSection();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    struct ColourRow
    {
        juce::String label;
        juce::uint32* colour = nullptr;
        juce::TextButton swatch;
    };

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void buildDefaultSection();
    void buildAboutSection();
    void applyTheme (const skiv::theme::ThemeConfig& config);
    void setDark (bool dark);
    // After every change: swatches and chips, the notification, then the controls in the
    // palette the editor installed meanwhile.
    void changed();
    void refreshSwatchesAndChips();
    void restyleControls();
    void openPicker (int band);
    void closePicker();
    void close();

    skiv::theme::ThemeConfig colours;
    juce::Rectangle<int> card;
    std::array<ColourRow, 3> rows;
    juce::OwnedArray<PresetChip> chips;
    juce::TextButton darkButton { "DARK" }, lightButton { "LIGHT" }, resetButton { "RESET" }, doneButton { "DONE" };
    juce::TextButton supportButton { "SUPPORT" }, checkButton { "CHECK FOR UPDATES" }, downloadButton { "DOWNLOAD" };
    juce::TextButton setDefaultButton { "SET FROM CURRENT" }, clearDefaultButton { "CLEAR" };
    juce::Label versionLabel, statusLabel, defaultLabel;
    pemo::ui::update::UpdateClient& updateClient;
    juce::String defaultMessage;
    int pickerBand = -1;
    juce::Component::SafePointer<juce::ColourSelector> picker;
    juce::Component::SafePointer<juce::CallOutBox> pickerBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkivThemePanel)
};
