/*
 * Shows a card over the dimmed editor for choosing a theme, band colours, dark or light mode, the
 * default state and updates. The edited theme lives in colours; the band rows point into it, and
 * every edit ends in changed(), which hands it to the editor and then restyles the card from the
 * new palette. A timer polls the update client and the default state, so those texts need no
 * notification. Closing goes through onClose, which destroys the panel, so nothing may touch a
 * member after close().
 */
#include "SkivThemePanel.h"

#include "SystemOpen.h"
#include "PemoSkivLookAndFeel.h"
#include "PluginInfo.h"
#include "SkivPalette.h"

namespace palette = skiv::palette;
using LAF = PemoSkivLookAndFeel;
using pemo::ui::update::UpdateStatus;

namespace
{
constexpr int cardWidth = 350, cardHeight = 500;

// A secondary text colour on the surface: the readable text colour moved toward the surface,
// then made readable on it again.
juce::Colour quietText (float towardSurface)
{
    // Moving toward the surface lowers the contrast, so it is raised to 4.5 again afterwards. With
    // 0 the base colour goes in unmixed; 0.3 mixes in 30 percent of the surface.
    const auto base = LAF::readableTextColour (palette::surface);
    return LAF::ensureContrast (base.interpolatedWith (palette::surface, towardSurface), palette::surface, 4.5f);
}

void fillButton (juce::TextButton& button, juce::Colour fill)
{
    const auto text = LAF::readableTextColour (fill);
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::buttonOnColourId, fill);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::textColourOnId, text);
}

void setTextIfChanged (juce::Label& label, const juce::String& text)
{
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}
} // namespace

//==============================================================================
SkivThemePanel::PresetChip::PresetChip (const skiv::theme::ThemeConfig& chipConfig, const juce::String& chipName)
    : config (chipConfig), name (chipName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SkivThemePanel::PresetChip::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void SkivThemePanel::PresetChip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // The chip previews its own theme, so its background follows its config and not the installed
    // palette. The colours drawn on it are checked against this background for the same reason.
    const juce::Colour background (config.dark ? 0xFF141414u : 0xFFEFEDE8u);
    g.fillAll (background);

    // Three bars with 2 px between them and 6 px at either side. A chip 76 px wide gives (64 - 4)
    // / 3 = 20, with bars at 6, 28 and 50 that end at 70. The limits at 0 keep a tiny chip from
    // negative sizes.
    const int barWidth = (std::max (0, b.getWidth() - 12) - 4) / 3;
    const int barHeight = std::min (14, std::max (0, b.getHeight() - 10));
    const juce::uint32 bands[] = { config.low, config.mid, config.high };
    for (int k = 0; k < 3; ++k)
    {
        g.setColour (LAF::ensureContrast (juce::Colour (bands[k]), background, 3.0f));
        g.fillRect (b.getX() + 6 + k * (barWidth + 2), b.getY() + 5, barWidth, barHeight);
    }

    g.setColour (LAF::ensureContrast (LAF::readableTextColour (background), background, 4.5f));
    g.setFont (LAF::makeUiFont (9.0f, true));
    g.drawText (name, b.getX() + 6, b.getY() + 22, std::max (0, b.getWidth() - 12), std::max (0, b.getHeight() - 26),
                juce::Justification::bottomLeft, true);

    if (selected)
    {
        g.setColour (LAF::ensureContrast (juce::Colour (config.mid), background, 3.0f));
        g.drawRect (b, 2);
    }
    else
    {
        g.setColour (palette::outline);
        g.drawRect (b, 1);
    }
}

