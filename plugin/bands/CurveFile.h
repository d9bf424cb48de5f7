#pragma once

#include "CurveModel.h"

#include <juce_core/juce_core.h>

#include <vector>

// User curve files: one band curve, a named list of breakpoints, as a small JSON document
// (".pmskiv"). The shape strip writes one on SAVE and reads one on LOAD. Message thread only;
// every failure comes back as text meant for the user, shown unchanged, and nothing throws.
namespace CurveFile
{
// The "type" of every curve file, written and checked.
inline constexpr const char* fileType = "pmskiv.curve";
inline constexpr const char* fileExtension = ".pmskiv";

struct LoadResult
{
    bool loaded = false;
    juce::String error;           // why not, when loaded is false; empty otherwise
    juce::String name;
    std::vector<CurvePoint> points; // at most 32, sorted by x
};

// "curves" beside the settings file, created on every call when missing (a failure to create
// it is left for the save to report).
juce::File curvesFolder();

// The name with white space runs folded to one space, control and invisible formatting
// characters dropped and the characters no file system takes (\ / : * ? " < > |) removed,
// then trimmed. May be empty.
juce::String sanitiseName (const juce::String& name);

// Writes the curve atomically: a failed write leaves any file already there as it was. False
// with the message in error when nothing was written; error is cleared on success.
bool save (const std::vector<CurvePoint>& points, const juce::String& name, const juce::File& file, juce::String& error);

enum class NewFile
{
    saved,
    alreadyExists,                         // error stays empty: the caller asks about replacing
    failed,                                // with the message in error
};

// As save, into a name that must be free: a file that is there, or that another save puts
// there meanwhile, is never replaced.
NewFile saveAsNew (const std::vector<CurvePoint>& points, const juce::String& name, const juce::File& file, juce::String& error);

// Reads a curve file of at most 1 MiB; anything but a regular file (a pipe, a device) is
// answered as a damaged one, without waiting. On failure the result holds only the message.
LoadResult load (const juce::File& file);

// What load and save make of a file's text; a curve without a name takes fallbackName.
LoadResult fromText (const juce::String& text, const juce::String& fallbackName);
juce::String toText (const std::vector<CurvePoint>& points, const juce::String& name);
} // namespace CurveFile
