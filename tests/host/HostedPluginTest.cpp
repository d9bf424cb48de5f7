// What a DAW sees of the built VST3 bundle.
#include "HostedPlugin.h"

#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pemo::test;

namespace
{
// The side-chain goes in second, so that index 0 is the main input and index 1 the side-chain, the
// bus order that BusesAndMidi checks. Passing a disabled set as the side-chain describes a layout
// with that bus switched off, not one with a single input bus.
juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out,
                                            juce::AudioChannelSet sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (out);
    return layout;
}

// Gives values from -0.5 up to just below 0.5. The same seed always gives the same noise, so a
// failing block can be reproduced.
void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
}

// The parameter list a fresh in-process processor declares, as the host should see it.
struct ExpectedParameter
{
    // The processor's own text ID, not the one the host sees. It has to go through vst3ParameterId
    // before it is compared with a hosted parameter.
    juce::String id;
    // Normalised to 0..1, as JUCE hands it to hosts, not in the parameter's own units.
    float defaultValue;
};

// The list keeps the declaration order, which the caller compares position by position. IDs and
// defaults are copied out because the processor that owns the parameters is gone on return.
std::vector<ExpectedParameter> expectedParameters()
{
    PemoSkivProcessor reference;
    std::vector<ExpectedParameter> result;
    for (auto* p : reference.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            result.push_back ({ ranged->paramID, ranged->getDefaultValue() });
    return result;
}
} // namespace

TEST (HostedPlugin, Identity)
{
    const auto description = describePemoSkiv();
    // These are exact string comparisons, so a version change in the bundle needs a change here
    // too.
    EXPECT_EQ (description.name, "Pemo Skiv");
    EXPECT_EQ (description.manufacturerName, "Pemo Synthesizer");
    EXPECT_EQ (description.version, "2026.10.120");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostedPlugin, BusesAndMidi)
{
    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);

    // Fatal checks, because the lines below dereference getBus, which gives null for an index that
    // does not exist.
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (plugin->getBus (true, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    // A disabled bus has no channels at present, so the test asks for its last enabled layout: the
    // side-chain starts switched off but comes up as stereo when a host enables it.
    EXPECT_EQ (plugin->getBus (true, 1)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->getBus (true, 0)->isEnabled());
    EXPECT_TRUE (plugin->getBus (false, 0)->isEnabled());
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST (HostedPlugin, LayoutNegotiation)
{
    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

    // These calls only ask and leave the plug-in's layout as it was. The main input and output
    // must both be stereo, while the side-chain may be off, mono or stereo but not 5.1.
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo, off)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo, mono)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (mono, stereo, off)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (stereo, mono, off)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo, juce::AudioChannelSet::create5point1())));
}

TEST (HostedPlugin, ParametersInOrderWithTheirDefaults)
{
    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);

    const auto expected = expectedParameters();
    ASSERT_EQ (expected.size(), 332u);

    const auto& hosted = plugin->getParameters();
    ASSERT_EQ (hosted.size(), 333); // the wrapper adds its Bypass

    int bypassCount = 0;
    size_t next = 0;
    for (auto* parameter : hosted)
    {
        // Bypass is skipped by name wherever it stands in the list. As next does not advance for
        // it, the parameters after it still line up with the expected ones.
        if (parameter->getName (100) == "Bypass")
        {
            ++bypassCount;
            continue;
        }
        // Keeps the index in range: if none of the 333 hosted parameters were called Bypass, next
        // would reach 332, one past the last expected entry.
        ASSERT_LT (next, expected.size());
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), vst3ParameterId (expected[next].id)) << expected[next].id;
        EXPECT_NEAR (parameter->getDefaultValue(), expected[next].defaultValue, 1e-6f) << expected[next].id;
        ++next;
    }
    EXPECT_EQ (bypassCount, 1);
    EXPECT_EQ (next, expected.size());

    // Written out as numbers because the comparison above takes both sides from the same processor
    // code, so a default changed by mistake would move both and still pass. The tolerance of 1e-5
    // leaves room for the decimals being rounded to five places.
    const std::pair<const char*, float> defaults[] = {
        { "crossover_low", 0.32755f }, { "crossover_high", 0.59356f },
        { "curve_grid", 2.0f / 7.0f }, { "skiv_rate_mid", 8.0f / 17.0f },
    };
    for (const auto& [id, value] : defaults)
    {
        auto* p = findHostedParameter (*plugin, id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_NEAR (p->getDefaultValue(), value, 1e-5f) << id;
        EXPECT_NEAR (p->getValue(), value, 1e-5f) << id;
    }
}

