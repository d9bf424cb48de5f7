#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A single-producer, single-consumer ring of audio for the detector view: the audio thread
// pushes, the view drains. A push that finds the ring full drops what does not fit; the audio
// thread never waits.
class DetectorFeed
{
public:
    static constexpr int capacity = 4096;

    // Audio thread.
    void push (const float* samples, int count) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (count, start1, size1, start2, size2);
        std::copy (samples, samples + size1, buffer.data() + start1);
        std::copy (samples + size1, samples + size1 + size2, buffer.data() + start2);
        fifo.finishedWrite (size1 + size2);
    }

    // Reader thread: hands every ready sample, oldest first, to consume (const float*, int) in one
    // or two runs; returns how many there were.
    template <typename Consumer>
    int drain (Consumer&& consume)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
        if (size1 > 0)
            consume (buffer.data() + start1, size1);
        if (size2 > 0)
            consume (buffer.data() + start2, size2);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<float, capacity> buffer {};
};
