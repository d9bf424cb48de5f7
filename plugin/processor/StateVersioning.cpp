/*
 * Reads parameter values from a saved state tree and upgrades older trees in place, one version at
 * a time. migrateState takes the stored version, runs the remaining steps in order and stamps the
 * result; each step rewrites PARAM children through the find, get, set and remove helpers.
 * ValueTree handles share their node, so changing a child that findParamChild returned changes the
 * tree itself. Every number passes through readFiniteNumber, so native values and text read back
 * from XML are treated alike.
 */
#include "StateVersioning.h"

#include "SkivParameterIds.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace skiv
{
std::optional<double> readFiniteNumber (const juce::var& value)
{
    double number = 0.0;
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = static_cast<double> (value);
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim().toStdString();
        const auto* first = text.data();
        const auto* last = first + text.size();
        // std::from_chars takes a leading minus but no plus, so a plus is stepped over first.
        if (first != last && *first == '+')
            ++first;
        const auto [end, error] = std::from_chars (first, last, number);
        // Stopping short of the end refuses text such as "12abc"; a lone "+" leaves an empty range
        // and fails as well.
        if (error != std::errc() || end != last || first == last)
            return std::nullopt;
    }
    else
    {
        return std::nullopt;
    }

    // from_chars also reads "inf" and "nan", and a double property can hold either.
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

juce::ValueTree findParamChild (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasType (stateIds::param) && child[stateIds::id].toString() == id)
            return child;
    return {};
}

float getParamValue (const juce::ValueTree& tree, const juce::String& id, float fallback)
{
    const auto child = findParamChild (tree, id);
    if (! child.isValid())
        return fallback;
    const auto number = readFiniteNumber (child[stateIds::value]);
    return number ? static_cast<float> (*number) : fallback;
}

void appendParamChild (juce::ValueTree& tree, const juce::String& id, float value)
{
    juce::ValueTree child (stateIds::param);
    child.setProperty (stateIds::id, id, nullptr);
    child.setProperty (stateIds::value, value, nullptr);
    tree.appendChild (child, nullptr);
}

void setParamValue (juce::ValueTree& tree, const juce::String& id, float value)
{
    if (auto child = findParamChild (tree, id); child.isValid())
        child.setProperty (stateIds::value, value, nullptr);
    else
        appendParamChild (tree, id, value);
}

void removeParamChild (juce::ValueTree& tree, const juce::String& id)
{
    if (auto child = findParamChild (tree, id); child.isValid())
        tree.removeChild (child, nullptr);
}

int getStateVersion (const juce::ValueTree& tree)
{
    const auto version = readFiniteNumber (tree[stateIds::stateVersion]);
    if (! version || *version < 0.0)
        return 0;
    // Clamped before the cast, because converting a double beyond the range of int is undefined. A
    // fraction is cut off: 1.9 counts as version 1.
    return static_cast<int> (juce::jmin (*version, static_cast<double> (std::numeric_limits<int>::max())));
}

void stampStateVersion (juce::ValueTree& tree)
{
    tree.setProperty (stateIds::stateVersion, currentStateVersion, nullptr);
}

// std::round rounds halves away from zero, as the stored choices were always read.
void migrateV0ToV1 (juce::ValueTree& tree)
{
    const float source = juce::jlimit (0.0f, 1.0f, std::round (getParamValue (tree, "sc_source", 0.0f)));
    const float filter = juce::jlimit (-1.0f, 1.0f, getParamValue (tree, "sc_filter", 0.0f));
    const float sensitivity = juce::jlimit (0.0f, 1.0f, getParamValue (tree, "sc_sensitivity", 0.5f));

    // The old detector was one band-pass whose edges the filter value moved: positive values
    // raised the low edge, negative ones lowered the high edge.
    float low = 20.0f;
    float high = 20000.0f;
    if (filter > 0.0f)
        low = 20.0f * std::pow (250.0f, filter);
    else
        high = 20000.0f * std::pow (0.003f, -filter);

    const float lo = juce::jmax (20.0f, std::isfinite (low) ? low : 20.0f);
    // Keeps the band at least half an octave wide, so the logarithm below never sees a ratio under
    // 1.
    const float hi = juce::jmax (lo * 1.4142135f, std::isfinite (high) ? high : 20000.0f);
    // Maps widths of 0.5 to 10 octaves onto 0 to 1. A filter of -1 gives hi = 60 over lo = 20,
    // about 1.585 octaves, so size is about 0.114. Zero and positive filters leave hi at 20000 and
    // get 1.
    const float size = hi >= 20000.0f ? 1.0f
                                      : juce::jlimit (0.0f, 1.0f, (std::log2 (hi / lo) - 0.5f) / 9.5f);

    for (int band = 0; band < numBands; ++band)
    {
        const juce::String suffix (bandSuffix (band));
        setParamValue (tree, "sc_source" + suffix, source);
        setParamValue (tree, "sc_split" + suffix, 0.0f);
        setParamValue (tree, "sc_freq" + suffix, low);
        setParamValue (tree, "sc_size" + suffix, size);
        setParamValue (tree, "sc_sensitivity" + suffix, sensitivity);
    }

    for (const char* global : { "sc_source", "sc_filter", "sc_sensitivity" })
        removeParamChild (tree, global);
}

void migrateV1ToV2 (juce::ValueTree& tree)
{
    constexpr float syncMode = 1.0f;
    for (int band = 0; band < numBands; ++band)
    {
        const juce::String suffix (bandSuffix (band));
        // A missing mode counts as Sync; bands in another mode keep their rate untouched.
        if (std::round (getParamValue (tree, "skiv_rate_mode" + suffix, syncMode)) != syncMode)
            continue;

        auto rate = findParamChild (tree, "skiv_rate" + suffix);
        const auto x = rate.isValid() ? readFiniteNumber (rate[stateIds::value]) : std::nullopt;
        // A missing or unreadable rate stays as it is; none is appended.
        if (! x)
            continue;

        // Version 1 chose one of sixteen divisions; version 2 puts two faster ones ahead of them.
        const float division = juce::jlimit (0.0f, 15.0f, std::round (15.0f * juce::jlimit (0.0f, 1.0f, (float) *x)));
        // Division k of 0 to 15 becomes k + 2 of 0 to 17: a stored 0.5 gives 7.5, rounds to 8 and
        // becomes 10/17, about 0.588.
        rate.setProperty (stateIds::value, (division + 2.0f) / 17.0f, nullptr);
    }
}

void migrateState (juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    using Step = void (*) (juce::ValueTree&);
    // Indexed by the version a step starts from. Raising currentStateVersion without adding a step
    // here leaves a null pointer for the loop to call.
    static constexpr std::array<Step, currentStateVersion> steps { migrateV0ToV1, migrateV1ToV2 };

    const int version = getStateVersion (tree);
    if (version >= currentStateVersion)
        return;

    for (int step = version; step < currentStateVersion; ++step)
        steps[(size_t) step] (tree);
    // The stamp makes a second call return early; without it migrateV1ToV2 would shift the rates
    // again.
    stampStateVersion (tree);
}
} // namespace skiv
