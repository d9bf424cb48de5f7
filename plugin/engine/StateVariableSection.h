#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// A second-order state-variable filter of the topology-preserving kind at the resonance 1/sqrt 2,
// for the detectors' band-pass: the arithmetic of JUCE's StateVariableTPTFilter, operation for
// operation, so that its output is the same to the bit. JUCE's filter keeps its state in a
// vector that every sample reads and writes through a call; here the state is a pair of floats
// that a loop over the samples holds in registers.
struct StateVariableSection
{
    struct Coefficients
    {
        float g = 0.0f, h = 0.0f, gPlusR2 = 0.0f;

        static Coefficients forCutoff (double sampleRate, float cutoff) noexcept
        {
            const auto resonance = static_cast<float> (1.0 / std::sqrt (2.0));
            const auto r2 = static_cast<float> (1.0 / resonance);
            const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
            const auto h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
            return { g, h, g + r2 };
        }
    };

    float s1 = 0.0f, s2 = 0.0f;

    void reset() noexcept { s1 = s2 = 0.0f; }

    void snapToZero() noexcept
    {
        juce::dsp::util::snapToZero (s1);
        juce::dsp::util::snapToZero (s2);
    }

    float highPass (const Coefficients& c, float x) noexcept { return step (c, x).highPass; }

    float lowPass (const Coefficients& c, float x) noexcept { return step (c, x).lowPass; }

private:
    struct Outputs
    {
        float highPass, lowPass;
    };

    Outputs step (const Coefficients& c, float x) noexcept
    {
        float yHP, yLP;
        stateVariableStep (s1, s2, c.g, c.h, c.gPlusR2, x, yHP, yLP);
        return { yHP, yLP };
    }

public:
    // One sample of the section, for a float or for a vector of them (several sections in the
    // lanes of one vector, each with its own coefficients).
    template <typename Value>
    static void stateVariableStep (Value& s1, Value& s2, Value g, Value h, Value gPlusR2, Value x, Value& yHP, Value& yLP) noexcept
    {
        yHP = h * (x - s1 * gPlusR2 - s2);
        const Value yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
    }
};