void SkivThemePanel::PresetChip::mouseUp (const juce::MouseEvent& e)
{
    // Pressing on a chip and letting go outside it cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

//==============================================================================
SkivThemePanel::SkivThemePanel (const skiv::theme::ThemeConfig& current, pemo::ui::update::UpdateClient& client)
    : colours (current), updateClient (client)
{
    setWantsKeyboardFocus (true);

    const char* labels[] = { "LOW", "MID", "HIGH" };
    // The rows keep pointers into the panel's own colours member. A theme must therefore be
    // assigned into it, as applyTheme does, and the array order low, mid, high is the band index
    // used by openPicker and pickerBand.
    juce::uint32* bandColours[] = { &colours.low, &colours.mid, &colours.high };
    for (size_t b = 0; b < rows.size(); ++b)
    {
        rows[b].label = labels[b];
        rows[b].colour = bandColours[b];
    }

    buildDefaultSection();
    buildAboutSection();

    for (int b = 0; b < (int) rows.size(); ++b)
    {
        auto& swatch = rows[(size_t) b].swatch;
        // The swatch is a plain button used as a colour field, so any text on it is made
        // invisible.
        swatch.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        swatch.onClick = [this, b] { openPicker (b); };
        addAndMakeVisible (swatch);
    }

    const auto& table = skiv::theme::themes();
    for (size_t i = 0; i < table.size(); ++i)
    {
        auto* chip = chips.add (new PresetChip (table[i].config, table[i].name));
        // The index is captured and the table read again at the click, so the chip holds no
        // reference to this loop's variables.
        chip->onClick = [this, i] { applyTheme (skiv::theme::themes()[i].config); };
        addAndMakeVisible (chip);
    }

    darkButton.onClick = [this] { setDark (true); };
    lightButton.onClick = [this] { setDark (false); };
    resetButton.onClick = [this] { applyTheme (skiv::theme::ThemeConfig {}); };
    doneButton.onClick = [this] { close(); };
    for (auto* button : { &darkButton, &lightButton, &resetButton, &doneButton })
        addAndMakeVisible (button);

    // The rows' pointers and the chips have to exist before this first refresh, which reads
    // through them.
    refreshSwatchesAndChips();
    restyleControls();
}

SkivThemePanel::~SkivThemePanel()
{
    stopTimer();
    // The picker's box sits in the top-level component and would outlive the panel, with the panel
    // still registered as its listener.
    closePicker();
}

void SkivThemePanel::buildDefaultSection()
{
    defaultLabel.setFont (LAF::makeUiFont (9.0f, false));
    defaultLabel.setJustificationType (juce::Justification::centredLeft);

    setDefaultButton.onClick = [this] {
        // A callback that is not set counts as a failure and shows the message. The message stays
        // through the timer's refreshes until a later save or removal succeeds.
        const bool saved = onSaveDefault && onSaveDefault();
        defaultMessage = saved ? juce::String() : juce::String ("Couldn't write the default file");
        refreshDefaultSection();
    };
    clearDefaultButton.onClick = [this] {
        const bool cleared = onClearDefault && onClearDefault();
        defaultMessage = cleared ? juce::String() : juce::String ("Couldn't remove the default file");
        refreshDefaultSection();
    };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &defaultLabel, &setDefaultButton, &clearDefaultButton })
        addAndMakeVisible (c);
    refreshDefaultSection();
}

void SkivThemePanel::buildAboutSection()
{
    versionLabel.setFont (LAF::makeUiFont (10.0f, false));
    statusLabel.setFont (LAF::makeUiFont (9.0f, false));
    for (auto* label : { &versionLabel, &statusLabel })
        label->setJustificationType (juce::Justification::centredLeft);
    versionLabel.setText (juce::String (skiv::info::productName) + " " + skiv::info::version, juce::dontSendNotification);

    supportButton.onClick = [] { pemo::ui::openLink (skiv::info::supportUrl); };
    checkButton.onClick = [this] {
        updateClient.checkNow();
        // Shows the new state at once instead of at the next timer pass, up to a quarter of a
        // second later.
        refreshUpdateStatus();
    };
    downloadButton.onClick = [this] {
        // The status is read afresh, since it may have changed after the timer last enabled this
        // button.
        const auto status = updateClient.getStatus();
        if (status.state != UpdateStatus::available || status.releases.empty())
            return;
        if (onShowUpdate)
            onShowUpdate(); // closes the panel: nothing of it is touched afterwards
        else
            pemo::ui::openLink (status.releases.front().downloadUrlFor (pemo::ui::update::Release::thisPlatform));
    };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &versionLabel, &statusLabel, &supportButton,
                                                                        &checkButton, &downloadButton })
        addAndMakeVisible (c);
    refreshUpdateStatus();
    startTimerHz (4);
}

