/*
 * Carries the current palette into JUCE's colour ids and offers shared helpers for contrast, fonts
 * and boxes. The ids are copies made by refreshColours(), while the static helpers read the
 * palette at the moment of the call. After a palette change the two therefore disagree until
 * refreshColours() runs again. The box functions all end in drawRaisedBox(), which decides where
 * the face sits, and the contrast functions pass straight through to the UI kit.
 */
#include "PemoSkivLookAndFeel.h"

#include "BlitRenderer.h"
#include "NeoContrast.h"
#include "NeoFonts.h"
#include "NeoPalette.h"
#include "SkivPalette.h"

namespace palette = skiv::palette;

PemoSkivLookAndFeel::PemoSkivLookAndFeel()
{
    // Fills the ids from whatever the palette holds now; a theme set later needs another refresh.
    refreshColours();
}

PemoSkivLookAndFeel::~PemoSkivLookAndFeel() = default;

std::unique_ptr<juce::LowLevelGraphicsContext> PemoSkivLookAndFeel::createGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                                                                                          const juce::RectangleList<int>& initialClip)
{
    return pemo::ui::makeWindowRenderer (target, origin, initialClip);
}

void PemoSkivLookAndFeel::refreshColours()
{
    // Not static on purpose of the refresh: the table has to read the palette anew on each call,
    // or the first theme's colours would stay for good.
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, palette::background },
        { juce::Slider::thumbColourId, palette::accentReadable },
        { juce::Slider::trackColourId, palette::track },
        { juce::Slider::rotarySliderFillColourId, palette::accentReadable },
        { juce::Slider::rotarySliderOutlineColourId, palette::track },
        { juce::Slider::textBoxTextColourId, palette::textDim },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, palette::text },
        { juce::ComboBox::backgroundColourId, palette::surface },
        { juce::ComboBox::textColourId, palette::text },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::ComboBox::arrowColourId, palette::textDim },
        { juce::PopupMenu::backgroundColourId, palette::surface },
        { juce::PopupMenu::textColourId, palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::accent },
        { juce::ToggleButton::textColourId, palette::text },
        { juce::ToggleButton::tickColourId, palette::accentReadable },
        { juce::ToggleButton::tickDisabledColourId, palette::track },
        // The UI kit's ids, so kit components in the editor follow the theme.
        { pemo::ui::backdropColourId, palette::background },
        { pemo::ui::panelColourId, palette::surface },
        { pemo::ui::raisedColourId, palette::surfaceRaised },
        { pemo::ui::dividerColourId, palette::surfaceHigh },
        { pemo::ui::accentColourId, palette::accent },
        { pemo::ui::accentDarkColourId, palette::accentDeep },
        { pemo::ui::strongTextColourId, palette::text },
        { pemo::ui::textColourId, palette::textOnSurface },
        { pemo::ui::mutedTextColourId, palette::textDim },
        { pemo::ui::outlineColourId, palette::outline },
        { pemo::ui::errorColourId, palette::error },
        { pemo::ui::fieldColourId, palette::well },
    };
    // Setting an id again replaces its colour, so repeated refreshes don't pile up. Nothing is
    // repainted here.
    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

//==============================================================================
juce::Font PemoSkivLookAndFeel::makeUiFont (float height, bool bold)
{
    return pemo::ui::makeNeoFont (height, bold);
}

float PemoSkivLookAndFeel::relativeLuminance (juce::Colour colour)
{
    return pemo::ui::neoRelativeLuminance (colour);
}

float PemoSkivLookAndFeel::contrastRatio (juce::Colour a, juce::Colour b)
{
    return pemo::ui::neoContrastRatio (a, b);
}

juce::Colour PemoSkivLookAndFeel::readableTextColour (juce::Colour background)
{
    return pemo::ui::neoReadableTextColour (background);
}

juce::Colour PemoSkivLookAndFeel::ensureContrast (juce::Colour colour, juce::Colour background, float minimumRatio)
{
    return pemo::ui::neoEnsureContrast (colour, background, minimumRatio);
}

juce::Colour PemoSkivLookAndFeel::bandColour (int band)
{
    return band == 0 ? palette::bandLow : band == 2 ? palette::bandHigh : palette::bandMid;
}

std::array<juce::Colour, 14> PemoSkivLookAndFeel::presetBrowserColours (juce::Colour accent)
{
    // The order is the contract, since the colours carry no ids. The caller's accent fills places
    // 4, 11 and 13, counted from 0, and palette::accent is not used.
    return { palette::background, palette::surface, palette::surfaceRaised, palette::surfaceHigh, accent,
             palette::text, palette::textOnSurface, palette::textDim, palette::outline, palette::well,
             palette::error, accent, palette::card, accent };
}

std::vector<juce::Colour> PemoSkivLookAndFeel::presetTagColours()
{
    // These are copies, so a holder has to ask again after a theme change.
    return { palette::bandLow, palette::bandMid, palette::bandHigh, palette::accent, palette::thresholdMarker };
}

//==============================================================================
const juce::Identifier& PemoSkivLookAndFeel::flatPropertyId()
{
    static const juce::Identifier id { "neoFlat" };
    return id;
}

bool PemoSkivLookAndFeel::isFlat (const juce::Component& component)
{
    // A component without the property yields an empty value, which converts to false, so buttons
    // are raised unless marked.
    return static_cast<bool> (component.getProperties()[flatPropertyId()]);
}

