// GoogleTest entry for tests that use JUCE's message loop, components or plug-in hosting.
#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    pemo::test::useTemporaryHome();
    testing::InitGoogleTest (&argc, argv);

    // Pretend to be an application: otherwise the first X error (Xvfb has no window manager)
    // ends the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
