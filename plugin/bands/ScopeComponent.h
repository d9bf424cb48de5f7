#pragma once

#include "ScopeHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The scrolling history of the three bands under the band row: one lane per active band, each
// a band the user can pick by clicking. It has no timer: the editor's tick hands it the bands'
// flags. For now it draws its frame and lays out the lanes; the traces of the engine's scope
// history are not drawn yet. Message thread.
class ScopeComponent : public juce::Component
{
public:
    // The history is not owned: the engine outlives the scope.
    explicit ScopeComponent (const ScopeHistory& history);
    ~ScopeComponent() override;

    // A press on a band's lane; empty turns band picking off.
    std::function<void (int band)> onBandClicked;

    void setSelectedBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    // Per band, low, mid, high: active (it takes part in the split), transient (active and
    // triggered by transients), enabled (its shaping is on). Repaints when they changed.
    void setBandStates (const bool active[3], const bool transient[3], const bool enabled[3]);
    bool isBandActive (int band) const noexcept { return bandActive[index (band)]; }
    bool isBandTransient (int band) const noexcept { return bandTransient[index (band)]; }
    bool isBandEnabled (int band) const noexcept { return bandEnabled[index (band)]; }

    // The face less its 4 px shadow, and inside it the plot, 4 px in from every side.
    juce::Rectangle<int> plotArea() const;
    // The band's lane as last painted; empty for a band not drawn.
    juce::Rectangle<int> laneBounds (int band) const noexcept { return lanes[index (band)]; }
    // The first band whose lane holds the point, or -1.
    int laneAt (juce::Point<int> position) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

private:
    static size_t index (int band) noexcept { return band == 0 || band == 2 ? (size_t) band : 1; }
    void layoutLanes();

    const ScopeHistory* tap;
    std::array<bool, 3> bandActive { false, true, false };
    std::array<bool, 3> bandTransient { false, false, false };
    std::array<bool, 3> bandEnabled { true, true, true };
    std::array<juce::Rectangle<int>, 3> lanes;
    int selectedBand = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeComponent)
};
