/*
 * Carries audio, MIDI, sidechain and transport from the host into the engine. The constructor
 * looks up the raw parameter values once, gives the engine a lookup into the same tree and then
 * loads the default state. Each block first copies the transport into every band's state, then
 * runs the engine on views of the host's buffer and last pushes one channel into the analyser's
 * fifo.
 */
#include "PemoSkivProcessor.h"

#include "BandQueries.h"
#include "PluginInfo.h"

// The order sets the indices used below: the sidechain is input bus 1. It stays off until the host
// enables it.
PemoSkivProcessor::BusesProperties PemoSkivProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

PemoSkivProcessor::PemoSkivProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, &undoManager, "PemoSkivState", createParameterLayout())
{
    // These pointers stay valid as long as the parameter tree lives; replacing the state writes
    // new values into the same atomics.
    lowActive = parameters.getRawParameterValue ("band_low_active");
    highActive = parameters.getRawParameterValue ("band_high_active");
    for (const int band : { Band::Low, Band::Mid, Band::High })
    {
        enabledValues[(size_t) band] = parameters.getRawParameterValue (bandParameterId ("skiv_enabled", band));
        triggerValues[(size_t) band] = parameters.getRawParameterValue (bandParameterId ("skiv_trigger", band));
    }
    engine.attachParameters (parameterLookup());
    loadDefaultStateAtStart();
}

PemoSkivProcessor::~PemoSkivProcessor() = default;

const juce::String PemoSkivProcessor::getName() const { return skiv::info::productName; }

void PemoSkivProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
}

void PemoSkivProcessor::releaseResources()
{
    engine.release();
}

void PemoSkivProcessor::updateHostTransport()
{
    auto* host = getPlayHead();
    // Without a play head or a position the bands keep the transport of the last block.
    if (host == nullptr)
        return;

    const auto position = host->getPosition();
    if (! position.hasValue())
        return;

    const bool playing = position->getIsPlaying();
    const double ppq = position->getPpqPosition().orFallback (0.0);
    // A host that gives no tempo counts as 120 BPM, which passes the check below, so only a
    // reported tempo can leave the last one in place.
    const double tempo = position->getBpm().orFallback (120.0);

    for (int band = 0; band < numBands; ++band)
    {
        auto& state = engine.bandState (band);
        state.hostPlaying = playing;
        state.hostPosition = ppq;
        // A tempo of 1 BPM or less, or NaN, is not a tempo: keep the last one.
        if (tempo > 1.0)
            state.hostTempo = tempo;
    }
}

void PemoSkivProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    updateHostTransport();

    const int hostChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Views onto the host's channel memory: no copy and, below 32 channels, no allocation.
    const int mainChannels = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
    // With 1 host channel for a stereo bus the view starts at 0 and holds just that one, so no
    // pointer past the host's array is read.
    const int mainOffset = hostChannels < mainChannels ? 0 : getChannelIndexInProcessBlockBuffer (false, 0, 0);
    const int mainCount = hostChannels < mainChannels ? hostChannels : mainChannels;
    juce::AudioBuffer<float> main (channels + mainOffset, mainCount, numSamples);

    juce::AudioBuffer<float> sidechain;
    bool hasSidechain = false;
    if (getBusCount (true) >= 2)
    {
        const int sidechainChannels = getChannelCountOfBus (true, 1);
        if (sidechainChannels > 0)
        {
            const int offset = getChannelIndexInProcessBlockBuffer (true, 1, 0);
            // The sidechain follows the main input: after a stereo main its offset is 2, so a mono
            // one needs 3 channels and a stereo one 4. With fewer, the engine gets null.
            if (hostChannels >= offset + sidechainChannels)
            {
                sidechain.setDataToReferTo (channels + offset, sidechainChannels, numSamples);
                hasSidechain = true;
            }
        }
    }

    engine.process (main, hasSidechain ? &sidechain : nullptr, &midi);

    feedAnalyser (main);
}

void PemoSkivProcessor::feedAnalyser (const juce::AudioBuffer<float>& main) noexcept
{
    if (main.getNumChannels() < 1)
        return;

    // The fifo keeps one slot empty, so at most 4095 samples wait in it. What does not fit is
    // dropped, as the audio thread must not wait for the reader.
    const int count = juce::jmin (analyserFifo.getFreeSpace(), main.getNumSamples());
    if (count <= 0)
        return;

    int start1, size1, start2, size2;
    // The free space can wrap round the end of the array: with the write position at 4000 and a
    // count of 200, 96 samples go to 4000 and 104 to 0.
    analyserFifo.prepareToWrite (count, start1, size1, start2, size2);
    const float* source = main.getReadPointer (0);
    std::copy (source, source + size1, analyserBuffer.data() + start1);
    std::copy (source + size1, source + size1 + size2, analyserBuffer.data() + start2);
    analyserFifo.finishedWrite (size1 + size2);
}

double PemoSkivProcessor::getTailLengthSeconds() const { return 0.0; }
bool PemoSkivProcessor::acceptsMidi() const { return true; }
bool PemoSkivProcessor::producesMidi() const { return false; }
bool PemoSkivProcessor::isMidiEffect() const { return false; }

bool PemoSkivProcessor::hasEditor() const { return true; }

int PemoSkivProcessor::getNumPrograms() { return 1; }
int PemoSkivProcessor::getCurrentProgram() { return 0; }
void PemoSkivProcessor::setCurrentProgram (int) {}
// VST3 validation reports a program without a name as an error.
const juce::String PemoSkivProcessor::getProgramName (int) { return "Default"; }
void PemoSkivProcessor::changeProgramName (int, const juce::String&) {}

bool PemoSkivProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    // With no second input bus there is nothing left to check, and getReference (1) would be out
    // of range.
    if (layouts.inputBuses.size() < 2)
        return true;

    const auto& sidechain = layouts.inputBuses.getReference (1);
    return sidechain.isDisabled()
        || sidechain == juce::AudioChannelSet::mono()
        || sidechain == juce::AudioChannelSet::stereo();
}

//==============================================================================
RawParameterLookup PemoSkivProcessor::parameterLookup() const
{
    // The function holds a reference to the tree, so it must not outlive the processor.
    return [&tree = parameters] (const juce::String& id) { return tree.getRawParameterValue (id); };
}

// The band queries the editor asks on every tick read the values looked up at construction:
// each lookup by id builds a string and searches the tree.
bool PemoSkivProcessor::isBandActive (int band) const { return skiv::isBandActive (band == Band::Low ? lowActive : highActive, band); }
// bandSlot turns a band outside 0..2 into the mid one: a call with 7 reads entry 1, not past the
// array.
bool PemoSkivProcessor::isBandEnabled (int band) const { return skiv::isBandEnabled (enabledValues[bandSlot (band)]); }
bool PemoSkivProcessor::isTransientTrigger (int band) const { return skiv::isTransientTrigger (triggerValues[bandSlot (band)]); }

void PemoSkivProcessor::setSelectedBand (int band) noexcept
{
    selectedBand.exchange (band >= Band::Low && band <= Band::High ? band : Band::Mid);
}
