/*
 * Feeds seeded, repeatable signals to a lone detector one hop at a time, then to a whole engine at
 * three block sizes, and compares the triggers with stored tables. The builders share one time
 * line that begins after a lead-in, detect() turns a signal and its settings into a Found, and
 * gtest compares and prints that through its two operators. The tables belong to these exact
 * signals: another seed, level, length or order of random draws gives other audio, and the
 * expected figures no longer apply.
 */
#include "EngineParameters.h"
#include "EngineRig.h"
#include "TransientDetector.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace pemo::test;

// The hops at which the detectors fire on a set of test signals, and how many hops they held
// back. The figures were found with JUCE's own transform in the detector (those of clicks in
// silence with the detector that transformed every frame, silent or not); a transform that rounds
// differently must still find every trigger on the same hop and hold back as many.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hop = FluxOnsetDetector::hopSize;
// Seconds before time zero of each signal, with only the background noise or silence in them, so a
// detector has long been running when the first event comes. Triggers at hops 1 to 13 in the
// tables come from the start of the noise itself.
constexpr double leadIn = 2.0;

// Sample index of a time counted from the end of the lead-in: at (0.1) is 2.1 * 48000 = 100800,
// and at (4.0) = 288000 is the length of each signal.
int at (double seconds) { return (int) ((leadIn + seconds) * sampleRate); }

// -60 dBFS noise with single-sample clicks of 0.5.
juce::AudioBuffer<float> clicks (const std::vector<double>& times)
{
    auto audio = noise (1, at (4.0), 7, 0.001f);
    for (double t : times)
        audio.setSample (0, at (t), 0.5f);
    return audio;
}

// Bursts of noise that die away in about 30 ms, of many sizes, over -40 dBFS noise; the two
// channels differ.
juce::AudioBuffer<float> bursts()
{
    auto audio = noise (2, at (4.0), 21, 0.01f);
    juce::Random random (22);
    // The gap is drawn anew after each burst and lies between 0.15 and 0.4 s. The draws for gap,
    // size and samples come from one generator, so an extra or moved draw changes everything after
    // it.
    for (double t = 0.1; t < 3.9; t += 0.15 + 0.25 * random.nextDouble())
    {
        const float size = 0.05f + 0.75f * random.nextFloat();
        // A burst is written for 9600 samples, longer than the shortest gap, so tails can overlap
        // the next burst; addSample sums them, where setSample would cut the earlier one off.
        for (int i = 0; i < (int) (0.2 * sampleRate); ++i)
        {
            // The time constant is 1440 samples: after 30 ms a burst is at 37 percent of its size,
            // and at its last sample near 0.1 percent, so its end makes no step of its own.
            const float decay = size * std::exp (-(float) i / (float) (0.03 * sampleRate));
            for (int ch = 0; ch < 2; ++ch)
                audio.addSample (ch, at (t) + i, decay * (random.nextFloat() * 2.0f - 1.0f));
        }
    }
    return audio;
}

// Digital silence (zeros of both signs) with single-sample clicks of 0.5 every 0.3 s and half a
// second of noise at -20 dBFS, so that silent hops meet sound on both sides.
juce::AudioBuffer<float> clicksInSilence()
{
    auto audio = noise (1, at (4.0), 8, 0.0f);
    for (double t = 0.1; t < 3.9; t += 0.3)
        audio.setSample (0, at (t), 0.5f);
    const auto burst = noise (1, at (0.5) - at (0.0), 9, 0.1f);
    // The copy replaces what was there, so the click at 1.9 s, inside the stretch from 1.7 to 2.2
    // s, is gone. The expected lists accordingly go from 694 and 699, the start of the noise,
    // straight to 844.
    audio.copyFrom (0, at (1.7), burst, 0, 0, burst.getNumSamples());
    return audio;
}

// Overlapping notes: sines from 110 Hz up that rise in 5 ms and fade over a second, the left
// channel a little louder than the right.
juce::AudioBuffer<float> notes()
{
    juce::AudioBuffer<float> audio (2, at (4.0));
    // A new JUCE buffer holds undefined samples, and the notes below are added to what is there.
    audio.clear();
    const double pitches[] = { 110.0, 220.0, 330.0, 440.0, 587.3, 880.0, 1174.7, 1760.0 };
    for (int n = 0; n < 16; ++n)
    {
        const int start = at (0.25 * n);
        // Steps of 5 modulo 8 visit all eight pitches before one repeats, in leaps: 110, 880, 330,
        // 1760 and so on.
        const double frequency = pitches[(n * 5) % 8];
        // Notes last one second and start every quarter, so up to four sound at once. The first
        // condition cuts the last ones at the end of the buffer: note 15 starts at sample 276000
        // and has only 12000 samples left.
        for (int i = 0; start + i < audio.getNumSamples() && i < (int) sampleRate; ++i)
        {
            const double t = i / sampleRate;
            const double level = 0.2 * std::min (1.0, t / 0.005) * std::exp (-t / 0.3);
            const auto sample = (float) (level * std::sin (juce::MathConstants<double>::twoPi * frequency * t));
            audio.addSample (0, start + i, sample);
            audio.addSample (1, start + i, 0.8f * sample);
        }
    }
    return audio;
}

