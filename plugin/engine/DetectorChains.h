#pragma once

#include "FluxOnsetDetector.h"
#include "StateVariableSection.h"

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
};

// Runs the chains of several detectors over a block of numSamples, analysing each detector's
// hops as they complete. Each sample takes a long line of operations that wait for each other;
// four detectors take it side by side, one in each lane of a vector, in the time one takes alone.
// Each detector's filters do in their lane exactly what they do alone, so its results are the
// same to the bit whichever detectors share the run. The band-pass states are flushed of tiny
// values at the end of the block; a chain over the whole range leaves them as they were.
void runDetectorChains (DetectorChain* chains, int count, int numSamples) noexcept;
