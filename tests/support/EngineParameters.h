/*
 * Holds the parameter values in a map from id to atomic float, which the constructor fills for
 * each band and for the settings shared by the bands. An engine reads them through the function
 * that lookup() returns, while a test changes them through the setters, which write to the same
 * atomics. The set of ids is fixed after construction: the setters change values but add no
 * entries.
 */
#pragma once

#include "SkivParameterIds.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace pemo::test
{
// Every parameter of the plug-in as a raw value at its default, for tests and benchmarks that
// run the engine without a parameter tree. The processor tests check that these ids and
// defaults are the ones the real parameter layout declares.
class EngineParameters
{
public:
    struct Point
    {
        float x, y, c;
    };

    EngineParameters()
    {
        for (int band = 0; band < numBands; ++band)
        {
            // Joins a base name with the band of this turn of the loop. The curve points below
            // build their ids differently, from the slot's id and the band's suffix.
            const auto id = [band] (const char* base) { return bandParameterId (base, band); };
            add (id ("skiv_enabled"), 1.0f);
            add (id ("skiv_depth"), 0.4f);
            // Given as its bit pattern so that the default is this exact float, with no decimal
            // rounding in between.
            add (id ("skiv_rate"), std::bit_cast<float> (std::uint32_t { 0x3EF0F0F1 }));
            add (id ("skiv_rate_mode"), 1.0f);
            add (id ("skiv_smooth"), 1.5f);
            add (id ("skiv_trigger"), 0.0f);
            add (id ("skiv_env_mode"), 1.0f);
            add (id ("sc_source"), 0.0f);
            add (id ("sc_midi_note"), 0.0f);
            add (id ("sc_split"), 0.0f);
            add (id ("sc_sensitivity"), 0.5f);
            add (id ("sc_freq"), 20.0f);
            add (id ("sc_size"), 1.0f);
            for (int slot = 0; slot < numCurvePoints; ++slot)
            {
                add (pointXParameterId (slot) + bandSuffix (band), 1.0f);
                add (pointYParameterId (slot) + bandSuffix (band), 1.0f);
                add (pointCParameterId (slot) + bandSuffix (band), 0.0f);
            }
            // Must come after the loop above, because setCurve() writes only to ids that already
            // exist. The three points take slots 0 to 2, and the slots from 3 on get the spare
            // point.
            setCurve (band, { { 0.0f, std::bit_cast<float> (std::uint32_t { 0x3F7D904A }), 0.0f },
                              { 0.02f, 0.0f, -1.0f },
                              { std::bit_cast<float> (std::uint32_t { 0x3F084283 }), 1.0f, 0.0f } });
        }
        add ("crossover_low", 250.0f);
        add ("crossover_high", 2500.0f);
        add ("band_low_active", 0.0f);
        add ("band_high_active", 0.0f);
        add ("curve_grid", 2.0f);
    }

    // lookup() hands out pointers into this object.
    EngineParameters (const EngineParameters&) = delete;
    EngineParameters& operator= (const EngineParameters&) = delete;

    // Gives null for an unknown id. The function and the pointers it returns refer to this object,
    // which therefore has to outlive whatever reads through them.
    RawParameterLookup lookup()
    {
        return [this] (const juce::String& id) -> std::atomic<float>* {
            auto it = values.find (id);
            return it != values.end() ? &it->second : nullptr;
        };
    }

    void set (const juce::String& id, float value)
    {
        auto it = values.find (id);
        // The id must be one that the constructor added; a misspelt one stops here in a debug
        // build.
        jassert (it != values.end());
        it->second.store (value);
    }

    void setForBand (const char* base, int band, float value) { set (bandParameterId (base, band), value); }

    void setForAllBands (const char* base, float value)
    {
        for (int band = 0; band < numBands; ++band)
            setForBand (base, band, value);
    }

    // An unknown id throws std::out_of_range, so a test with a wrong name fails instead of reading
    // a made-up value.
    float get (const juce::String& id) const { return values.at (id).load(); }

    // Lays the points onto the band's first slots; the slots after them hold the spare (1, 1, 0).
    void setCurve (int band, std::initializer_list<Point> points)
    {
        // Takes at most numCurvePoints points, since each slot written must have its three ids in
        // the map. An empty list turns every slot into the spare point.
        int slot = 0;
        for (const auto& p : points)
            setSlot (band, slot++, p);
        for (; slot < numCurvePoints; ++slot)
            setSlot (band, slot, { 1.0f, 1.0f, 0.0f });
    }

    std::vector<juce::String> ids() const
    {
        // In the map's sorted order, not the order in which the constructor added them.
        std::vector<juce::String> result;
        for (const auto& entry : values)
            result.push_back (entry.first);
        return result;
    }

private:
    // Builds the atomic in place, as it can be neither copied nor moved. If an id came twice, the
    // first value would stay.
    void add (const juce::String& id, float value) { values.try_emplace (id, value); }

    void setSlot (int band, int slot, Point p)
    {
        set (pointXParameterId (slot) + bandSuffix (band), p.x);
        set (pointYParameterId (slot) + bandSuffix (band), p.y);
        set (pointCParameterId (slot) + bandSuffix (band), p.c);
    }

    // A std::map doesn't move its entries, so pointers to the atomics stay valid as long as this
    // object lives.
    std::map<juce::String, std::atomic<float>> values;
};
} // namespace pemo::test
