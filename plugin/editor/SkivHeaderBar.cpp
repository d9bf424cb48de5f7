/*
 * Positions everything from the logo rightwards: logoBounds scales the logo from the title font,
 * titleRight adds the title's width, and paint and resized both start their text column there, so
 * the drawn subtitle and the editing label line up. The accent colour changes in setEditingBand,
 * which passes it to the logo, the title, the editing label and the preset bar. The logo is built
 * on a band change or when it is first measured, and the layout falls back to its view box if
 * there is no drawable. Button clicks go straight to the callbacks and change nothing here.
 */
#include "SkivHeaderBar.h"

#include "IconPaths.h"
#include "NeoFonts.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"
#include "SkivParameterIds.h"
#include "SvgIcon.h"

namespace palette = skiv::palette;

namespace
{
// The logo's geometry in its own units: the title's capitals are 0.7 of the letters' height and
// share their baseline.
const juce::Rectangle<float> logoViewBox { 12.0f, 87.0f, 583.0f, 206.0f };
// The markup's letters run from y = 96.7 down to y = 253.4, which gives 156.7. This and
// logoBaseline must follow any change to the letter paths, or the title no longer lines up with
// the logo.
constexpr float logoLetterHeight = 156.7f;
constexpr float capHeightRatio = 0.7f;
constexpr float logoBaseline = 253.4f;

constexpr const char* subtitle = "3-band volume skiv";
constexpr int buttonWidth = 28, buttonHeight = 22;
constexpr int initializeWidth = 84, initializeGap = 10;

// "PEMO" in block letters (the counters cut out by the even-odd rule) over a bar, one colour.
constexpr const char* logoMarkup = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="12 87 583 206">
<path fill="currentColor" fill-rule="evenodd" d="M12 96.7H86A48 48 0 0 1 86 192.7H46V253.4H12Z M46 130.7H86A14 14 0 0 1 86 158.7H46Z"/>
<path fill="currentColor" d="M158 96.7H262V130.7H192V158.05H250V192.05H192V219.4H262V253.4H158Z"/>
<path fill="currentColor" d="M286 253.4V96.7H322L367 170L412 96.7H448V253.4H414V150L367 226L320 150V253.4Z"/>
<path fill="currentColor" fill-rule="evenodd" d="M533.5 96.7A61.5 61.5 0 0 1 595 158.2V191.9A61.5 61.5 0 0 1 472 191.9V158.2A61.5 61.5 0 0 1 533.5 96.7Z M533.5 130.7A27.5 27.5 0 0 1 561 158.2V191.9A27.5 27.5 0 0 1 506 191.9V158.2A27.5 27.5 0 0 1 533.5 130.7Z"/>
<path fill="currentColor" d="M12 268H595V281H12Z"/>
</svg>)";
} // namespace

SkivHeaderBar::SkivHeaderBar (pemo::db::PresetLibrary& library, pemo::ui::presets::PresetHost& host)
    : undoButton ("Undo", skiv::undoIcon),
      redoButton ("Redo", skiv::redoIcon),
      settingsButton ("Settings", skiv::settingsIcon),
      presetBar (library, host, "PRESETS")
{
    for (auto* button : { &undoButton, &redoButton, &settingsButton })
        button->setHoverBackgroundOnly (true);

    // The callbacks are looked up at the click, not here, so the editor can set or replace them
    // after construction; a button without one does nothing.
    settingsButton.onClick = [this] {
        if (onSettings)
            onSettings();
    };
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (presetBar);

    initializeButton.onClick = [this] {
        if (onInitialize)
            onInitialize();
    };
    addAndMakeVisible (initializeButton);

    undoButton.onClick = [this] {
        if (onUndo)
            onUndo();
    };
    redoButton.onClick = [this] {
        if (onRedo)
            onRedo();
    };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);

    editingLabel.setJustificationType (juce::Justification::centredLeft);
    // A label indents its text by default. Without the border the text starts at the label's left
    // edge, exactly under the subtitle that paint draws at the same x.
    editingLabel.setBorderSize ({ 0, 0, 0, 0 });
    addAndMakeVisible (editingLabel);

    refreshColours();
}

SkivHeaderBar::~SkivHeaderBar() = default;

