/*
 * Checks how a ScopeHistory condenses blocks of audio into a ring of peak frames and how a reader
 * gets them back. The ring tests prepare the history at a sample rate, push constant blocks
 * through record, then read frames or compare write indices. Samples that do not fill a frame are
 * carried into the next block, so the expected numbers depend on what was recorded since prepare.
 * One test leaves the ring aside and compares bufferPeak with a reference built on JUCE's vector
 * operations.
 */
#include "ScopeHistory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
juce::AudioBuffer<float> constant (int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.clear();
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, value);
    return buffer;
}

// One band-0 block of the given buffer, as the engine records it.
void record (ScopeHistory& scope, const juce::AudioBuffer<float>& buffer, bool triggered = false)
{
    // Detector values and peaks go in between beginBlock and endBlock. Flux 0.5, threshold 0.25
    // and gain 0.75 differ from each other, so a mixed-up field shows in the frames. Only band 0
    // is fed, which leaves the other bands at rest.
    scope.beginBlock (buffer.getNumSamples());
    scope.setDetectorValues (0, 0.5f, 0.25f, triggered);
    scope.captureInputPeaks (0, buffer);
    scope.captureOutputPeaks (0, buffer, 0.75f);
    scope.endBlock (nullptr);
}

ScopeFrame lastFrame (const ScopeHistory& scope)
{
    ScopeFrame frame;
    // A read ends at the write index, so asking for one frame gives the newest.
    scope.read (&frame, 1);
    return frame;
}
} // namespace

TEST (ScopeHistory, DecimatesToAboutTwoHundredFiftyFramesASecond)
{
    auto scope = std::make_unique<ScopeHistory>();
    // Before prepare the step is that of 44.1 kHz: 44100 / 250 = 176.4, held as 176 whole samples.
    // At 48 kHz it is 48000 / 250 = 192.
    EXPECT_EQ (scope->getDecimation(), 176);
    scope->prepare (48000.0);
    EXPECT_EQ (scope->getDecimation(), 192);
    // A negative rate falls back to the step of an unprepared history.
    scope->prepare (-1.0);
    EXPECT_EQ (scope->getDecimation(), 176);

    scope->prepare (44100.0);
    const int start = scope->getWriteIndex();
    // 512 samples hold two frames of 176, which is 352 samples, and the other 160 wait for the
    // next block.
    record (*scope, constant (512, 0.5f));
    EXPECT_EQ (scope->getWriteIndex() - start, 2);
    EXPECT_EQ (scope->getCarried(), 160);
}

TEST (ScopeHistory, PeaksCarryAcrossBlocks)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);

    // 100 samples of 0.9 complete no frame; the next block's first frame still shows them.
    record (*scope, constant (100, 0.9f));
    const int afterFirst = scope->getWriteIndex();
    // With the 100 carried samples this makes 400: the first frame takes those 100 and 76 new
    // ones, the second takes 176 new ones, and 48 are carried on. The larger peak wins in the
    // mixed first frame.
    record (*scope, constant (300, 0.1f));
    ASSERT_EQ (scope->getWriteIndex() - afterFirst, 2);

    std::vector<ScopeFrame> frames (2);
    scope->read (frames.data(), 2);
    EXPECT_EQ (frames[0].bands[0].inputPeak, 0.9f);
    EXPECT_EQ (frames[1].bands[0].inputPeak, 0.1f);
    EXPECT_EQ (frames[1].bands[0].gain, 0.75f);
    EXPECT_EQ (frames[1].bands[0].fluxPeak, 0.5f);
    EXPECT_EQ (frames[1].bands[0].threshold, 0.25f);

    // A band that did not run shows the rest values.
    EXPECT_EQ (frames[1].bands[2].inputPeak, 0.0f);
    EXPECT_EQ (frames[1].bands[2].gain, 1.0f);
}

