#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace pemo::test
{
// Listens to every parameter of a processor (all 332 of a PemoSkivProcessor) and counts, per
// parameter, what a host would see: gesture begins, gesture ends and value writes (through
// setValueNotifyingHost), and which writes came while no gesture of that parameter was open.
// A control that edits parameters properly shows, after the user let go, as many begins as
// ends and no write outside a gesture; problems() lists every parameter that does not.
// Message thread.
class GestureRecorder final : private juce::AudioProcessorParameter::Listener
{
public:
    struct Counts
    {
        int begins = 0;
        int ends = 0;
        int writes = 0;
        int writesOutsideGesture = 0;
        float lastValue = 0.0f; // normalised, of the latest write
    };

    explicit GestureRecorder (juce::AudioProcessor& processor);
    ~GestureRecorder() override;

    int numParameters() const { return (int) parameters.size(); }

    // The counts of one parameter by its id; all zero for an id the processor lacks.
    const Counts& of (const juce::String& parameterId) const;

    // Ids of the parameters with any begin, end or write, in parameter order.
    juce::StringArray touched() const;

    // One line per parameter whose gestures do not pair up or that was written outside a
    // gesture, e.g. "skiv_depth_mid: 2 begins, 1 ends, 0 writes outside a gesture".
    std::vector<std::string> problems() const;

    void reset();

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    struct Entry
    {
        juce::AudioProcessorParameter* parameter;
        juce::String id;
        Counts counts;
        int open = 0;
    };

    Entry* entryFor (int parameterIndex);

    std::vector<Entry> parameters;
};
} // namespace pemo::test
