#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's 27 UI colours: one process-wide set that every editor of every instance paints
// from, read at paint time. Only skiv::theme::setBandColours writes them (after the load-time
// values below), recomputing all of them from the band colour set; the look-and-feel then
// copies some into colour ids (PemoSkivLookAndFeel::refreshColours). Message thread only.
namespace skiv::palette
{
inline juce::Colour background { 0xFF141414u };      // editor, content panel and window fill
inline juce::Colour handleFill { 0xFFF8F5F0u };      // rotary knob face, curve point handles
inline juce::Colour handleText { 0xFF121216u };      // text on handleFill
inline juce::Colour outline { 0xFF000000u };         // outlines of boxes, knobs, cards, buttons
inline juce::Colour accent { 0xFFFF006Eu };          // popup highlight; always the mid band colour
inline juce::Colour accentReadable { 0xFFFF006Eu };  // accent made to reach 3:1 on background
inline juce::Colour text { 0xFFEDEDEDu };            // labels, combo box, popup menu, toggle text
inline juce::Colour textDim { 0xFF888888u };         // secondary text: values, captions, arrows
inline juce::Colour well { 0xFF0A0A0Au };            // inset panels: curve editor, scope, analysers
inline juce::Colour divider { 0xFF222222u };         // grid lines, frames, popup separators
inline juce::Colour surface { 0xFF1E1E1Eu };         // combo box and popup menu background
inline juce::Colour surfaceRaised { 0xFF252525u };   // a step above surface
inline juce::Colour surfaceHigh { 0xFF383838u };     // two steps above surface; header separator
inline juce::Colour track { 0xFF444444u };           // slider track, rotary outline, disabled tick
inline juce::Colour textOnSurface { 0xFFCCCCCCu };   // body text on surface
inline juce::Colour accentDeep { 0xFF7A0034u };      // dark (light themes: pale) tone of the accent
inline juce::Colour error { 0xFFFF6666u };           // error text on surface
inline juce::Colour shadow { 0xFF000000u };          // hard shadows; always equal to outline
inline juce::Colour card { 0xFF32323Au };            // face of cards and buttons
inline juce::Colour cardText { 0xFFF5F5F7u };        // text on card
inline juce::Colour wellText { 0xFFEDEDEDu };        // marks and text on the well
inline juce::Colour playhead { 0xFFEDEDEDu };        // curve playhead line; always equal to wellText
inline juce::Colour inputTrace { 0xFF4A4A4Au };      // the scope's input trace
inline juce::Colour thresholdMarker { 0xFFFFB020u }; // detector threshold line, on the well
inline juce::Colour bandLow { 0xFF1A73FFu };
inline juce::Colour bandMid { 0xFFFF2D78u };
inline juce::Colour bandHigh { 0xFF00CC44u };
} // namespace skiv::palette