struct Found
{
    std::vector<int> hops; // the hop-sized blocks that triggered
    int suppressed = 0;    // hops above the threshold that the hold or the re-arm rule held back

    // Both members must match, so a case also fails when the triggers are right but the number of
    // held-back hops has moved.
    bool operator== (const Found&) const = default;
};

// Prints in the form of the initialisers in the table below, such as { { 1, 394 }, 0 }, so that a
// failure can be read against its entry; gtest finds this operator through the type's namespace.
std::ostream& operator<< (std::ostream& out, const Found& found)
{
    out << "{ {";
    for (size_t i = 0; i < found.hops.size(); ++i)
        out << (i > 0 ? ", " : " ") << found.hops[i];
    return out << " }, " << found.suppressed << " }";
}

// Runs a fresh detector over the signal in blocks of exactly one hop, which is what makes a
// block's index the index of its hop. No state passes from one case to the next.
Found detect (const juce::AudioBuffer<float>& signal, float frequency, float size, float sensitivity, float holdMs)
{
    EngineParameters parameters;
    parameters.setForBand ("sc_freq", Band::Mid, frequency);
    parameters.setForBand ("sc_size", Band::Mid, size);
    parameters.setForBand ("sc_sensitivity", Band::Mid, sensitivity);
    auto detector = std::make_unique<TransientDetector>();
    detector->attachParameters (parameters.lookup(), Band::Mid);
    detector->prepare (sampleRate, hop);
    detector->setHoldMs (holdMs);

    Found found;
    // The view below needs writable pointers, which a const buffer does not give, and several
    // cases share one signal.
    auto copy = signal;
    // Only whole hops are fed; samples left over at the end would not be heard.
    for (int block = 0; (block + 1) * hop <= signal.getNumSamples(); ++block)
    {
        juce::AudioBuffer<float> view (copy.getArrayOfWritePointers(), copy.getNumChannels(), block * hop, hop);
        if (detector->processBlock (view, false, true))
            found.hops.push_back (block);
    }
    // The count runs on over the whole signal, so one reading after the last block is enough.
    found.suppressed = detector->liveState().suppressedCount;
    return found;
}
} // namespace

