#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The saved state tree and its versions. Version 0 had one global transient detector, version 1
// per-band detectors with sixteen Sync divisions, version 2 (current) eighteen Sync divisions.
// All of these work on a tree without undo.
namespace skiv
{
namespace stateIds
{
inline const juce::Identifier param { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
inline const juce::Identifier stateVersion { "stateVersion" };
inline const juce::Identifier selectedBand { "selectedBand" };
} // namespace stateIds

inline constexpr int currentStateVersion = 2;

// A finite number, from a numeric value or from text that is nothing but one (as values read
// back from XML are). Reads the same whatever the C locale says.
std::optional<double> readFiniteNumber (const juce::var& value);

// The "PARAM" child with this id, or an invalid tree.
juce::ValueTree findParamChild (const juce::ValueTree& tree, const juce::String& id);
// The child's value, or the fallback when there is no such child or its value is not a finite number.
float getParamValue (const juce::ValueTree& tree, const juce::String& id, float fallback);
// Appends a new "PARAM" child, whether or not the tree has one with this id already.
void appendParamChild (juce::ValueTree& tree, const juce::String& id, float value);
// Sets the child's value, appending the child first when the tree has none.
void setParamValue (juce::ValueTree& tree, const juce::String& id, float value);
void removeParamChild (juce::ValueTree& tree, const juce::String& id);

// The stored version; missing, unreadable or negative counts as 0.
int getStateVersion (const juce::ValueTree& tree);
void stampStateVersion (juce::ValueTree& tree);

void migrateV0ToV1 (juce::ValueTree& tree);
void migrateV1ToV2 (juce::ValueTree& tree);

// Runs the steps from the stored version up to the current one and stamps it; a tree of the
// current version or newer is left as it is.
void migrateState (juce::ValueTree& tree);
} // namespace skiv