//==============================================================================
const char* SkivHeaderBar::logoSvg()
{
    return logoMarkup;
}

juce::Font SkivHeaderBar::titleFont()
{
    return pemo::ui::makeBrandFont (28.0f);
}

juce::Font SkivHeaderBar::subtitleFont()
{
    return PemoSkivLookAndFeel::makeUiFont (11.0f, false);
}

void SkivHeaderBar::setUndoRedoEnabled (bool canUndo, bool canRedo)
{
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);
}

void SkivHeaderBar::setEditingBand (int band, juce::Colour colour)
{
    editingLabel.setText ("EDITING: " + juce::String (bandName (band)).toUpperCase(), juce::dontSendNotification);
    // The band colour may be too faint on the background, so it is adjusted to a contrast of 4.5
    // before anything uses it. It has to be stored before rebuildLogo, which bakes accentColour
    // into the drawable.
    accentColour = PemoSkivLookAndFeel::ensureContrast (colour, palette::background, 4.5f);
    rebuildLogo();
    editingLabel.setColour (juce::Label::textColourId, accentColour);
    presetBar.setColours ({ palette::well, accentColour, accentColour, accentColour, palette::textDim });
    repaint();
}

void SkivHeaderBar::refreshColours()
{
    // The list type is spelled out because the pointers are of two button classes, from which a
    // plain braced list cannot deduce one. The accent is not fitted to the new background here;
    // that happens at the next setEditingBand.
    for (auto* button : std::initializer_list<juce::Button*> { &settingsButton, &undoButton, &redoButton, &initializeButton })
    {
        button->setColour (juce::TextButton::buttonColourId, palette::card);
        button->setColour (juce::TextButton::textColourOffId, palette::cardText);
    }
    presetBar.setColours ({ palette::well, accentColour, accentColour, accentColour, palette::textDim });
    repaint();
}

void SkivHeaderBar::tick()
{
    presetBar.refresh();
}

//==============================================================================
void SkivHeaderBar::rebuildLogo()
{
    logo = pemo::ui::makeSvgIcon (logoMarkup, accentColour);
}

juce::Rectangle<float> SkivHeaderBar::logoOwnBounds() const
{
    return logo != nullptr ? logo->getDrawableBounds() : logoViewBox;
}

juce::Rectangle<int> SkivHeaderBar::logoBounds (juce::Rectangle<int> area)
{
    // Built on demand, because measuring the strip may come before the first setEditingBand. This
    // is why the method, and titleRight with it, cannot be const.
    if (logo == nullptr)
        rebuildLogo();

    const auto own = logoOwnBounds();
    juce::GlyphArrangement capital;
    capital.addLineOfText (titleFont(), "H", 0.0f, 0.0f);
    juce::Path outline;
    capital.createPath (outline);
    // The height is measured on the outline of a real "H", since a font's nominal size says little
    // about its capitals. With an "H" 21 px high the logo's letters become 21 / 0.7 = 30 px, the
    // scale is 30 / 156.7 = 0.191, and a view box of 583 x 206 gives 112 x 39 px.
    const float scale = outline.getBounds().getHeight() / capHeightRatio / logoLetterHeight;

    const int h = juce::roundToInt (scale * own.getHeight());
    const int w = juce::roundToInt (scale * own.getWidth());
    const int x = w > 0 ? area.getX() : area.getX() + (-w) / 2;
    return { x, area.getY() + (area.getHeight() - h) / 2, w, h };
}

int SkivHeaderBar::titleRight()
{
    // The 28 px are the 8 px that paint leaves between logo and title plus 20 px after the title,
    // with the separator in the middle of those 20. Change them together with paint.
    return juce::roundToInt (titleFont().getStringWidthFloat ("SKIV")) + logoBounds (getLocalBounds()).getWidth() + 28;
}

int SkivHeaderBar::textTop() const noexcept
{
    // Centres two lines of 16 px, the subtitle and the editing label: a strip 50 px high starts
    // them at 9 and 25. A strip lower than 32 px starts at 0 instead of above its edge.
    return std::max ((getHeight() - 32) / 2, 0);
}