TEST (DetectionHops, EachSignalTriggersOnItsHops)
{
    std::vector<double> clickTimes;
    for (int i = 0; i < 12; ++i)
        clickTimes.push_back (0.1 + 0.3 * i);
    const auto clickTrain = clicks (clickTimes);
    const auto burstTrain = bursts();
    const auto noteTrain = notes();
    const auto silenceTrain = clicksInSilence();

    struct Case
    {
        const char* name;
        // Refers to the signals built above, which therefore have to outlive the table.
        const juce::AudioBuffer<float>& signal;
        float frequency, size, sensitivity, holdMs;
        Found expected;
    };
    // The clicks are 14400 samples apart, 56.25 hops of 256, hence steps of 56 or 57. The hold
    // sets the closest pair: 60 ms is 11.25 hops, so 1 is followed by 13 at the earliest, and 25
    // ms is 4.7 hops, so 1 can be followed by 6. More sensitivity brings more triggers and more
    // held-back hops: 2 and 0 at sensitivity 0, 26 and 1071 at 1.
    const Case cases[] = {
        { "clicks, sensitivity 0", clickTrain, 20.0f, 1.0f, 0.0f, 60.0f,
          { { 1, 394 }, 0 } },
        { "clicks, sensitivity 0.25", clickTrain, 20.0f, 1.0f, 0.25f, 60.0f,
          { { 1, 394, 450, 506, 563, 619, 675, 731, 788, 844, 900, 956, 1013 }, 15 } },
        { "clicks, sensitivity 0.5", clickTrain, 20.0f, 1.0f, 0.5f, 60.0f,
          { { 1, 13, 393, 450, 506, 562, 619, 675, 731, 787, 844, 900, 956, 1012 }, 65 } },
        { "clicks, sensitivity 0.75", clickTrain, 20.0f, 1.0f, 0.75f, 60.0f,
          { { 1, 13, 393, 445, 506, 562, 618, 675, 731, 787, 843, 900, 956, 1012 }, 406 } },
        { "clicks, sensitivity 1", clickTrain, 20.0f, 1.0f, 1.0f, 60.0f,
          { { 1, 13, 393, 405, 450, 462, 506, 518, 562, 574, 618, 630, 675, 687, 731, 743, 787, 799, 843, 855,
              900, 912, 956, 968, 1012, 1024 }, 1071 } },
        { "clicks, 3 to 8 kHz", clickTrain, 3000.0f, 0.2f, 0.5f, 25.0f,
          { { 1, 6, 393, 450, 506, 562, 619, 675, 731, 787, 844, 900, 956, 1012 }, 65 } },
        { "bursts, full range", burstTrain, 20.0f, 1.0f, 0.5f, 25.0f,
          { { 1, 6, 394, 434, 439, 482, 487, 520, 525, 556, 613, 677, 682, 707, 712, 773, 828, 870, 915, 987,
              1017, 1047, 1052, 1077, 1082 }, 117 } },
        { "bursts, from 60 Hz", burstTrain, 60.0f, 0.4f, 0.5f, 25.0f,
          { { 1, 6, 58, 394, 434, 439, 482, 487, 520, 525, 556, 613, 677, 684, 707, 712, 773, 828, 870, 915,
              987, 993, 1017, 1047, 1054, 1077, 1082 }, 106 } },
        { "bursts, from 500 Hz", burstTrain, 500.0f, 0.4f, 0.5f, 25.0f,
          { { 1, 6, 394, 434, 439, 482, 487, 520, 525, 556, 613, 677, 682, 707, 712, 773, 828, 870, 915, 987,
              1017, 1047, 1052, 1077, 1082 }, 116 } },
        { "bursts, from 3 kHz", burstTrain, 3000.0f, 0.4f, 0.5f, 25.0f,
          { { 1, 6, 394, 434, 439, 482, 487, 520, 525, 556, 613, 677, 682, 707, 712, 773, 828, 870, 915, 987,
              1017, 1047, 1052, 1077, 1082 }, 117 } },
        { "bursts, sensitivity 0.8", burstTrain, 20.0f, 1.0f, 0.8f, 25.0f,
          { { 1, 6, 394, 399, 410, 434, 439, 444, 449, 454, 482, 487, 492, 497, 520, 525, 530, 535, 556, 561,
              566, 613, 618, 623, 676, 681, 686, 691, 707, 712, 717, 722, 772, 777, 827, 832, 837, 842, 870,
              875, 881, 915, 920, 925, 987, 992, 997, 1003, 1017, 1022, 1027, 1047, 1052, 1057, 1062, 1077,
              1082, 1087, 1092 }, 611 } },
        { "bursts, sensitivity 0.2, long hold", burstTrain, 20.0f, 1.0f, 0.2f, 125.0f,
          { { 1, 434, 483, 521, 677, 708, 1048, 1078 }, 7 } },
        { "clicks in silence, full range", silenceTrain, 20.0f, 1.0f, 0.5f, 25.0f,
          { { 393, 450, 506, 562, 618, 675, 694, 699, 844, 900, 956, 1012, 1069 }, 67 } },
        { "clicks in silence, from 500 Hz", silenceTrain, 500.0f, 0.4f, 0.5f, 25.0f,
          { { 393, 450, 506, 562, 618, 675, 694, 699, 844, 900, 956, 1012, 1069 }, 63 } },
        { "notes, full range", noteTrain, 20.0f, 1.0f, 0.5f, 25.0f,
          { { 375, 422, 469, 516, 563, 610, 657, 704, 750, 797, 844, 891, 938, 985, 1032, 1079 }, 39 } },
        { "notes, from 200 Hz", noteTrain, 200.0f, 0.3f, 0.5f, 25.0f,
          { { 375, 422, 469, 516, 563, 610, 657, 704, 751, 797, 844, 891, 938, 985, 1032, 1079 }, 39 } },
        { "notes, sensitivity 0.9", noteTrain, 20.0f, 1.0f, 0.9f, 25.0f,
          { { 375, 380, 388, 394, 400, 406, 411, 417, 422, 429, 435, 440, 446, 452, 469, 515, 562, 569, 585,
              609, 614, 619, 624, 629, 634, 640, 646, 652, 657, 703, 708, 714, 719, 724, 730, 735, 740, 745,
              750, 755, 760, 765, 770, 775, 780, 785, 790, 797, 844, 850, 855, 860, 867, 872, 877, 884, 889,
              894, 938, 944, 984, 989, 994, 999, 1004, 1009, 1015, 1021, 1027, 1032, 1078, 1083, 1089, 1094,
              1099, 1105, 1110, 1115, 1120 }, 184 } },
    };
    for (const auto& c : cases)
    {
        const auto found = detect (c.signal, c.frequency, c.size, c.sensitivity, c.holdMs);
        EXPECT_EQ (found, c.expected) << c.name;
    }
}

