#pragma once

// Whether a tree is within what the state reader lets through, counted on the tree itself, the
// way the reader counts the text: a check of the reader, and what decides whether a tree the
// migration has grown must still read back.
#include "StateXml.h"

#include <set>
#include <utility>
#include <vector>

// Without recursion: a tree that the reader let through deeper than its limit is the fault
// looked for, and it must not crash here first.
inline bool isWithinStateTextLimits (const juce::XmlElement& root)
{
    using Limits = skiv::StateTextLimits;
    std::vector<std::pair<const juce::XmlElement*, size_t>> pending { { &root, 1 } };
    std::set<juce::String> names;
    size_t elements = 0, attributes = 0;
    while (! pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        if (element->isTextElement())
            continue;
        if (level > Limits::nesting)
            return false;
        ++elements;
        names.insert (element->getTagName());
        const int count = element->getNumAttributes();
        for (int i = 0; i < count; ++i)
            names.insert (element->getAttributeName (i));
        attributes += (size_t) count;
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, level + 1);
    }
    return elements <= Limits::elements && attributes <= Limits::attributes && names.size() <= Limits::names;
}
