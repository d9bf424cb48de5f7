#include "TestWindowSystem.h"

// X11 windows need nothing beyond what JUCE does: a see-through window is an ordinary one, and
// the server reports a moved pointer before the test sends its next event.
namespace pemo::test
{
TestWindowSystem::TestWindowSystem (juce::Component& w) : window (w), wasOpaque (w.isOpaque()) {}

TestWindowSystem::~TestWindowSystem() = default;
} // namespace pemo::test