TEST (ScopeHistory, TriggerMarksTheNextWrittenFrameOnly)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);

    record (*scope, constant (50, 0.2f), true); // no frame completes
    EXPECT_FALSE (lastFrame (*scope).bands[0].triggered);

    // 50 + 400 samples complete two frames and carry 98. The pending trigger goes to the first of
    // them and is used up there.
    record (*scope, constant (400, 0.2f));
    std::vector<ScopeFrame> frames (2);
    scope->read (frames.data(), 2);
    EXPECT_TRUE (frames[0].bands[0].triggered);
    EXPECT_FALSE (frames[1].bands[0].triggered);

    record (*scope, constant (400, 0.2f));
    EXPECT_FALSE (lastFrame (*scope).bands[0].triggered);
}

TEST (ScopeHistory, ReadGivesAtMostTheRingOldestFirst)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);

    // More frames are asked for than the ring holds, so the return value, not the request, says
    // how many entries were filled.
    std::vector<ScopeFrame> frames (5000);
    EXPECT_EQ (scope->read (frames.data(), 5000), ScopeHistory::ringSize);
    EXPECT_EQ (scope->read (frames.data(), 0), 0);
    EXPECT_EQ (scope->read (nullptr, 10), 0);

    // Never-written entries hold the rest values.
    EXPECT_EQ (frames[0].bands[1].gain, 1.0f);
    EXPECT_EQ (frames[0].bands[1].outputPeak, 0.0f);

    // Each block is exactly one frame long at 44.1 kHz, so the three peaks 0.1, 0.2 and 0.3 land
    // in three separate frames.
    for (int block = 1; block <= 3; ++block)
        record (*scope, constant (176, 0.1f * (float) block));
    scope->read (frames.data(), 3);
    EXPECT_FLOAT_EQ (frames[0].bands[0].inputPeak, 0.1f);
    EXPECT_FLOAT_EQ (frames[2].bands[0].inputPeak, 0.3f);

    // The write position survives a clear.
    const int index = scope->getWriteIndex();
    scope->clear();
    EXPECT_EQ (scope->getWriteIndex(), index);
}

TEST (ScopeHistory, OversizedBlocksAreNotRecorded)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (1000.0); // 4 samples a frame
    const int start = scope->getWriteIndex();
    // 4102 samples would make 1025 frames with 2 samples left over. No frame is written, yet the
    // carried count still moves on to 2, so later frames keep their place in time.
    record (*scope, constant (4 * 1025 + 2, 0.5f));
    EXPECT_EQ (scope->getWriteIndex(), start);
    EXPECT_EQ (scope->getCarried(), 2);
}

