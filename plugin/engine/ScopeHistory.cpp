/*
 * Reduces audio blocks of any length to peak points, one per decimation samples, and keeps them in
 * rings of atomics that another thread can read without locks. beginBlock works out how many
 * points finish in the block, the detector and capture calls fill per-block arrays, and endBlock
 * turns those arrays into frames. Samples after the last finished point live on as a carried count
 * plus one carried peak per signal, so a point can straddle blocks. Each frame's values are stored
 * before writeIndex moves past it, and readers load that index with acquire before they copy
 * frames out.
 */
#include "ScopeHistory.h"

#include "VectorClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
// Bit patterns from this one up to infinityBits are the normal floats and infinity; below lie 0
// and the denormals, above lie the NaNs.
constexpr std::int32_t smallestNormalBits = 0x00800000;
constexpr std::int32_t infinityBits = 0x7f800000;

// Without the sign bit the pattern is also non-negative as a signed integer, so a signed maximum
// works: -0.5f (0xbf000000) gives 0x3f000000, the same as 0.5f.
std::int32_t magnitudeBits (float x) noexcept { return std::bit_cast<std::int32_t> (x) & 0x7fffffff; }

// The largest magnitude of the samples as a bit pattern. With the sign bit cleared, the bit
// patterns of floats are in the order of their magnitudes, so an integer maximum finds the
// peak, and the compiler runs it on several samples at once.
SKIV_VECTOR_BODY std::int32_t largestMagnitudeBitsBody (const float* samples, int numSamples) noexcept
{
    // Starting at 0 makes an empty range give the bits of 0.0f.
    std::int32_t largest = 0;
    for (int i = 0; i < numSamples; ++i)
        largest = std::max (largest, magnitudeBits (samples[i]));
    return largest;
}

// Two channels side by side: two running maxima that do not wait for each other.
SKIV_VECTOR_BODY std::int32_t largestMagnitudeBitsBody (const float* left, const float* right, int numSamples) noexcept
{
    std::int32_t largestLeft = 0, largestRight = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        largestLeft = std::max (largestLeft, magnitudeBits (left[i]));
        largestRight = std::max (largestRight, magnitudeBits (right[i]));
    }
    return std::max (largestLeft, largestRight);
}

// Shares its body with the plain variant, so both give the same result; largestMagnitudeBits picks
// one of them at run time.
SKIV_VECTOR_AVX2 std::int32_t largestMagnitudeBitsAvx2 (const float* samples, int numSamples) noexcept
{
    return largestMagnitudeBitsBody (samples, numSamples);
}

SKIV_VECTOR_PLAIN std::int32_t largestMagnitudeBitsPlain (const float* samples, int numSamples) noexcept
{
    return largestMagnitudeBitsBody (samples, numSamples);
}

SKIV_VECTOR_AVX2 std::int32_t largestMagnitudeBitsAvx2 (const float* left, const float* right, int numSamples) noexcept
{
    return largestMagnitudeBitsBody (left, right, numSamples);
}

SKIV_VECTOR_PLAIN std::int32_t largestMagnitudeBitsPlain (const float* left, const float* right, int numSamples) noexcept
{
    return largestMagnitudeBitsBody (left, right, numSamples);
}

std::int32_t largestMagnitudeBits (const float* samples, int numSamples) noexcept
{
    return skiv::vector::avx2InUse() ? largestMagnitudeBitsAvx2 (samples, numSamples)
                                     : largestMagnitudeBitsPlain (samples, numSamples);
}

std::int32_t largestMagnitudeBits (const float* left, const float* right, int numSamples) noexcept
{
    return skiv::vector::avx2InUse() ? largestMagnitudeBitsAvx2 (left, right, numSamples)
                                     : largestMagnitudeBitsPlain (left, right, numSamples);
}

// The framework's minimum and maximum: where a NaN sits decides what they return, and with
// denormals flushed they read a denormal as 0.
float minMaxPeak (const juce::AudioBuffer<float>& buffer, int start, int end) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch, start), end - start);
        // The negated minimum is the magnitude of the lowest sample: a range of -0.8 to 0.3 gives
        // 0.8.
        peak = std::max ({ peak, -range.getStart(), range.getEnd() });
    }
    return peak;
}
} // namespace

float bufferPeak (const juce::AudioBuffer<float>& buffer, int start, int end) noexcept
{
    // A range that reaches outside the buffer gives 0 instead of being cut to fit, so callers
    // clamp first, as pointRange does.
    if (end - start <= 0 || start < 0 || end > buffer.getNumSamples())
        return 0.0f;

    // A buffer flagged as cleared holds only zeros, so the scan can be skipped.
    if (buffer.hasBeenCleared())
        return 0.0f;

    const int numChannels = buffer.getNumChannels();
    std::int32_t largest = 0;
    int ch = 0;
    // Channels go in pairs and an odd last one is scanned alone: with three channels, 0 and 1
    // together, then 2.
    for (; ch + 1 < numChannels; ch += 2)
        largest = std::max (largest, largestMagnitudeBits (buffer.getReadPointer (ch, start), buffer.getReadPointer (ch + 1, start), end - start));
    if (ch < numChannels)
        largest = std::max (largest, largestMagnitudeBits (buffer.getReadPointer (ch, start), end - start));

    // That is the peak the minimum and maximum give, unless it is a denormal or a NaN (a bit
    // pattern above infinity): such a range shows on the scope as it always did.
    const bool plain = largest == 0 || (largest >= smallestNormalBits && largest <= infinityBits);
    return plain ? std::bit_cast<float> (largest) : minMaxPeak (buffer, start, end);
}

