#pragma once

// Pieces the band editing tests share: a window that treats clicks as the editor does, a rig
// that shows one component of a real processor in it, and short ways to read and write the
// processor's parameters by id.
#include "BandColours.h"
#include "GuiHarness.h"
#include "PemoSkivLookAndFeel.h"
#include "PemoSkivProcessor.h"
#include "SkivPalette.h"

#include <gtest/gtest.h>

namespace skiv::test
{
// Hosts one component with the plug-in's look-and-feel on the default theme and, like the
// editor window, begins a new undo transaction on every mouse-down anywhere inside and flushes
// the parameter tree on every mouse-up (after the component's own handlers, as the editor's
// nested mouse listener runs).
class EditorLikeWindow : public juce::Component
{
public:
    EditorLikeWindow (PemoSkivProcessor& p, juce::Component& content, int width, int height) : processor (p)
    {
        skiv::theme::setBandColours ({});
        look.refreshColours();
        setLookAndFeel (&look);
        addAndMakeVisible (content);
        content.setBounds (0, 0, width, height);
        setSize (width, height);
        addMouseListener (this, true);
    }

    ~EditorLikeWindow() override
    {
        removeMouseListener (this);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (skiv::palette::background); }
    void mouseDown (const juce::MouseEvent&) override { processor.getUndoManager().beginNewTransaction(); }
    void mouseUp (const juce::MouseEvent&) override { processor.getParameterTree().copyState(); }

    PemoSkivLookAndFeel look;

private:
    PemoSkivProcessor& processor;
};

inline juce::StringArray ids (std::initializer_list<juce::String> list)
{
    return juce::StringArray (list.begin(), (int) list.size());
}

// After a drag or click: every gesture paired, no write outside one, and exactly these
// parameters touched (in parameter order).
inline void expectCleanGestures (const pemo::test::GestureRecorder& gestures, const juce::StringArray& touched)
{
    const auto problems = gestures.problems();
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
    EXPECT_EQ (gestures.touched(), touched);
}

// A processor, a recorder of its gestures and one component made on it, shown in an
// EditorLikeWindow on the desktop with input through the window's peer.
template <typename Content>
struct ShownComponent
{
    ShownComponent (int width, int height)
        : window (processor, content, width, height), shown (window), input (window)
    {
    }

    void expectCleanGestures (const juce::StringArray& touched) const { skiv::test::expectCleanGestures (gestures, touched); }

    PemoSkivProcessor processor;
    pemo::test::GestureRecorder gestures { processor };
    Content content { processor };
    EditorLikeWindow window;
    pemo::test::ShownOnDesktop shown;
    pemo::test::PeerInput input;
};

inline juce::RangedAudioParameter& parameter (PemoSkivProcessor& processor, const juce::String& id)
{
    auto* found = processor.getParameterTree().getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *found;
}

// The real (denormalised) value.
inline float valueOf (PemoSkivProcessor& processor, const juce::String& id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

// Writes a real value as a host would, inside a gesture.
inline void setValue (PemoSkivProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (value));
    p.endChangeGesture();
}
} // namespace skiv::test
