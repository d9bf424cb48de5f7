#include "FiniteSamples.h"

#include "VectorClones.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
constexpr std::uint32_t exponentBits = 0x7f800000;
constexpr std::uint32_t exponentStep = 0x00800000;
constexpr std::uint32_t signBit = 0x80000000;

// A float is NaN or infinite when all its exponent bits are set; one more step of the exponent
// then carries into the sign bit. Integer operations without a branch, which the compiler runs
// on several samples at once; two channels side by side share one pass.
std::uint32_t carry (float x) noexcept { return (std::bit_cast<std::uint32_t> (x) & exponentBits) + exponentStep; }

SKIV_VECTOR_BODY bool allFiniteBody (const float* left, const float* right, int numSamples) noexcept
{
    std::uint32_t carries = 0;
    for (int i = 0; i < numSamples; ++i)
        carries |= carry (left[i]) | carry (right[i]);
    return (carries & signBit) == 0;
}

SKIV_VECTOR_AVX2 bool allFiniteAvx2 (const float* left, const float* right, int numSamples) noexcept
{
    return allFiniteBody (left, right, numSamples);
}

SKIV_VECTOR_PLAIN bool allFinitePlain (const float* left, const float* right, int numSamples) noexcept
{
    return allFiniteBody (left, right, numSamples);
}

bool allFinite (const float* left, const float* right, int numSamples) noexcept
{
    return skiv::vector::avx2InUse() ? allFiniteAvx2 (left, right, numSamples) : allFinitePlain (left, right, numSamples);
}
} // namespace

bool allSamplesFinite (const juce::AudioBuffer<float>& buffer) noexcept
{
    // A mono buffer is checked as a pair of its one channel.
    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ch += 2)
    {
        const float* left = buffer.getReadPointer (ch);
        const float* right = ch + 1 < buffer.getNumChannels() ? buffer.getReadPointer (ch + 1) : left;
        if (! allFinite (left, right, numSamples))
            return false;
    }
    return true;
}

void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}
