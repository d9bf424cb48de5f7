#pragma once

// One band's running state. The processor writes the host fields before every block; the
// engine steps the rest.
struct BandState
{
    double sampleRate = 44100.0;

    bool hostPlaying = false;
    double hostPosition = 0.0; // quarter notes
    double hostTempo = 120.0;  // beats per minute
};
