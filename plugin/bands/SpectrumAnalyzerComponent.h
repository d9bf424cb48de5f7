#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>

// The spectrum of the plug-in's output above the curve editor, with the bands and their
// crossovers. The audio thread writes output channel 0 into the processor's analyser FIFO; this
// component is the FIFO's only reader and drains it on its own 30 Hz timer into consecutive
// 1024-sample analysis windows. Message thread.
class SpectrumAnalyzerComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;

    // The FIFO and its storage (capacity floats) are not owned: the processor outlives the
    // analyser.
    SpectrumAnalyzerComponent (juce::AbstractFifo& fifo, const float* samples, int capacity, juce::Colour accentColour);
    ~SpectrumAnalyzerComponent() override;

    // The analyser picked a band.
    std::function<void (int band)> onBandSelected;
    // Read and write a band's listen (solo) flag.
    std::function<bool (int band)> isBandListening;
    std::function<void (int band, bool listening)> setBandListening;

    // The selected band's colour; the owner repaints after changing it.
    juce::Colour accentColour;
    // The well the spectrum is drawn on, the reference of its contrast.
    juce::Colour panelColour;
    // The crossovers and band switches; null until the owner sets it.
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    // The processor's current sample rate.
    std::function<double()> getSampleRate;
    // 0 low, 1 mid, 2 high.
    int selectedBand = 1;

    // Samples collected for the window being filled, 0 to fftSize - 1 between ticks.
    int getFrameFill() const noexcept { return frameFill; }

    // One tick: takes every sample the FIFO holds.
    void timerCallback() override;

private:
    void pushSamples (int start, int count);

    juce::AbstractFifo& fifo;
    const float* samples;
    int capacity;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true, 0.0f };
    std::array<float, fftSize> frame {};
    int frameFill = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzerComponent)
};