TEST (HostedPlugin, AudioPassesUnchangedWithoutDepth)
{
    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    // All three bands are set to zero before prepareToPlay, because the comparison starts at the
    // very first sample and allows no time to settle.
    for (const char* id : { "skiv_depth_low", "skiv_depth_mid", "skiv_depth_high" })
    {
        auto* depth = findHostedParameter (*plugin, id);
        ASSERT_NE (depth, nullptr);
        depth->setValueNotifyingHost (0.0f);
    }

    plugin->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        // The block number is the seed, so each block differs from the one before and output that
        // came a block late would not match.
        fillNoise (buffer, block);
        // processBlock overwrites its buffer, so the input has to be copied first.
        juce::AudioBuffer<float> original (buffer);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << "block " << block;
    }
    plugin->releaseResources();
}

// With its defaults and no play head the plug-in runs the mid band's curve every half second
// (a quarter note at 120 BPM) down to -16 dB (depth 0.4).
TEST (HostedPlugin, DefaultsShapeAHalfSecondCycle)
{
    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    std::vector<float> gain;
    // 144000 / 512 rounds down to 281 blocks, or 143872 samples: 128 short of three seconds, which
    // still leaves room for one drop in each of six half-second cycles.
    for (int block = 0; block < 3 * 48000 / 512; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        // With a constant input of 0.5, dividing each output sample by 0.5 gives the gain at that
        // sample directly.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 512);
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            gain.push_back (buffer.getSample (0, i) / 0.5f);
        }
    }
    plugin->releaseResources();

    const float floor = *std::min_element (gain.begin(), gain.end());
    EXPECT_NEAR (20.0f * std::log10 (floor), -16.0f, 0.01f);
    EXPECT_NEAR (*std::max_element (gain.begin(), gain.end()), 1.0f, 1.0e-4f);

    // A drop is the sample where the gain falls through one half. The floor of -16 dB is a gain of
    // about 0.158, so each dip crosses this level clearly.
    std::vector<size_t> drops;
    for (size_t i = 1; i < gain.size(); ++i)
        if (gain[i - 1] >= 0.5f && gain[i] < 0.5f)
            drops.push_back (i);
    ASSERT_EQ (drops.size(), 6u);
    // Only the distance between drops is checked, so it does not matter where in the cycle the
    // curve falls. Half a second at 48000 Hz is 24000 samples, give or take one.
    for (size_t k = 1; k < drops.size(); ++k)
        EXPECT_NEAR ((double) (drops[k] - drops[k - 1]), 24000.0, 1.0) << "cycle " << k;
}