ScopeHistory::ScopeHistory()
{
    clear();
}

void ScopeHistory::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // 48000 Hz gives 192 samples per point, 44100 Hz gives 176.4, rounded to 176. The minimum of 1
    // keeps beginBlock from dividing by 0 at very low rates.
    decimation = std::max (1, (int) std::round (sampleRate / framesPerSecond));
    clear();
}

// Fills the rings with the values of a default ScopeFrame. writeIndex stays where it is, so an
// index a reader holds remains a valid position.
void ScopeHistory::clear()
{
    for (auto& field : rings)
        for (auto& ring : field)
            for (auto& entry : ring)
                entry.store (0.0f, relaxed);
    // A gain of 1 means no change, so this ring is filled again after the 0 it got above.
    for (auto& ring : rings[gainRing])
        for (auto& entry : ring)
            entry.store (1.0f, relaxed);
    for (auto& ring : triggerRing)
        for (auto& entry : ring)
            entry.store (0, relaxed);
    for (auto& entry : sidechainRing)
        entry.store (0.0f, relaxed);

    gain.fill (1.0f);
    haveOutput.fill (false);
    fluxPeak.fill (0.0f);
    threshold.fill (0.0f);
    inputCarry.fill (0.0f);
    outputCarry.fill (0.0f);
    triggered.fill (false);
    // Dropping the carried count starts the next point at the next block's first sample.
    carried = blockLength = pointsThisBlock = 0;
    active = false;
    sidechainCarry = 0.0f;
}

void ScopeHistory::beginBlock (int numSamples) noexcept
{
    blockLength = numSamples;
    if (numSamples > 0)
    {
        // With 176 samples per point and 100 carried, a block of 512 finishes (100 + 512) / 176 =
        // 3 points and leaves 84 samples over.
        pointsThisBlock = (carried + numSamples) / decimation;
        // A block with more points than the arrays hold is not captured, and only its length is
        // counted. A block that finishes no point is still active, because its peaks must reach
        // the carry.
        active = pointsThisBlock <= maxPointsPerBlock;
    }
    else
    {
        pointsThisBlock = 0;
        active = false;
    }

    // Defaults for bands that report nothing in this block. triggered is left alone on purpose: a
    // trigger from a block that finished no point waits for the next frame.
    gain.fill (1.0f);
    haveOutput.fill (false);
    fluxPeak.fill (0.0f);
    threshold.fill (0.0f);
}

void ScopeHistory::setDetectorValues (int band, float peak, float level, bool didTrigger) noexcept
{
    const auto b = (size_t) band;
    fluxPeak[b] = peak;
    threshold[b] = level;
    // Triggers add up until endBlock writes a frame, while the two values above keep only the
    // latest call.
    triggered[b] = triggered[b] || didTrigger;
}

void ScopeHistory::captureInputPeaks (int band, const juce::AudioBuffer<float>& buffer) noexcept
{
    if (active && buffer.getNumChannels() > 0)
        segmentPeaks (buffer, inputPeaks[(size_t) band], inputCarry[(size_t) band]);
}

void ScopeHistory::captureOutputPeaks (int band, const juce::AudioBuffer<float>& buffer, float liveGain) noexcept
{
    if (! active || buffer.getNumChannels() <= 0)
        return;

    const auto b = (size_t) band;
    segmentPeaks (buffer, outputPeaks[b], outputCarry[b]);
    gain[b] = liveGain;
    // endBlock copies a band's input peak, output peak and gain only if this is set; otherwise the
    // frame keeps its defaults, even when input peaks were captured.
    haveOutput[b] = true;
}

// The range of a point within the current block. The first point may have begun in an earlier
// block, which makes its start negative before the clamp: with 176 per point and 100 carried,
// point 0 covers samples 0 to 76 and point 1 covers 76 to 252.
std::pair<int, int> ScopeHistory::pointRange (int point) const noexcept
{
    return { std::clamp (point * decimation - carried, 0, blockLength),
             std::clamp ((point + 1) * decimation - carried, 0, blockLength) };
}

void ScopeHistory::segmentPeaks (const juce::AudioBuffer<float>& buffer, Points& out, float& carry) const noexcept
{
    for (int i = 0; i < pointsThisBlock; ++i)
    {
        const auto [start, end] = pointRange (i);
        out[(size_t) i] = bufferPeak (buffer, start, end);
    }
    // The carry is the peak of the first point's samples from earlier blocks.
    if (pointsThisBlock > 0)
        out[0] = std::max (out[0], carry);

    // The tail belongs to the point still open: in a block of 512 with 100 carried and 3 points of
    // 176, samples 428 to 512.
    const int tailStart = std::clamp (pointsThisBlock * decimation - carried, 0, blockLength);
    const float tail = bufferPeak (buffer, tailStart, blockLength);
    // If a point finished, the old carry is spent and the tail begins a new one. If none did, the
    // block only lengthened the open point, so the larger peak stays.
    carry = pointsThisBlock > 0 ? tail : std::max (carry, tail);
}