//==============================================================================
juce::String SkivThemePanel::statusText (const UpdateStatus& status)
{
    // An available state without any release reads as up to date, in step with
    // refreshUpdateStatus, which keeps the download button disabled then. The ellipsis is not
    // ASCII and needs fromUTF8. Any state without a case of its own counts as a failed check.
    switch (status.state)
    {
        case UpdateStatus::notChecked: return "Not checked yet";
        case UpdateStatus::checking:   return juce::String::fromUTF8 ("Checking\xe2\x80\xa6");
        case UpdateStatus::upToDate:   return "Up to date";
        case UpdateStatus::available:
            if (status.releases.empty())
                return "Up to date";
            return "Version " + juce::String::fromUTF8 (status.releases.front().version.c_str()) + " is available";
        default:                       return "Could not reach the update server";
    }
}

void SkivThemePanel::refreshUpdateStatus()
{
    const auto status = updateClient.getStatus();
    setTextIfChanged (statusLabel, statusText (status));
    // Disabled during a check, so a second one cannot be started from here. The download button
    // also needs a release with a link for this platform: without one the text still announces the
    // version, but the button stays off.
    checkButton.setEnabled (status.state != UpdateStatus::checking);
    downloadButton.setEnabled (status.state == UpdateStatus::available && ! status.releases.empty()
                               && ! status.releases.front().downloadUrlFor (pemo::ui::update::Release::thisPlatform).empty());
}

void SkivThemePanel::refreshDefaultSection()
{
    // The first call comes from the constructor, before the owner can set onHasDefault, so the
    // test for it is needed; the timer corrects the text once it is set. A failure message takes
    // precedence over the state, but the clear button still follows the state.
    const bool hasDefault = onHasDefault && onHasDefault();
    auto text = defaultMessage;
    if (text.isEmpty())
        text = hasDefault ? "New instances load your saved default" : "New instances use the factory setup";
    setTextIfChanged (defaultLabel, text);
    clearDefaultButton.setEnabled (hasDefault);
    setDefaultButton.setEnabled (true);
}

void SkivThemePanel::timerCallback()
{
    refreshUpdateStatus();
    refreshDefaultSection();
}

//==============================================================================
void SkivThemePanel::applyTheme (const skiv::theme::ThemeConfig& config)
{
    // Assigned in place, so the rows' pointers stay valid. Unlike setDark there is no test for an
    // unchanged theme: choosing the current one notifies the editor again.
    colours = config;
    changed();
}

void SkivThemePanel::setDark (bool dark)
{
    if (colours.dark == dark)
        return;
    colours.dark = dark;
    changed();
}

void SkivThemePanel::changed()
{
    // Swatches and chips depend on colours alone and can be updated before the editor is told. The
    // callback must leave the panel alive, because the lines after it still use its members.
    refreshSwatchesAndChips();
    if (onThemeChanged)
        onThemeChanged (colours);
    // The editor has installed the new palette by now: the buttons take its accent and surface.
    restyleControls();
    repaint();
}

void SkivThemePanel::refreshSwatchesAndChips()
{
    for (auto& row : rows)
        row.swatch.setColour (juce::TextButton::buttonColourId, juce::Colour (*row.colour));
    for (auto* chip : chips)
        chip->setSelected (chip->getConfig() == colours);
}