TEST (DetectionHops, ThreeBandsInTheEngineTriggerOnTheirSamples)
{
    // The engine as its benchmark runs it: all three bands, each restarted by its own detector
    // behind a band-pass of its own, listening before the split.
    const auto input = bursts();
    const float lowEdges[] = { 60.0f, 500.0f, 3000.0f };

    struct Case
    {
        int blockSize;
        std::vector<int> expected[numBands]; // the first samples of the blocks that triggered
    };
    // The three lists describe the same triggers on coarser grids. Hop 1 ends with sample 511,
    // which lies in the block from 480 at size 32 and in the block from 0 at size 512. At 4096 the
    // triggers at 480 and 3552 share block 0 and leave one entry. Only the lowest band has the
    // trigger at 15072, which is hop 58 in the case from 60 Hz above.
    const Case cases[] = {
        { 32,
          {
              { 480, 3552, 15072, 101088, 111328, 123616, 133344, 142560, 157152, 173536, 181216, 198112,
                212192, 222944, 234464, 252896, 260576, 268256, 275936 },
              { 480, 3552, 101088, 111328, 123616, 133344, 142560, 157152, 173536, 181216, 198112, 212192,
                222944, 234464, 252896, 260576, 268256, 275936 },
              { 480, 3552, 101088, 111328, 123616, 133344, 142560, 157152, 173536, 181216, 198112, 212192,
                222944, 234464, 252896, 260576, 268256, 275936 },
          } },
        { 512,
          {
              { 0, 3072, 14848, 100864, 111104, 123392, 133120, 142336, 156672, 173056, 180736, 197632,
                211968, 222720, 233984, 252416, 260096, 267776, 275456 },
              { 0, 3072, 100864, 111104, 123392, 133120, 142336, 156672, 173056, 180736, 197632, 211968,
                222720, 233984, 252416, 260096, 267776, 275456 },
              { 0, 3072, 100864, 111104, 123392, 133120, 142336, 156672, 173056, 180736, 197632, 211968,
                222720, 233984, 252416, 260096, 267776, 275456 },
          } },
        { 4096,
          {
              { 0, 12288, 98304, 110592, 122880, 131072, 139264, 155648, 172032, 180224, 196608, 208896,
                221184, 233472, 249856, 258048, 266240, 274432 },
              { 0, 98304, 110592, 122880, 131072, 139264, 155648, 172032, 180224, 196608, 208896, 221184,
                233472, 249856, 258048, 266240, 274432 },
              { 0, 98304, 110592, 122880, 131072, 139264, 155648, 172032, 180224, 196608, 208896, 221184,
                233472, 249856, 258048, 266240, 274432 },
          } },
    };
    for (const auto& c : cases)
    {
        // A new rig and a new copy of the input for each block size, so that the runs differ in
        // nothing else.
        EngineRig rig;
        rig.setActiveBands (true, true);
        rig.parameters.setForAllBands ("skiv_trigger", 1.0f);
        for (int band = 0; band < numBands; ++band)
        {
            rig.parameters.setForBand ("sc_freq", band, lowEdges[band]);
            rig.parameters.setForBand ("sc_size", band, 0.4f);
        }
        rig.engine->prepare (sampleRate, c.blockSize);

        std::vector<int> found[numBands];
        int counts[numBands] = {};
        auto signal = input;
        rig.run (signal, c.blockSize, nullptr, [&] (int block) {
            for (int band = 0; band < numBands; ++band)
            {
                const int count = rig.engine->bandLiveState (band).triggerCount;
                // The engine reports a running count, so a trigger shows as a change since the
                // previous block. A block is noted once, however far the count rose in it.
                if (count != counts[band])
                    found[band].push_back (block * c.blockSize);
                counts[band] = count;
            }
        });
        for (int band = 0; band < numBands; ++band)
            EXPECT_EQ (found[band], c.expected[band]) << "block size " << c.blockSize << ", band " << band;
    }
}
