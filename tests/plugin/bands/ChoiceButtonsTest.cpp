// Choice buttons bound to the real parameter tree: clicks, automation, relighting, layout and
// the outline.
#include "BandsTestRig.h"
#include "ChoiceButtons.h"

#include <thread>

namespace p = skiv::palette;
using skiv::test::valueOf;

namespace
{
// Binds the buttons to one parameter of a real processor inside a shown window, so a test can
// click through the peer or write the parameter and compare what lit up, what was written and
// which callbacks ran. The id given must exist in the processor's tree for buttons to appear.
struct ChoiceRig
{
    // Declaration order matters: the recorder and window refer to the processor, the window to the
    // buttons, and the peer helpers to the window. Destruction runs in reverse, so each user goes
    // before what it uses.
    PemoSkivProcessor processor;
    pemo::test::GestureRecorder gestures { processor };
    ChoiceButtons buttons;
    skiv::test::EditorLikeWindow window { processor, buttons, 332, 22 };
    pemo::test::ShownOnDesktop shown { window };
    pemo::test::PeerInput input { window };
    // A click raises both counters, while a write from the host raises only changes.
    int changes = 0, userChanges = 0;

    ChoiceRig (const juce::String& id)
    {
        buttons.onChange = [this] { ++changes; };
        buttons.onUserChange = [this] { ++userChanges; };
        buttons.attachTo (processor.getParameterTree(), id);
        // Binding may itself run onChange, so that count starts afresh. userChanges is left alone:
        // a binding that counted as a user's choice would fail the tests expecting 0.
        changes = 0;
    }

    // Reads every button's own toggle state instead of the selected index, so two lit buttons, or
    // none, would show.
    std::vector<bool> lit() const
    {
        std::vector<bool> result;
        for (int k = 0; k < buttons.getNumButtons(); ++k)
            result.push_back (buttons.getButton (k)->getToggleState());
        return result;
    }
};

// A host of parameters the plug-in does not have: seven and three choices.
class ChoiceHost : public juce::AudioProcessor
{
public:
    // The defaults are index 3 for "seven" and 0 for "three". The null argument means this tree
    // has no undo manager.
    ChoiceHost()
        : state (*this, nullptr, "ChoiceHost",
                 { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "seven", 1 }, "Seven",
                                                                 juce::StringArray { "a", "b", "c", "d", "e", "f", "g" }, 3),
                   std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "three", 1 }, "Three",
                                                                 juce::StringArray { "x", "y", "z" }, 0) })
    {
    }

    // From here down to the state calls are the overrides a concrete AudioProcessor must supply;
    // the layout test uses none of them.
    const juce::String getName() const override { return "ChoiceHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Public because the test attaches rows straight to it. It is built with a reference to this
    // processor, so the host must outlive any buttons bound to it.
    juce::AudioProcessorValueTreeState state;
};

std::vector<int> widths (const ChoiceButtons& buttons)
{
    std::vector<int> result;
    for (int k = 0; k < buttons.getNumButtons(); ++k)
        result.push_back (buttons.getButton (k)->getWidth());
    return result;
}
} // namespace

TEST (ChoiceButtons, BuildsOneButtonPerChoice)
{
    ChoiceRig rig ("sc_source_mid");
    ASSERT_EQ (rig.buttons.getNumButtons(), 3);
    EXPECT_EQ (rig.buttons.getButton (0)->getButtonText(), "Audio Input");
    EXPECT_EQ (rig.buttons.getButton (1)->getButtonText(), "External Sidechain");
    EXPECT_EQ (rig.buttons.getButton (2)->getButtonText(), "MIDI");
    EXPECT_EQ (rig.buttons.getSelectedIndex(), 0);
    EXPECT_EQ (rig.lit(), (std::vector<bool> { true, false, false }));
    EXPECT_TRUE (rig.gestures.touched().isEmpty()) << "binding writes nothing";
}

