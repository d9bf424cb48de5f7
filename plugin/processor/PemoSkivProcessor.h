#pragma once

#include "SettingsIgnoredVersionStore.h"
#include "SharedPresets.h"
#include "SharedUpdateClient.h"
#include "SkivEngine.h"
#include "SkivPresetHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class PemoSkivProcessor : public juce::AudioProcessor
{
public:
    static constexpr int analyserCapacity = 4096;

    PemoSkivProcessor();
    ~PemoSkivProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Band queries; they read atomic raw values and are safe from any thread.
    bool isBandActive (int band) const;
    bool isBandEnabled (int band) const;
    bool isTransientTrigger (int band) const;

    // The parameter tree's raw values by id, for code that must not see the tree itself.
    RawParameterLookup parameterLookup() const;

    int getSelectedBand() const noexcept { return selectedBand.load(); }
    // Values outside 0..2 are stored as the mid band: per-band tables are indexed by it.
    void setSelectedBand (int band) noexcept;

    //==============================================================================
    // The whole state (every parameter and the selected band) as one tree: the host's chunk,
    // preset files and the user default state all travel this way. Message thread.

    // A copy of the current state with the selected band and the current version stamped.
    juce::ValueTree copyStateWithSelectedBand();

    // The user default state, "default-state.xml" in the settings folder.
    bool saveDefaultState();
    bool hasDefaultState() const;
    bool deleteDefaultState();
    // Applies the file when it holds a valid state; false (and nothing changed) otherwise.
    bool loadDefaultStateFile();

    // Every parameter back to its layout default, band 1 selected.
    void resetToFactoryState();
    // The user default state, else the factory state.
    void initializeState();

    // Adds a "PARAM" child holding the default for every parameter the tree lacks.
    void applyMissingParameterDefaults (juce::ValueTree& tree) const;

    juce::AbstractFifo& getAnalyserFifo() noexcept { return analyserFifo; }
    float* getAnalyserBuffer() noexcept { return analyserBuffer.data(); }

    // The process-wide update client; null when it could not be created.
    pemo::ui::update::UpdateClient* getUpdateClient() const noexcept
    {
        return updateClient != nullptr ? updateClient->client.get() : nullptr;
    }
    pemo::ui::update::IgnoredVersionStore& getIgnoredVersionStore() noexcept { return ignoredVersionStore; }

    // The process-wide preset library; null when it could not be made.
    skiv::SharedPresets* getSharedPresets() const noexcept { return sharedPresets.get(); }
    skiv::SkivPresetHost& getPresetHost() noexcept { return presetHost; }

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    SkivEngine& getEngine() noexcept { return engine; }
    const SkivEngine& getEngine() const noexcept { return engine; }

private:
    static BusesProperties makeBusesProperties();
    void updateHostTransport();
    void feedAnalyser (const juce::AudioBuffer<float>& main) noexcept;

    bool applyIncomingState (const juce::XmlElement& xml);
    void keepCurrentValuesForUnreadableParameters (juce::ValueTree& tree) const;
    void restoreSelectedBand (const juce::ValueTree& tree);
    void loadDefaultStateAtStart() noexcept;

    // The raw values of the band queries, per band as bandParameterId names them.
    static size_t bandSlot (int band) noexcept { return band == Band::Low || band == Band::High ? (size_t) band : (size_t) Band::Mid; }
    std::atomic<float>* lowActive = nullptr;
    std::atomic<float>* highActive = nullptr;
    std::array<std::atomic<float>*, 3> enabledValues {}, triggerValues {};

    juce::AbstractFifo analyserFifo { analyserCapacity };
    std::array<float, analyserCapacity> analyserBuffer {};

    std::shared_ptr<skiv::SharedUpdateClient> updateClient = skiv::getSharedUpdateClient();
    skiv::SettingsIgnoredVersionStore ignoredVersionStore;
    std::shared_ptr<skiv::SharedPresets> sharedPresets = skiv::getSharedPresets();
    skiv::SkivPresetHost presetHost { *this };

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;
    SkivEngine engine;
    std::atomic<int> selectedBand { Band::Mid };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PemoSkivProcessor)
};