//==============================================================================
void SkivHeaderBar::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // This call also builds the logo if there is none yet, so it comes before the null test and
    // before logoOwnBounds.
    const auto r = logoBounds (b);
    if (logo != nullptr)
        logo->drawWithin (g, r.toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);

    const auto own = logoOwnBounds();
    const float k = own.getHeight() > 0.0f ? (float) r.getHeight() / own.getHeight() : 1.0f;
    // The scale is taken back from the rounded height, so the title stands on the baseline of the
    // logo as drawn. With the view box at 39 px, k is 39 / 206 = 0.189 and the baseline lies
    // (253.4 - 87) * 0.189 = 31.5 px below the logo's top.
    const float baseline = (logoBaseline - own.getY()) * k + (float) r.getY();

    juce::GlyphArrangement title;
    title.addLineOfText (titleFont(), "SKIV", (float) (r.getRight() + 8), baseline);
    g.setColour (accentColour);
    title.draw (g);

    const int right = titleRight();
    const int top = textTop();
    g.setColour (palette::surfaceHigh);
    g.fillRect (right - 10, top + 2, 1, 28);

    g.setColour (palette::textDim);
    g.setFont (subtitleFont());
    const int lineTop = std::min (top, getHeight());
    g.drawText (subtitle, b.getX() + right, b.getY() + lineTop, std::max (b.getWidth() - right, 0),
                std::min (getHeight() - lineTop, 16), juce::Justification::centredLeft, false);
}

void SkivHeaderBar::resized()
{
    auto r = getLocalBounds();
    const int height = getHeight();
    const auto centreIn = [&] (juce::Component& button, juce::Rectangle<int> slot) {
        button.setBounds (slot.getX() + (slot.getWidth() - buttonWidth) / 2, (height - buttonHeight) / 2,
                          std::min (buttonWidth, slot.getWidth()), buttonHeight);
    };
    const auto takeRight = [&] (int pixels) { return r.removeFromRight (std::min (pixels, r.getWidth())); };
    const auto takeLeft = [&] (int pixels) { return r.removeFromLeft (std::min (pixels, r.getWidth())); };

    // Slots are cut from the right end inwards, so the order of these calls is the order on
    // screen. In a strip 900 px wide, settings starts at 872, redo at 834 and undo at 802.
    centreIn (settingsButton, takeRight (buttonWidth));
    takeRight (10);
    centreIn (redoButton, takeRight (buttonWidth));
    takeRight (4);
    centreIn (undoButton, takeRight (buttonWidth));

    takeLeft (titleRight());
    // The editing label gets the subtitle's width, measured with the same font that paint uses,
    // plus 4 px to spare.
    const int labelWidth = juce::roundToInt (subtitleFont().getStringWidthFloat (subtitle)) + 4;
    const auto column = takeLeft (labelWidth);
    const int labelTop = std::min (textTop() + 16, height);
    editingLabel.setBounds (column.getX(), r.getY() + labelTop, column.getWidth(), std::min (height - labelTop, 16));
    takeLeft (104);

    // The bar is centred in the whole strip when it fits, else kept 12 px inside the free
    // space, which ends where "INITIALIZE" and its gap begin.
    const auto span = r.withTrimmedRight (std::min (r.getWidth(), initializeGap + initializeWidth));
    // At most 400 px wide, less when the space runs out, and never negative, however narrow the
    // strip is.
    const int barWidth = std::max (std::min (span.getWidth() - 24, 400), 0);
    const int barHeight = std::min (height, 26);
    const int centred = (getWidth() - barWidth) / 2;
    const int lo = span.getX() + 12;
    const int hi = span.getRight() - barWidth - 12;
    // With 1400 px and a span from 400 to 1208 the bar is 400 wide and sits centred at 500. With
    // 1000 px and a span from 400 to 808 it shrinks to 384 and lo and hi are both 412. In a span
    // under 24 px hi falls below lo, which std::clamp does not allow, so the limits are applied by
    // hand.
    presetBar.setBounds (centred < lo ? lo : std::min (centred, hi), (height - barHeight) / 2, barWidth, barHeight);

    // Follows the bar, not the right edge. The 94 px kept out of the span are its gap and width,
    // so it clears the undo button as long as the bar fits its span.
    initializeButton.setBounds (presetBar.getRight() + initializeGap, (height - buttonHeight) / 2, initializeWidth, buttonHeight);
}