void ScopeHistory::endBlock (const juce::AudioBuffer<float>* sidechain) noexcept
{
    // What is left of the block after its points: (carried + n) mod decimation, without a
    // second division.
    const auto advanceCarried = [this]
    {
        if (blockLength > 0)
            carried = carried + blockLength - pointsThisBlock * decimation;
    };

    if (! active)
    {
        // A block too long to capture still moves the point grid on, so later points keep their
        // timing.
        advanceCarried();
        return;
    }

    if (sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= blockLength)
    {
        segmentPeaks (*sidechain, sidechainPeaks, sidechainCarry);
    }
    else
    {
        // Without a usable side-chain the points read 0. The carry goes too, or a peak from before
        // the gap would appear once the side-chain returns.
        std::fill_n (sidechainPeaks.begin(), pointsThisBlock, 0.0f);
        sidechainCarry = 0.0f;
    }

    for (int i = 0; i < pointsThisBlock; ++i)
    {
        ScopeFrame frame;
        for (size_t b = 0; b < 3; ++b)
        {
            auto& point = frame.bands[b];
            if (haveOutput[b])
            {
                point.inputPeak = inputPeaks[b][(size_t) i];
                point.outputPeak = outputPeaks[b][(size_t) i];
                point.gain = gain[b];
            }
            // Detector values come once per block, so every frame of the block repeats them, also
            // for a band without output.
            point.fluxPeak = fluxPeak[b];
            point.threshold = threshold[b];
            point.triggered = i == 0 && triggered[b];
        }
        frame.sidechainLevel = sidechainPeaks[(size_t) i];
        writeFrame (frame);

        // A trigger marks only the first frame written after it was reported.
        if (i == 0)
            triggered.fill (false);
    }

    // Capture calls made before the next beginBlock are now ignored.
    active = false;
    advanceCarried();
}

void ScopeHistory::writeFrame (const ScopeFrame& frame) noexcept
{
    const auto w = (size_t) writeIndex.load (relaxed);
    for (size_t b = 0; b < 3; ++b)
    {
        const auto& point = frame.bands[b];
        rings[inputPeakRing][b][w].store (point.inputPeak, relaxed);
        rings[outputPeakRing][b][w].store (point.outputPeak, relaxed);
        rings[gainRing][b][w].store (point.gain, relaxed);
        rings[fluxPeakRing][b][w].store (point.fluxPeak, relaxed);
        rings[thresholdRing][b][w].store (point.threshold, relaxed);
        triggerRing[b][w].store (point.triggered ? 1 : 0, relaxed);
    }
    sidechainRing[w].store (frame.sidechainLevel, relaxed);
    // The release store comes last, so a reader that acquires this index sees the complete frame
    // before it. After 2047 the index returns to 0.
    writeIndex.store ((int) ((w + 1) % ringSize), std::memory_order_release);
}

int ScopeHistory::read (ScopeFrame* destination, int count) const noexcept
{
    int firstIndex = 0;
    return read (destination, count, firstIndex);
}

int ScopeHistory::read (ScopeFrame* destination, int count, int& firstIndex) const noexcept
{
    return readEndingAt (destination, count, writeIndex.load (std::memory_order_acquire), firstIndex);
}

int ScopeHistory::readEndingAt (ScopeFrame* destination, int count, int endIndex, int& firstIndex) const noexcept
{
    const int k = std::clamp (count, 0, ringSize);
    // Nothing is written here, and firstIndex keeps the caller's value.
    if (destination == nullptr || k == 0)
        return 0;

    // The index may have been read without ordering: this load makes the frames before it
    // visible.
    (void) writeIndex.load (std::memory_order_acquire);
    const int start = endIndex - k;
    // The remainder of a negative number is negative in C++, hence the added ringSize: endIndex 10
    // and 50 frames give start -40 and first index 2008.
    firstIndex = (start % ringSize + ringSize) % ringSize;
    for (int j = 0; j < k; ++j)
    {
        const auto index = (size_t) (((start + j) % ringSize + ringSize) % ringSize);
        auto& frame = destination[j];
        for (size_t b = 0; b < 3; ++b)
        {
            auto& point = frame.bands[b];
            point.inputPeak = rings[inputPeakRing][b][index].load (relaxed);
            point.outputPeak = rings[outputPeakRing][b][index].load (relaxed);
            point.gain = rings[gainRing][b][index].load (relaxed);
            point.fluxPeak = rings[fluxPeakRing][b][index].load (relaxed);
            point.threshold = rings[thresholdRing][b][index].load (relaxed);
            point.triggered = triggerRing[b][index].load (relaxed) != 0;
        }
        frame.sidechainLevel = sidechainRing[index].load (relaxed);
    }
    return k;
}