TEST (ChoiceButtons, ClicksWriteOneCompleteGesture)
{
    ChoiceRig rig ("skiv_rate_mode_mid");
    // The default is index 1, so the first click below lands on a button that is already lit.
    ASSERT_EQ (rig.buttons.getSelectedIndex(), 1); // "Sync"

    // The lit button writes nothing and runs no callback.
    rig.input.click (*rig.buttons.getButton (1));
    EXPECT_TRUE (rig.gestures.touched().isEmpty());
    EXPECT_EQ (rig.changes, 0);
    EXPECT_EQ (rig.userChanges, 0);

    rig.input.click (*rig.buttons.getButton (3));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_rate_mode_mid"), 3.0f);
    EXPECT_EQ (rig.lit(), (std::vector<bool> { false, false, false, true }));
    EXPECT_EQ (rig.changes, 1);
    EXPECT_EQ (rig.userChanges, 1);
    const auto& counts = rig.gestures.of ("skiv_rate_mode_mid");
    // Exactly one begin, one write and one end: a host recording automation needs the write
    // enclosed by a matched pair.
    EXPECT_EQ (counts.begins, 1);
    EXPECT_EQ (counts.ends, 1);
    EXPECT_EQ (counts.writes, 1);
    EXPECT_TRUE (rig.gestures.problems().empty());
    EXPECT_EQ (rig.gestures.touched(), juce::StringArray ("skiv_rate_mode_mid"));

    // One undo step.
    rig.processor.getParameterTree().copyState();
    // The tree passes parameter values to its undoable state lazily; the copyState call above
    // flushes them, so the click's change from 1 to 3 is there to undo.
    rig.processor.getUndoManager().undo();
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_rate_mode_mid"), 1.0f);
    EXPECT_EQ (rig.buttons.getSelectedIndex(), 1) << "undo relights";

    // A caller choosing quietly runs neither callback.
    rig.changes = rig.userChanges = 0;
    // The notification type silences the callbacks only; the parameter is still written.
    rig.buttons.setSelectedIndex (0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_rate_mode_mid"), 0.0f);
    EXPECT_EQ (rig.changes + rig.userChanges, 0);
    // The row stands at 0 after the quiet choice, so clamping 9 to 3 is a real change and each
    // counter goes from 0 to 1. A notifying call from code counts as a user change too.
    rig.buttons.setSelectedIndex (9, juce::sendNotification);
    EXPECT_EQ (rig.buttons.getSelectedIndex(), 3) << "clamped to the last button";
    EXPECT_EQ (rig.changes, 1);
    EXPECT_EQ (rig.userChanges, 1);
}

TEST (ChoiceButtons, AutomationFromAnotherThreadRelightsAfterAPump)
{
    ChoiceRig rig ("sc_source_mid");
    auto& source = skiv::test::parameter (rig.processor, "sc_source_mid");
    std::thread host ([&] { source.setValueNotifyingHost (1.0f); });
    // Joining first means the parameter has already changed when the index is checked; only the
    // relighting is still pending.
    host.join();
    EXPECT_EQ (rig.buttons.getSelectedIndex(), 0) << "delivered on the message thread, not before";

    // The normalised 1.0 is the last of three choices, so running the queued messages lights index
    // 2.
    pemo::test::runPendingMessages();
    EXPECT_EQ (rig.buttons.getSelectedIndex(), 2);
    EXPECT_EQ (rig.lit(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ (rig.changes, 1);
    EXPECT_EQ (rig.userChanges, 0);
}

TEST (ChoiceButtons, ValuesLightTheNearestButton)
{
    struct Row { float value; int buttons; int index; };
    // Halves round up (1.5 gives 2) and results are clamped: 2.6 rounds to 3, which is the last
    // index of four buttons but becomes 2 with three. NaN gives 0, and no buttons give -1.
    const Row rows[] = { { 2.6f, 3, 2 }, { 1.4f, 3, 1 }, { 1.5f, 3, 2 }, { -0.4f, 3, 0 }, { -5.0f, 3, 0 }, { 7.0f, 3, 2 },
                         { std::numeric_limits<float>::quiet_NaN(), 3, 0 }, { 2.6f, 4, 3 }, { 0.0f, 0, -1 } };
    for (const auto& row : rows)
        EXPECT_EQ (ChoiceButtons::indexForValue (row.value, row.buttons), row.index) << row.value << " of " << row.buttons;

    // Through the tree: a host writing normalised values between the steps of three choices.
    ChoiceRig rig ("sc_source_mid");
    auto& source = skiv::test::parameter (rig.processor, "sc_source_mid");
    // Three choices span 0 to 2, so 0.8 becomes 1.6 and lights 2, 0.3 becomes 0.6 and lights 1,
    // and 0.2 becomes 0.4 and lights 0.
    const std::pair<float, int> writes[] = { { 0.8f, 2 }, { 0.3f, 1 }, { 0.2f, 0 }, { 1.0f, 2 } };
    for (const auto& [normalised, index] : writes)
    {
        // Written from the test's own thread, so the buttons follow at once and no pump is needed,
        // unlike a write from another thread.
        source.setValueNotifyingHost (normalised);
        EXPECT_EQ (rig.buttons.getSelectedIndex(), index) << normalised;
    }
}

TEST (ChoiceButtons, LayoutSlicesLeaveNoPixel)
{
    ChoiceHost host;
    ChoiceButtons row;
    row.attachTo (host.state, "three");
    row.setSize (100, 22);
    // 100 / 3 leaves one pixel over, which the last button takes: 33 + 33 + 34 = 100.
    EXPECT_EQ (widths (row), (std::vector<int> { 33, 33, 34 }));
    row.attachTo (host.state, "seven");
    row.setSize (50, 22);
    // Six buttons of 7 make 42, leaving 8 of the 50 for the last.
    EXPECT_EQ (widths (row), (std::vector<int> { 7, 7, 7, 7, 7, 7, 8 }));
    EXPECT_EQ (row.getSelectedIndex(), 3);

    // With one column the buttons stack, so the height is sliced instead and each keeps the full
    // width of 40.
    ChoiceButtons column (1);
    column.attachTo (host.state, "three");
    column.setSize (40, 100);
    // The third slice starts at 66 and its 34 pixels end exactly at 100.
    EXPECT_EQ (column.getButton (2)->getBounds(), juce::Rectangle<int> (0, 66, 40, 34));
}

TEST (ChoiceButtons, RebindingRebuildsTheRow)
{
    ChoiceRig rig ("sc_source_mid");
    rig.buttons.attachTo (rig.processor.getParameterTree(), "skiv_rate_mode_mid");
    ASSERT_EQ (rig.buttons.getNumButtons(), 4);
    EXPECT_EQ (rig.buttons.getButton (0)->getButtonText(), "Hz");
    EXPECT_EQ (rig.buttons.getButton (3)->getButtonText(), "Audio");
    EXPECT_EQ (rig.lit(), (std::vector<bool> { false, true, false, false }));
    // 332 / 4 = 83. No resize follows the second attachTo, so rebinding has to lay out the new
    // buttons itself.
    EXPECT_EQ (rig.buttons.getButton (3)->getWidth(), 83);

    // An id the tree lacks: empty, unbound, and clicks are ignored.
    rig.buttons.attachTo (rig.processor.getParameterTree(), "no_such_parameter");
    EXPECT_EQ (rig.buttons.getNumButtons(), 0);
    EXPECT_EQ (rig.buttons.getParameter(), nullptr);
    // With no buttons there is nothing to clamp to: the call must leave the index at -1 and write
    // no parameter.
    rig.buttons.setSelectedIndex (1, juce::sendNotification);
    EXPECT_EQ (rig.buttons.getSelectedIndex(), -1);
    EXPECT_TRUE (rig.gestures.touched().isEmpty());
}

TEST (ChoiceButtons, OutlineColoursAndConnectedEdges)
{
    ChoiceRig rig ("sc_source_mid");
    rig.buttons.setAccentColour (p::bandLow);
    const auto names = pemo::test::ColourNames { { "ink", p::outline }, { "field", p::well }, { "lit", p::bandLow } };

    auto image = pemo::test::paintComponent (rig.buttons);
    // Top edge, then a lit, an unlit and an unlit button with their dividers, 2 px each.
    EXPECT_EQ (pemo::test::describeRow (image, 0, names), "ink 332");
    // The row is 22 high, so its bottom edge covers rows 20 and 21.
    EXPECT_EQ (pemo::test::describeRow (image, 20, names), "ink 332");
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 1, 11), p::outline));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 4, 4), p::bandLow));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 140, 4), p::well));
    // The divider straddles the boundary, one pixel on each side: 109 belongs to the first button
    // and 110 to the second.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 109, 4), p::outline)) << "the divider before button 2 at 110";
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 110, 4), p::outline));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 331, 11), p::outline));

    // Text readable on both faces.
    const auto onText = PemoSkivLookAndFeel::ensureContrast (p::text, p::bandLow, 4.5f);
    // The area is the first button's face inside the outline and divider. The tolerance of 24 lets
    // softened glyph edges count as text.
    EXPECT_GT (pemo::test::countPixels (image, { 2, 2, 106, 18 }, onText, 24), 10);

    // No left and no right edge; the dividers stay.
    rig.buttons.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    // The earlier image is a snapshot, so the change of edges shows only in a new paint.
    image = pemo::test::paintComponent (rig.buttons);
    // The same pixel was outline before; with the left edge gone the lit face reaches the border,
    // as the unlit face does on the right.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 1, 11), p::bandLow));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 331, 11), p::well));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 110, 11), p::outline));
    EXPECT_EQ (pemo::test::describeRow (image, 0, names), "ink 332");
}
