/*
 * Gathers samples in a frame that is kept between calls to drain, as a feed block need not end
 * where a frame does. A full frame goes to analyseFrame, which windows and transforms it and reads
 * the levels from the bins updateBins chose. Frames do not overlap, and the levels stay as they
 * are until the next one completes.
 */
#include "DetectorSpectrumTap.h"

#include "SpectrumFloor.h"

#include <algorithm>
#include <cmath>

namespace
{
// The levels span this many dB under the reference, 20 log10 (fftSize).
constexpr float rangeDb = 80.0f;

float referenceDb()
{
    static const float reference = 20.0f * std::log10 ((float) DetectorSpectrumTap::fftSize);
    return reference;
}

double nyquistOf (double sampleRate)
{
    return sampleRate > 0.0 ? sampleRate / 2.0 : 24000.0;
}
} // namespace

DetectorSpectrumTap::DetectorSpectrumTap (DetectorFeed& feedToDrain) : feed (feedToDrain)
{
}

float DetectorSpectrumTap::levelFrequency (int index, double sampleRate)
{
    const double n = nyquistOf (sampleRate);
    // Equal index steps multiply the frequency by an equal ratio. At 48 kHz index 0 is 20 Hz and
    // index 255 is 24 kHz.
    return (float) (20.0 * std::exp ((double) index / (numLevels - 1) * std::log (n / 20.0)));
}

float DetectorSpectrumTap::levelOfMagnitude (float magnitude)
{
    const float db = magnitude > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (magnitude)) : -100.0f;
    // A magnitude of 1024 gives 1, 10.24 gives 0.5, and 0.1024 or less gives 0.
    return std::clamp ((db - referenceDb() + rangeDb) / rangeDb, 0.0f, 1.0f);
}

void DetectorSpectrumTap::updateBins (double sampleRate)
{
    // The bin of each display level depends only on the sample rate.
    binsRate = sampleRate;
    const double n = nyquistOf (sampleRate);
    for (int i = 0; i < numLevels; ++i)
    {
        const double bin = std::round ((double) levelFrequency (i, sampleRate) / n * (fftSize / 2));
        // The last level falls on half the sample rate, bin 512, and is held to 511. Low levels
        // can share a bin: at 48 kHz bins are about 47 Hz apart.
        bins[(size_t) i] = (int) std::clamp (bin, 0.0, (double) (fftSize / 2 - 1));
    }
}

bool DetectorSpectrumTap::drain (double sampleRate)
{
    ++staleTicks;
    bool completed = false, changed = false;
    feed.drain ([&] (const float* samples, int count) {
        while (count > 0)
        {
            // Splits a block at the frame's end: with 1000 samples held and 100 arriving, 24
            // finish the frame and 76 begin the next.
            const int take = std::min (count, fftSize - fill);
            std::copy (samples, samples + take, frame.begin() + fill);
            fill += take;
            samples += take;
            count -= take;
            if (fill == fftSize)
            {
                // The call stands before the || so that every full frame is analysed, even after
                // an earlier one has changed the levels.
                changed = analyseFrame (sampleRate) || changed;
                completed = true;
                fill = 0;
            }
        }
    });
    // A completed frame resets the count even when its levels came out the same.
    if (completed)
        staleTicks = 0;
    return changed;
}

bool DetectorSpectrumTap::analyseFrame (double sampleRate)
{
    if (sampleRate != binsRate)
        updateBins (sampleRate);

    std::copy (frame.begin(), frame.end(), fftData.begin());
    // The transform works in place and needs twice the frame's length, so the half past the
    // samples is cleared of its last output.
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    // The magnitude at which a level reaches 0, about 0.1024.
    static const float floorMagnitude = std::pow (10.0f, (referenceDb() - rangeDb) / 20.0f);
    if (spectrumUnderFloor (fftData.data(), fftSize, floorMagnitude))
        std::fill (fftData.begin(), fftData.end(), 0.0f);
    else
        fft.performFrequencyOnlyForwardTransform (fftData.data(), true);

    bool changed = false;
    for (int i = 0; i < numLevels; ++i)
    {
        const float level = levelOfMagnitude (fftData[(size_t) bins[(size_t) i]]);
        changed = changed || level != levels[(size_t) i];
        levels[(size_t) i] = level;
    }
    return changed;
}

// Leaves the levels and the stale count as they were.
void DetectorSpectrumTap::discard()
{
    feed.drain ([] (const float*, int) {});
    // A window begun before would end with samples from much later.
    fill = 0;
}
