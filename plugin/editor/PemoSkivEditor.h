#pragma once

#include "PemoSkivProcessor.h"

// The plug-in's editor window.
class PemoSkivEditor : public juce::AudioProcessorEditor
{
public:
    explicit PemoSkivEditor (PemoSkivProcessor& processor);
    ~PemoSkivEditor() override;

    void paint (juce::Graphics& g) override;

private:
    PemoSkivProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PemoSkivEditor)
};
