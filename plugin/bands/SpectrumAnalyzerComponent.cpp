#include "SpectrumAnalyzerComponent.h"

#include "SkivPalette.h"

SpectrumAnalyzerComponent::SpectrumAnalyzerComponent (juce::AbstractFifo& f, const float* s, int size, juce::Colour accent)
    : accentColour (accent), panelColour (skiv::palette::well), fifo (f), samples (s), capacity (size)
{
    setWantsKeyboardFocus (true);
    startTimerHz (30);
}

SpectrumAnalyzerComponent::~SpectrumAnalyzerComponent()
{
    stopTimer();
}

void SpectrumAnalyzerComponent::timerCallback()
{
    const int ready = fifo.getNumReady();
    if (ready <= 0)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (ready, start1, size1, start2, size2);
    pushSamples (start1, size1);
    pushSamples (start2, size2);
    fifo.finishedRead (size1 + size2);
}

void SpectrumAnalyzerComponent::pushSamples (int start, int count)
{
    for (int i = 0; i < count; ++i)
    {
        frame[(size_t) frameFill] = samples[start + i];
        // Windows follow each other without overlap.
        if (++frameFill == fftSize)
            frameFill = 0;
    }
}
