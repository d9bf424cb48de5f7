#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A segmented control: one flat text button per choice of a host choice parameter, side by
// side (or stacked), exactly one of them lit, with a 2 px outline and dividers drawn over them.
// A click writes the parameter as one complete gesture (one undo step); any change of the
// parameter (automation, preset, undo) relights the buttons.
class ChoiceButtons : public juce::Component
{
public:
    // 0 lays the buttons out left to right, 1 top to bottom.
    explicit ChoiceButtons (int orientation = 0);
    ~ChoiceButtons() override;

    // Run after every change of the selected index, from a click or from the parameter.
    std::function<void()> onChange;
    // Run after onChange, only for a change the user made (or a caller that asks for it).
    std::function<void()> onUserChange;

    // Binds to a parameter of the tree, rebuilding the buttons from its choices. An id the tree
    // lacks leaves the control empty and unbound.
    void attachTo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    // Selects a button and writes the parameter; sendNotification also runs onChange and
    // onUserChange. The lit index, an unbound control or an empty one write nothing.
    void setSelectedIndex (int index, juce::NotificationType notification);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    // The colour of the lit button; the palette's accent until one is set.
    void setAccentColour (juce::Colour colour);
    // Outer edges to leave out where the control abuts a neighbour: juce::Button's
    // ConnectedOnLeft (1), ConnectedOnRight (2), ConnectedOnTop (4), ConnectedOnBottom (8).
    void setConnectedEdges (int flags);

    int getNumButtons() const noexcept { return (int) buttons.size(); }
    juce::TextButton* getButton (int index) const;
    const juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    // The button a parameter value lights: the value rounded, limited to the buttons.
    static int indexForValue (float value, int numButtons) noexcept;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void parameterChanged (float value);
    void relight();
    void recolour();

    int orientation;
    int connectedEdges = 0;
    std::optional<juce::Colour> accent;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int selectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
};
