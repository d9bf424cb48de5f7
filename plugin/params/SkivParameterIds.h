#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

// Band index used throughout the plug-in. Any value other than 0 or 2 counts as the mid band.
enum Band : int
{
    Low = 0,
    Mid = 1,
    High = 2
};

constexpr int numBands = 3;
constexpr int numCurvePoints = 32;

// "_low", "_mid" or "_high": the suffix of a per-band parameter id.
const char* bandSuffix (int band) noexcept;

// "Low", "Mid" or "High": the band's display name.
const char* bandName (int band) noexcept;

juce::String bandParameterId (const juce::String& base, int band);

// Curve point ids without the band suffix ("skiv_point_x_<n>" and so on).
juce::String pointXParameterId (int slot);
juce::String pointYParameterId (int slot);
juce::String pointCParameterId (int slot);

// "C4" style name of a MIDI note, clamped to 0..127, sharps only.
std::string midiNoteName (int note);

// "ALL" followed by the 128 note names: the choices of the trigger note parameter.
juce::StringArray midiNoteChoices();

// How code that must not depend on the parameter tree (the engine) finds a parameter's raw
// value. Returns null for an id the plug-in does not have.
using RawParameterLookup = std::function<std::atomic<float>* (const juce::String& parameterId)>;

// Reads a raw parameter value, or the fallback when the parameter is missing.
inline float readRaw (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}
