#include "PemoSkivEditor.h"

#include "PluginInfo.h"

PemoSkivEditor::PemoSkivEditor (PemoSkivProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1020, 662);

    // The first editor of the process opens the preset index and starts the folder sync.
    if (auto* presets = p.getSharedPresets())
        presets->openIfNeeded();
}

PemoSkivEditor::~PemoSkivEditor() = default;

void PemoSkivEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
    g.setColour (juce::Colours::white);
    g.setFont (20.0f);
    g.drawFittedText (skiv::info::productName, getLocalBounds(), juce::Justification::centred, 1);
}