void SkivThemePanel::restyleControls()
{
    const auto accent = palette::accent;
    const auto surface = palette::surface;
    // The accent fill marks the mode in use, the surface fill the other one.
    fillButton (darkButton, colours.dark ? accent : surface);
    fillButton (lightButton, colours.dark ? surface : accent);
    for (auto* button : { &doneButton, &downloadButton })
        fillButton (*button, accent);
    for (auto* button : { &resetButton, &supportButton, &checkButton, &setDefaultButton, &clearDefaultButton })
        fillButton (*button, surface);

    versionLabel.setColour (juce::Label::textColourId, quietText (0.0f));
    for (auto* label : { &statusLabel, &defaultLabel })
        label->setColour (juce::Label::textColourId, quietText (0.3f));

    // Compares with the first theme in the table, while a click applies a default-constructed
    // ThemeConfig. The two must stay equal for the button to go off after a reset.
    resetButton.setEnabled (colours != skiv::theme::themes().front().config);
}

//==============================================================================
void SkivThemePanel::openPicker (int band)
{
    // Has to come before pickerBand is set, since closing resets it to -1.
    closePicker();
    pickerBand = band;

    auto& row = rows[(size_t) band];
    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                                | juce::ColourSelector::showSliders
                                                                | juce::ColourSelector::showColourspace,
                                                            4, 7);
    selector->setName (row.label);
    // The colour is set silently and before the listener is added, so opening the picker does not
    // count as an edit.
    selector->setCurrentColour (juce::Colour (*row.colour), juce::dontSendNotification);
    selector->setSize (300, 280);
    selector->addChangeListener (this);
    // Taken before the move below: from then on the box owns the selector, and the panel just
    // keeps a way to reach it.
    picker = selector.get();

    auto* top = getTopLevelComponent();
    // With a parent given, the box expects its target in that parent's coordinates, so the
    // swatch's bounds are converted to the top-level component.
    const auto target = top->getLocalArea (&row.swatch, row.swatch.getLocalBounds());
    pickerBox = &juce::CallOutBox::launchAsynchronously (std::move (selector), target, top);
}

void SkivThemePanel::closePicker()
{
    // The listener comes off first, because a dismissed box goes away asynchronously and its
    // selector may live a little longer. With no picker open this method does nothing but reset
    // the fields, so it can be called at any time.
    if (picker != nullptr)
        picker->removeChangeListener (this);
    if (pickerBox != nullptr)
        pickerBox->dismiss();
    picker = nullptr;
    pickerBox = nullptr;
    pickerBand = -1;
}

void SkivThemePanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change counts while a band is being edited; pickerBand is -1 otherwise and would be no
    // valid index. The colour is stored opaque: 0x80FF0000 becomes 0xFFFF0000.
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);
    if (selector == nullptr || pickerBand < 0)
        return;
    *rows[(size_t) pickerBand].colour = selector->getCurrentColour().withAlpha (1.0f).getARGB();
    changed();
}

//==============================================================================
void SkivThemePanel::close()
{
    // The editor destroys the panel here.
    if (onClose)
        onClose();
}

void SkivThemePanel::mouseDown (const juce::MouseEvent& e)
{
    // A press on the dimmed area closes the panel, one on the card's empty parts does not. Nothing
    // may follow close() here.
    if (e.eventComponent == this && ! card.contains (e.getPosition()))
        close();
}

bool SkivThemePanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    // The panel may be gone after this call, so the result is a constant and no member is read.
    close();
    return true;
}

