/*
 * Keeps a set of buttons and one choice parameter showing the same index. Clicks enter through
 * setSelectedIndex and parameter changes through parameterChanged; both compare with selectedIndex
 * and then relight, which also stops the control from reacting to its own writes. attachTo
 * discards the old buttons and binding and builds new ones, so pointers from getButton do not
 * outlive it.
 */
#include "ChoiceButtons.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <cmath>

namespace palette = skiv::palette;

ChoiceButtons::ChoiceButtons (int orientationToUse) : orientation (orientationToUse)
{
}

ChoiceButtons::~ChoiceButtons()
{
    // No value callback may reach a control half taken apart.
    attachment.reset();
    buttons.clear();
}

int ChoiceButtons::indexForValue (float value, int numButtons) noexcept
{
    if (numButtons <= 0)
        return -1;
    // NaN and infinity light the first button. The limit is applied before the cast, because
    // casting a float beyond int's range is undefined. With three buttons 1.6 gives 2, and so does
    // 7.
    const float rounded = std::isfinite (value) ? std::round (value) : 0.0f;
    return (int) std::clamp (rounded, 0.0f, (float) (numButtons - 1));
}

juce::TextButton* ChoiceButtons::getButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index].get() : nullptr;
}

void ChoiceButtons::attachTo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The attachment goes first so that no callback meets missing buttons. Resetting the index to
    // -1 makes the first update count as a change even if the new parameter has the same index as
    // the old.
    attachment.reset();
    buttons.clear();
    parameter = nullptr;
    selectedIndex = -1;

    if (auto* found = state.getParameter (parameterId))
    {
        parameter = found;
        const auto choices = found->getAllValueStrings();
        for (int k = 0; k < choices.size(); ++k)
        {
            auto button = std::make_unique<juce::TextButton> (choices[k]);
            // A click must not flip the button itself; relight alone decides which one is lit.
            button->setClickingTogglesState (false);
            // A square segment, drawn flat: the outline over the row is the control's own.
            button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                       | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
            button->getProperties().set (PemoSkivLookAndFeel::flatPropertyId(), true);
            button->onClick = [this, k] { setSelectedIndex (k, juce::sendNotification); };
            addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }
        // Made after the buttons, since the initial update needs their number to find the index.
        attachment = std::make_unique<juce::ParameterAttachment> (*found, [this] (float value) { parameterChanged (value); },
                                                                  state.undoManager);
        attachment->sendInitialUpdate();
    }

    // New buttons have neither colours nor bounds, and JUCE calls resized only when this
    // component's own size changes.
    recolour();
    resized();
}

void ChoiceButtons::parameterChanged (float value)
{
    const int index = indexForValue (value, (int) buttons.size());
    // Also drops the echo of setSelectedIndex's own write, so onChange does not run twice for one
    // click.
    if (index < 0 || index == selectedIndex)
        return;
    selectedIndex = index;
    relight();
    if (onChange != nullptr)
        onChange();
}

void ChoiceButtons::setSelectedIndex (int index, juce::NotificationType notification)
{
    if (parameter == nullptr || attachment == nullptr || buttons.empty())
        return;

    const int clamped = std::clamp (index, 0, (int) buttons.size() - 1);
    if (clamped == selectedIndex)
        return;

    // Stored before the write, which can call parameterChanged at once; that call then finds
    // nothing new.
    selectedIndex = clamped;
    relight();
    attachment->setValueAsCompleteGesture ((float) clamped);

    // Without sendNotification the parameter is still written, but neither callback runs.
    if (notification != juce::sendNotification)
        return;
    if (onChange != nullptr)
        onChange();
    if (onUserChange != nullptr)
        onUserChange();
}

void ChoiceButtons::relight()
{
    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[k]->setToggleState ((int) k == selectedIndex, juce::dontSendNotification);
}

void ChoiceButtons::setAccentColour (juce::Colour colour)
{
    accent = colour;
    recolour();
}

void ChoiceButtons::recolour()
{
    // Until an accent is set, each call takes the palette's current one.
    const auto lit = accent.value_or (palette::accent);
    const auto field = palette::well;
    // Contrast is fitted separately for the unlit and lit fill, as one text colour may not be
    // readable on both.
    const auto textOff = PemoSkivLookAndFeel::ensureContrast (palette::text, field, 4.5f);
    const auto textOn = PemoSkivLookAndFeel::ensureContrast (palette::text, lit, 4.5f);
    for (auto& button : buttons)
    {
        button->setColour (juce::TextButton::buttonColourId, field);
        button->setColour (juce::TextButton::buttonOnColourId, lit);
        button->setColour (juce::TextButton::textColourOffId, textOff);
        button->setColour (juce::TextButton::textColourOnId, textOn);
    }
    repaint();
}

void ChoiceButtons::setConnectedEdges (int edgeFlags)
{
    connectedEdges = edgeFlags;
    repaint();
}

void ChoiceButtons::paintOverChildren (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    g.setColour (palette::outline);
    if ((connectedEdges & juce::Button::ConnectedOnTop) == 0)
        g.fillRect (b.getX(), b.getY(), b.getWidth(), 2);
    if ((connectedEdges & juce::Button::ConnectedOnBottom) == 0)
        g.fillRect (b.getX(), b.getBottom() - 2, b.getWidth(), 2);
    if ((connectedEdges & juce::Button::ConnectedOnLeft) == 0)
        g.fillRect (b.getX(), b.getY(), 2, b.getHeight());
    if ((connectedEdges & juce::Button::ConnectedOnRight) == 0)
        g.fillRect (b.getRight() - 2, b.getY(), 2, b.getHeight());

    // Starts at the second button: each divider straddles the seam before its button, so a button
    // at x = 84 gets pixels 83 and 84.
    for (size_t k = 1; k < buttons.size(); ++k)
    {
        const auto& button = *buttons[k];
        if (orientation == 0)
            g.fillRect (button.getX() - 1, b.getY(), 2, b.getHeight());
        else
            g.fillRect (b.getX(), button.getY() - 1, b.getWidth(), 2);
    }
}

void ChoiceButtons::resized()
{
    auto remaining = getLocalBounds();
    const int n = (int) buttons.size();
    for (int k = 0; k < n; ++k)
    {
        auto& button = *buttons[(size_t) k];
        // Dividing what is left by the buttons still to place uses up every pixel: 100 px for
        // three gives 33, 33 and 34.
        if (orientation == 0)
            button.setBounds (remaining.removeFromLeft (remaining.getWidth() / (n - k)));
        else
            button.setBounds (remaining.removeFromTop (remaining.getHeight() / (n - k)));
    }
}