// Clicks on the side-chain restart the mid band's curve while the main input is a steady tone,
// before the split and after it. A NaN or an infinity at sample 1000, on the main input or the
// side-chain, reads as silence: the output stays finite and the clicks go on restarting the band.
TEST (HostedPlugin, SidechainClicksRestartTheBand)
{
    struct Case
    {
        const char* name;
        bool split;  // the low band on, the mid band's detector "Post"
        // Channels 0 and 1 are the main input, 2 and 3 the side-chain.
        int channel; // of the host's buffer that gets the value at sample 1000, or -1
        float value;
    };
    const Case cases[] = {
        { "pre, no split", false, -1, 0.0f },
        { "post, a NaN on the main input", true, 0, std::numeric_limits<float>::quiet_NaN() },
        { "post, an infinity on the side-chain", true, 2, std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : cases)
    {
        auto plugin = createPemoSkiv();
        ASSERT_NE (plugin, nullptr);
        auto layout = plugin->getBusesLayout();
        // The side-chain is off by default and has to be enabled before prepareToPlay. From then
        // on the host's buffer carries four channels.
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        const std::pair<const char*, float> settings[] = {
            { "skiv_trigger_mid", 1.0f }, // "Transient"
            { "sc_source_mid", 0.5f },    // "External Sidechain"
            { "sc_split_mid", c.split ? 1.0f : 0.0f },
            { "band_low_active", c.split ? 1.0f : 0.0f },
        };
        for (const auto& [id, value] : settings)
            findHostedParameter (*plugin, id)->setValueNotifyingHost (value);

        constexpr double rate = 48000.0;
        constexpr int blockSize = 480;
        constexpr double leadIn = 2.0; // the detector's adaptive threshold settles on the noise
        // Each click falls on the first sample of a block: 2.25 s is sample 108000, which is block
        // 225.
        const double clickTimes[] = { 2.25, 2.75, 3.25, 3.75 };
        plugin->prepareToPlay (rate, blockSize);

        juce::Random random (5);
        juce::MidiBuffer midi;
        std::vector<double> windowGains; // one per block: output RMS over input RMS
        bool finite = true;
        const int numBlocks = (int) (4.2 * rate) / blockSize;
        for (int block = 0; block < numBlocks; ++block)
        {
            juce::AudioBuffer<float> buffer (4, blockSize);
            double inputEnergy = 0.0;
            for (int i = 0; i < blockSize; ++i)
            {
                // Counting samples across blocks keeps the tone continuous. At 1000 Hz a period is
                // 48 samples, so each block holds ten whole periods and the input energy barely
                // varies from block to block.
                const int n = block * blockSize + i;
                const float tone = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / rate);
                buffer.setSample (0, i, tone);
                buffer.setSample (1, i, tone);
                // Summed from the tone itself, before a NaN or an infinity may replace the sample,
                // so the reference level stays finite.
                inputEnergy += tone * tone;
                float side = (random.nextFloat() * 2.0f - 1.0f) * 0.001f;
                for (double t : clickTimes)
                    if (n == (int) (t * rate))
                        side = 0.5f;
                buffer.setSample (2, i, side);
                buffer.setSample (3, i, side);
                // Sample 1000 lies in block 2, long before the lead-in ends, so the dips are
                // judged on what the plug-in does after the bad value.
                if (n == 1000 && c.channel >= 0)
                    buffer.setSample (c.channel, i, c.value);
            }
            plugin->processBlock (buffer, midi);

            double outputEnergy = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
            // Only the left channel is summed, to match inputEnergy, which also counts the tone
            // once.
            for (int i = 0; i < blockSize; ++i)
                outputEnergy += buffer.getSample (0, i) * buffer.getSample (0, i);
            windowGains.push_back (10.0 * std::log10 (outputEnergy / inputEnergy));
        }
        plugin->releaseResources();
        EXPECT_TRUE (finite) << c.name;

        // Each click starts one dip of the tone towards the -16 dB floor, a few blocks after it.
        std::vector<double> dipTimes;
        // The lead-in ends at block 200, so k starts at 201 and its predecessor is already
        // settled. A dip is counted only where the level falls through -1 dB, so a long dip counts
        // once.
        for (size_t k = (size_t) (leadIn * rate / blockSize) + 1; k < windowGains.size(); ++k)
            if (windowGains[k - 1] > -1.0 && windowGains[k] < -1.0)
                dipTimes.push_back ((double) k * blockSize / rate);
        EXPECT_EQ (dipTimes.size(), std::size (clickTimes)) << c.name;
        // The count check above is not fatal, so the loop stops at the shorter list.
        for (size_t i = 0; i < std::min (dipTimes.size(), std::size (clickTimes)); ++i)
        {
            // Dip times come in steps of 10 ms. For the click at 2.25 s, a dip in block 225 reads
            // 2.25 and one in block 229 reads 2.29, and both pass. The 0.001 absorbs rounding when
            // the dip falls in the click's own block.
            EXPECT_GT (dipTimes[i], clickTimes[i] - 0.001) << c.name;
            EXPECT_LT (dipTimes[i], clickTimes[i] + 0.05) << c.name;
        }
        // The limit is -15 dB and not -16 because a block's value averages the moving curve over
        // 10 ms and can stay above its lowest point.
        EXPECT_LT (*std::min_element (windowGains.begin() + (long) (leadIn * rate / blockSize), windowGains.end()), -15.0) << c.name;
    }
}

TEST (HostedPlugin, StateMovesBetweenInstances)
{
    auto first = createPemoSkiv();
    auto second = createPemoSkiv();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Covers all three bands and a crossover. The second instance still has its defaults, so it
    // can only get these values through the state.
    const std::pair<const char*, float> changes[] = {
        { "skiv_depth_low", 0.9f }, { "skiv_rate_mid", 0.25f }, { "sc_sensitivity_high", 0.75f },
        { "crossover_low", 0.1f }, { "band_high_active", 1.0f }, { "skiv_point_y_5_mid", 0.3f },
    };
    for (const auto& [id, value] : changes)
        findHostedParameter (*first, id)->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());

    for (const auto& [id, value] : changes)
        EXPECT_NEAR (findHostedParameter (*second, id)->getValue(), value, 1e-6f) << id;
    const auto& a = first->getParameters();
    const auto& b = second->getParameters();
    ASSERT_EQ (a.size(), b.size());
    // Goes through the whole list, Bypass included, so a parameter that the state leaves out or
    // disturbs shows up even if it is not among the changes above.
    for (int i = 0; i < a.size(); ++i)
        EXPECT_FLOAT_EQ (a[i]->getValue(), b[i]->getValue()) << a[i]->getName (100);
}