float PemoSkivLookAndFeel::buttonShadowOffset (int height)
{
    // A tenth of the height, held within 1 to 2 px: a height of 15 gives 1.5, and from 20 up it
    // stays at 2.
    return juce::jlimit (1.0f, 2.0f, 0.1f * (float) height);
}

int PemoSkivLookAndFeel::buttonOutlineThickness (int height)
{
    // The step at 26 is the same as in buttonFont(), so outline and text change size together: a
    // height of 26 gives 1 px and a 10 px font, 27 gives 2 px and 12 px.
    return height > 26 ? 2 : 1;
}

juce::Font PemoSkivLookAndFeel::buttonFont (int height)
{
    return makeUiFont (height > 26 ? 12.0f : 10.0f, true);
}

//==============================================================================
juce::Rectangle<float> PemoSkivLookAndFeel::drawRaisedBox (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                                           juce::Colour outline, juce::Colour shadow, float offset,
                                                           float thickness, bool raised)
{
    // The face gives up offset pixels each way so that face and shadow together fill rect. A 40 x
    // 20 rect with offset 2 has a 38 x 18 face, at the top left when raised and moved by 2, 2
    // otherwise. The lower limit keeps a rect smaller than the offset from getting a negative
    // size.
    auto face = rect.withSize (std::max (0.0f, rect.getWidth() - offset), std::max (0.0f, rect.getHeight() - offset));
    // The shadow has to be painted before the face, which overlaps it. A lowered face covers the
    // shadow's exact place, so none is drawn and the shadow colour goes unused.
    if (raised)
        fillShadow (g, face, shadow, offset);
    else
        face.translate (offset, offset);

    g.setColour (fill);
    g.fillRect (face);
    g.setColour (outline);
    // The line is drawn inside the face's edges, so content has to keep clear of thickness pixels
    // on each side.
    g.drawRect (face, thickness);
    return face;
}

juce::Rectangle<float> PemoSkivLookAndFeel::drawPressableBox (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                                              juce::Colour outline, juce::Colour shadow, float offset,
                                                              float thickness, bool pressed)
{
    // Pressed is the opposite of raised: a pressed box drops onto its shadow's place.
    return drawRaisedBox (g, rect, fill, outline, shadow, offset, thickness, ! pressed);
}

juce::Rectangle<float> PemoSkivLookAndFeel::drawPressableBox (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                                              float offset, float thickness, bool pressed)
{
    return drawPressableBox (g, rect, fill, palette::outline, palette::shadow, offset, thickness, pressed);
}

juce::Rectangle<float> PemoSkivLookAndFeel::drawCardWithWell (juce::Graphics& g, juce::Rectangle<float> rect, float offset, float inset)
{
    const auto face = drawRaisedBox (g, rect, palette::card, palette::outline, palette::shadow, offset, 2.0f, true);
    // The added 2 is the outline thickness passed above, so inset counts from the outline's inner
    // edge. A 100 x 60 card with offset 3 and inset 4 has a 97 x 57 face and an 85 x 45 well, 6 px
    // in from the top left.
    const auto inner = face.reduced (inset + 2.0f);
    g.setColour (palette::well);
    g.fillRect (inner);
    return inner;
}

void PemoSkivLookAndFeel::fillShadow (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour colour, float offset)
{
    g.setColour (colour);
    // Nothing is clipped to rect here: the caller leaves offset pixels free at the right and
    // bottom.
    g.fillRect (rect.translated (offset, offset));
}

juce::Rectangle<float> PemoSkivLookAndFeel::cardInnerBounds (juce::Rectangle<float> rect, float shadowOffset, float inset)
{
    // Repeats the geometry of drawCardWithWell() without drawing, so that layout can place
    // children in the well. A change to the outline or inset there must be made here too, or the
    // children drift off the well.
    return rect.withTrimmedRight (shadowOffset).withTrimmedBottom (shadowOffset).reduced (inset + 2.0f);
}

juce::Rectangle<int> PemoSkivLookAndFeel::cardInnerBounds (juce::Rectangle<int> rect, float shadowOffset, float inset)
{
    // Works in floats and rounds once at the end, so fractions of offset and inset add up first.
    return cardInnerBounds (rect.toFloat(), shadowOffset, inset).toNearestInt();
}

//==============================================================================
juce::MouseCursor PemoSkivLookAndFeel::getMouseCursorFor (juce::Component& component)
{
    // Only a button still on the normal cursor gets the hand, so one that sets its own cursor
    // keeps it. Disabled buttons fall through to JUCE's choice and don't look clickable.
    if (dynamic_cast<juce::Button*> (&component) != nullptr && component.isEnabled()
        && component.getMouseCursor() == juce::MouseCursor::NormalCursor)
        return juce::MouseCursor::PointingHandCursor;
    return juce::LookAndFeel::getMouseCursorFor (component);
}

juce::Font PemoSkivLookAndFeel::getPopupMenuFont()
{
    return makeUiFont (12.0f, false);
}

juce::Font PemoSkivLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // The size is fixed and ignores the box, so a taller combo box does not get larger text.
    return makeUiFont (11.0f, true);
}

juce::Font PemoSkivLookAndFeel::getLabelFont (juce::Label&)
{
    return makeUiFont (10.0f, true);
}
