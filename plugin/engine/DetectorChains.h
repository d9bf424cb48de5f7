#pragma once

#include "FluxOnsetDetector.h"
#include "StateVariableSection.h"

#include <cstddef>
#include <cstdint>

// What a transient detector does to every sample before its spectra: the band-pass of each
// channel (a high-pass at the low edge, then a low-pass at the high edge; none over the whole
// range), the mono sum of the channels, and the onset detector's pre-filter, into the onset
// detector's ring. Set up anew for every block (by TransientDetector), so it has no defaults.
struct DetectorChain
{
    const float* left;
    const float* right; // null for a mono input
    bool bandPassed;
    StateVariableSection::Coefficients highPass, lowPass;
    StateVariableSection* highPassState; // one per channel, two
    StateVariableSection* lowPassState;  // one per channel, two
    FluxOnsetDetector* core;             // its block begun
    // Counts the changes of the chain's coefficients and states: its detector counts those it
    // makes, and every run counts itself. Null where nothing counts them.
    std::uint32_t* revision;
};

// Where a run of lanes leaves its detectors' coefficients and states, in the lanes' layout, for
// the next block. Gathering them into the lanes and back costs a block of 32 samples about as
// much as a tenth of its filtering; the detectors' own copies stay current, and a run takes
// these instead only while the same chains come back to the same lanes, each still at the
// revision that the run left it at.
class DetectorLanes
{
public:
    DetectorLanes() noexcept;

private:
    friend struct DetectorLanesAccess;
    static constexpr int numLanes = 4;

    alignas (32) std::byte storage[640];
    const std::uint32_t* owners[numLanes] {};
    std::uint32_t revisions[numLanes] {};
    bool stereo[numLanes] {};
    int count = 0;
};

// Runs the chains of several detectors over a block of numSamples, analysing each detector's
// hops as they complete. Each sample takes a long line of operations that wait for each other;
// four detectors take it side by side, one in each lane of a vector, in the time one takes alone.
// Each detector's filters do in their lane exactly what they do alone, so its results are the
// same to the bit whichever detectors share the run. The band-pass states are flushed of tiny
// values at the end of the block; a chain over the whole range leaves them as they were. With
// lanes, a run of at most four chains takes and leaves their values there as well.
void runDetectorChains (DetectorChain* chains, int count, int numSamples, DetectorLanes* lanes = nullptr) noexcept;
