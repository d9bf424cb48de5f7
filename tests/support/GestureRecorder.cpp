/*
 * Subscribes to a processor's parameters and tallies the callbacks into one entry each. The
 * constructor builds the entries, the two listener callbacks find theirs by index and update it,
 * and the queries read the totals. An entry's open depth, raised by a begin and lowered by an end,
 * decides whether a write counts as inside a gesture.
 */
#include "GestureRecorder.h"

namespace pemo::test
{
namespace
{
juce::String idOf (juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;
    return juce::String (parameter.getParameterIndex());
}
} // namespace

GestureRecorder::GestureRecorder (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameters.push_back ({ parameter, idOf (*parameter), {}, 0 });
    // Listening starts once the vector is complete, so a callback finds its entry and nothing
    // moves under it.
    for (auto& entry : parameters)
        entry.parameter->addListener (this);
}

GestureRecorder::~GestureRecorder()
{
    // The entries hold raw pointers, so the processor must outlive the recorder.
    for (auto& entry : parameters)
        entry.parameter->removeListener (this);
}

GestureRecorder::Entry* GestureRecorder::entryFor (int parameterIndex)
{
    // The entries are in the processor's parameter order, which is what the index counts.
    if (parameterIndex < 0 || parameterIndex >= (int) parameters.size())
        return nullptr;
    return &parameters[(size_t) parameterIndex];
}

void GestureRecorder::parameterValueChanged (int parameterIndex, float newValue)
{
    if (auto* entry = entryFor (parameterIndex))
    {
        ++entry->counts.writes;
        // Begin, write, end, write gives two writes, one of them outside.
        entry->counts.writesOutsideGesture += entry->open > 0 ? 0 : 1;
        entry->counts.lastValue = newValue;
    }
}

void GestureRecorder::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (auto* entry = entryFor (parameterIndex))
    {
        if (gestureIsStarting)
        {
            ++entry->counts.begins;
            ++entry->open;
        }
        else
        {
            ++entry->counts.ends;
            // Clamped so that a stray end does not cancel the next begin; the ends count still
            // shows it.
            entry->open = std::max (0, entry->open - 1);
        }
    }
}

const GestureRecorder::Counts& GestureRecorder::of (const juce::String& parameterId) const
{
    for (const auto& entry : parameters)
        if (entry.id == parameterId)
            return entry.counts;
    static const Counts none;
    return none;
}

juce::StringArray GestureRecorder::touched() const
{
    juce::StringArray ids;
    for (const auto& entry : parameters)
        if (entry.counts.begins + entry.counts.ends + entry.counts.writes > 0)
            ids.add (entry.id);
    return ids;
}

std::vector<std::string> GestureRecorder::problems() const
{
    std::vector<std::string> lines;
    for (const auto& entry : parameters)
    {
        const auto& c = entry.counts;
        if (c.begins != c.ends || c.writesOutsideGesture > 0)
            lines.push_back (entry.id.toStdString() + ": " + std::to_string (c.begins) + " begins, "
                             + std::to_string (c.ends) + " ends, " + std::to_string (c.writesOutsideGesture)
                             + " writes outside a gesture");
    }
    return lines;
}

void GestureRecorder::reset()
{
    for (auto& entry : parameters)
    {
        // Resetting during a gesture forgets its begin, so its later writes count as outside and
        // its end stays unpaired.
        entry.counts = {};
        entry.open = 0;
    }
}
} // namespace pemo::test