//==============================================================================
void SkivThemePanel::resized()
{
    const auto b = getLocalBounds();
    // The card has a fixed size and is centred even in a smaller window, where its position turns
    // negative and its edges are cut off evenly.
    card = { b.getX() + (b.getWidth() - cardWidth) / 2, b.getY() + (b.getHeight() - cardHeight) / 2, cardWidth, cardHeight };
    const int x = card.getX(), y = card.getY(), px = x + 14;

    // Four chips of 76 px in steps of 82 run from 14 to 336, leaving 14 px on both sides. Two rows
    // end at 142; a third would start at 148 and run into the "BAND COLOURS" heading at 152, so
    // more than eight themes need a new layout.
    for (int i = 0; i < chips.size(); ++i)
        chips[i]->setBounds (px + (i % 4) * 82, y + 48 + (i / 4) * 50, 76, 44);
    for (int band = 0; band < 3; ++band)
        rows[(size_t) band].swatch.setBounds (x + cardWidth - 146, y + 167 + band * 26, 132, 20);

    // Two columns run from 14 to 172 and from 178 to 336; the row with three buttons uses 103 px
    // each with 6 px between them.
    darkButton.setBounds (px, y + 266, 158, 22);
    lightButton.setBounds (x + 178, y + 266, 158, 22);
    defaultLabel.setBounds (px, y + 312, 322, 16);
    setDefaultButton.setBounds (px, y + 330, 158, 22);
    clearDefaultButton.setBounds (x + 178, y + 330, 158, 22);
    versionLabel.setBounds (px, y + 376, 322, 16);
    statusLabel.setBounds (px, y + 392, 322, 16);
    supportButton.setBounds (px, y + 410, 103, 22);
    checkButton.setBounds (x + 123, y + 410, 103, 22);
    downloadButton.setBounds (x + 232, y + 410, 103, 22);
    resetButton.setBounds (px, y + 444, 158, 28);
    doneButton.setBounds (x + 178, y + 444, 158, 28);
}

void SkivThemePanel::paint (juce::Graphics& g)
{
    const auto surface = palette::surface;
    const auto accent = palette::accent;
    const int x = card.getX(), y = card.getY(), px = x + 14;

    // Translucent, so the editor stays visible behind the card. The card's shadow is the same
    // rectangle moved by 4 px and has to be painted before the card covers it.
    g.fillAll (palette::background.withAlpha (0.72f));
    g.setColour (palette::outline);
    g.fillRect (card.translated (4, 4));
    g.setColour (surface);
    g.fillRect (card);

    g.setColour (accent);
    g.fillRect (x, y, cardWidth, 26);
    g.setColour (LAF::readableTextColour (accent));
    g.setFont (LAF::makeUiFont (13.0f, true));
    g.drawText ("THEMES / SETTINGS", x + 8, y, 334, 26, juce::Justification::centredLeft, false);

    const auto readable = LAF::readableTextColour (surface);
    g.setColour (LAF::ensureContrast (readable.interpolatedWith (surface, 0.35f), surface, 4.5f));
    g.setFont (LAF::makeUiFont (7.0f, true));
    // The offsets belong to the positions in resized: a heading is 12 px high, so "PRESETS" at 36
    // ends at 48, where the chips start. Move both together.
    const std::pair<const char*, int> headings[] = {
        { "PRESETS", 36 }, { "BAND COLOURS", 152 }, { "MODE", 252 }, { "DEFAULT STATE", 300 }, { "ABOUT", 364 }
    };
    for (const auto& [text, offset] : headings)
        g.drawText (text, px, y + offset, 120, 12, juce::Justification::centredLeft, false);

    g.setFont (LAF::makeUiFont (10.0f, true));
    for (const auto& row : rows)
    {
        const auto swatch = row.swatch.getBounds();
        g.setColour (LAF::ensureContrast (readable, surface, 4.5f));
        // The label ends 8 px before the swatch: with the swatch at 204 the width is 182, from 14
        // to 196.
        g.drawText (row.label, px, swatch.getY(), swatch.getX() - x - 22, swatch.getHeight(), juce::Justification::centredLeft,
                    false);
        g.setColour (palette::outline);
        // Drawn one pixel outside the swatch, because child components are painted over their
        // parent and would cover a frame inside their bounds.
        g.drawRect (swatch.expanded (1), 1);
    }
}