// The peak of a range is what the framework's minimum and maximum of each channel make of it,
// whatever the samples are: signed zeros, infinities, NaNs anywhere, denormals with and without
// flushing.
TEST (ScopeHistory, PeakMatchesTheFrameworkMinimumAndMaximum)
{
    const auto reference = [] (const juce::AudioBuffer<float>& buffer, int start, int end)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch, start), end - start);
            // The running peak stands first because std::max keeps its first element when a
            // comparison with NaN is false. Starting from +0.0 also means that a negative zero
            // cannot replace it.
            peak = std::max ({ peak, -range.getStart(), range.getEnd() });
        }
        return peak;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Worked out before any flushing is switched on, which could otherwise turn the product into
    // zero.
    const float denormal = std::numeric_limits<float>::denorm_min() * 7.0f;
    struct Row
    {
        const char* name;
        std::vector<float> left, right;
    };
    const Row rows[] = {
        { "signed zeros", { 0.0f, -0.0f, 0.0f, -0.0f, 0.0f }, { -0.0f, -0.0f, 0.0f, 0.0f, -0.0f } },
        { "negative peak", { 0.1f, -0.7f, 0.3f, 0.2f, -0.1f }, { 0.5f, 0.5f, -0.6f, 0.0f, 0.1f } },
        { "infinity", { 0.1f, 0.2f, -inf, 0.3f, 0.1f }, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "NaN first", { nan, 0.2f, -0.9f, 0.3f, 0.1f }, { 0.4f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "NaN last", { 0.2f, 0.2f, -0.9f, 0.3f, nan }, { 0.4f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "NaN alone", { nan, nan, nan, nan, nan }, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "denormals", { denormal, -denormal, 0.0f, denormal, 0.0f }, { 0.0f, -denormal * 2.0f, 0.0f, 0.0f, 0.0f } },
        { "denormal beside a number", { denormal, 0.25f, 0.0f, denormal, 0.0f }, { 0.0f, -denormal, 0.0f, 0.0f, 0.0f } },
    };

    for (const bool flushed : { false, true })
    {
        // The optional lets one loop body serve both passes: flushing starts only when it is
        // filled, and its destructor restores the previous mode at the end of the pass.
        std::optional<juce::ScopedNoDenormals> noDenormals;
        if (flushed)
            noDenormals.emplace();

        for (const auto& row : rows)
        {
            // Long enough for the framework's vector path, with a tail after it.
            juce::AudioBuffer<float> buffer (2, 4 * (int) row.left.size() + 3);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                buffer.setSample (0, i, row.left[(size_t) i % row.left.size()]);
                buffer.setSample (1, i, row.right[(size_t) i % row.right.size()]);
            }

            // The whole buffer, a short range from an odd offset, and a single sample. In the
            // infinity row the single sample at index 2 is -inf, so its peak is +inf.
            for (const auto& [start, end] : { std::pair { 0, buffer.getNumSamples() }, std::pair { 1, 7 }, std::pair { 2, 3 } })
            {
                const float expected = reference (buffer, start, end);
                const float actual = bufferPeak (buffer, start, end);
                // Comparing bits tells +0.0 from -0.0, which a float comparison takes as equal.
                EXPECT_EQ (std::bit_cast<std::uint32_t> (actual), std::bit_cast<std::uint32_t> (expected))
                    << row.name << (flushed ? ", flushed" : "") << ", samples " << start << " to " << end;
            }
        }
    }
}

TEST (ScopeHistory, ReadsWhatAnEarlierWriteIndexEnded)
{
    // A reader that saw the write index before more frames came reads the frames up to it,
    // also across the ring's end; the newest reads come after them.
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (44100.0);
    // One frame a block, which leaves the write index three entries before the ring's end.
    for (int i = 0; i < ScopeHistory::ringSize - 3; ++i)
        record (*scope, constant (176, 0.1f));
    // These five frames fill the last three entries and then entries 0 and 1, so the index becomes
    // 2.
    record (*scope, constant (176 * 5, 0.4f));
    const int seen = scope->getWriteIndex();
    ASSERT_EQ (seen, 2) << "the five frames run over the ring's end";
    // Two newer frames go to entries 2 and 3, behind the index the reader has already seen.
    record (*scope, constant (176 * 2, 0.9f));

    std::vector<ScopeFrame> frames (6);
    int first = -1;
    // Six frames ending before entry 2 start at 2 - 6 = -4, which wraps to ringSize - 4. That
    // entry holds the last 0.1 frame, and the five 0.4 frames follow it.
    ASSERT_EQ (scope->readEndingAt (frames.data(), 6, seen, first), 6);
    EXPECT_EQ (first, ScopeHistory::ringSize - 4);
    EXPECT_EQ (frames[0].bands[0].inputPeak, 0.1f);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ (frames[i].bands[0].inputPeak, 0.4f) << i;

    // The index is now 4, so three frames start at entry 1: one of 0.4, then the two of 0.9.
    ASSERT_EQ (scope->read (frames.data(), 3, first), 3);
    EXPECT_EQ (first, 1);
    EXPECT_EQ (frames[0].bands[0].inputPeak, 0.4f);
    EXPECT_EQ (frames[2].bands[0].inputPeak, 0.9f);
}
