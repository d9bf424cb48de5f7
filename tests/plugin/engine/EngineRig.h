/*
 * Gives the engine tests an engine with settable parameters and the signals to feed it. A test
 * sets parameters, prepares the engine itself and calls run, which cuts a signal into blocks and
 * passes each to process with the matching stretch of side-chain and MIDI. The output replaces the
 * signal, so a test that needs its input keeps a copy. The generators give the same samples for
 * the same arguments, which makes runs comparable bit for bit.
 */
#pragma once

#include "EngineParameters.h"
#include "SkivEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <concepts>
#include <memory>

namespace pemo::test
{
// An engine bound to a set of raw parameters, run over whole signals in blocks.
struct EngineRig
{
    // Declared before the engine and so destroyed after it, as the engine is attached to these
    // parameters.
    EngineParameters parameters;
    std::unique_ptr<SkivEngine> engine = std::make_unique<SkivEngine>();

    EngineRig() { engine->attachParameters (parameters.lookup()); }

    void setActiveBands (bool low, bool high)
    {
        parameters.set ("band_low_active", low ? 1.0f : 0.0f);
        parameters.set ("band_high_active", high ? 1.0f : 0.0f);
    }

    // Processes the signal in place, block by block, with the MIDI events of each block's
    // samples; calls afterBlock with each block's index.
    template <typename AfterBlock>
    void run (juce::AudioBuffer<float>& signal, int blockSize, juce::AudioBuffer<float>* sidechain,
              const juce::MidiBuffer* midi, AfterBlock&& afterBlock)
    {
        // blockSize must be positive, and a side-chain must be at least as long as the signal,
        // since both are cut at the same positions.
        int index = 0;
        for (int start = 0; start < signal.getNumSamples(); start += blockSize, ++index)
        {
            const int length = std::min (blockSize, signal.getNumSamples() - start);
            // Refers to the signal's memory without copying, so process writes straight into it.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, length);
            juce::AudioBuffer<float> sidechainBlock;
            if (sidechain != nullptr)
                sidechainBlock.setDataToReferTo (sidechain->getArrayOfWritePointers(), sidechain->getNumChannels(), start, length);
            // Events move to block time: with blocks of 512, a note at 600 arrives in the second
            // block at 88.
            juce::MidiBuffer blockMidi;
            if (midi != nullptr)
                blockMidi.addEvents (*midi, start, length, -start);
            engine->process (block, sidechain != nullptr ? &sidechainBlock : nullptr, &blockMidi);
            afterBlock (index);
        }
    }

    // Without the constraint this template would also win calls that pass a non-const MidiBuffer
    // pointer as the fourth argument.
    template <std::invocable<int> AfterBlock>
    void run (juce::AudioBuffer<float>& signal, int blockSize, juce::AudioBuffer<float>* sidechain, AfterBlock&& afterBlock)
    {
        run (signal, blockSize, sidechain, nullptr, afterBlock);
    }

    void run (juce::AudioBuffer<float>& signal, int blockSize, juce::AudioBuffer<float>* sidechain = nullptr,
              const juce::MidiBuffer* midi = nullptr)
    {
        run (signal, blockSize, sidechain, midi, [] (int) {});
    }
};

inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}

inline juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}
// The first channel through an eighth-order low-pass (four second-order passes), in place.
inline void lowPassInPlace (juce::AudioBuffer<float>& buffer, double cutoff, double sampleRate)
{
    juce::dsp::IIR::Filter<float> lowPass (juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float) cutoff));
    for (int pass = 0; pass < 4; ++pass)
    {
        // Clears the filter, so the end of one pass does not ring into the start of the next.
        lowPass.reset();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, lowPass.processSample (buffer.getSample (0, i)));
    }
}
} // namespace pemo::test
