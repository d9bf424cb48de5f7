// The GUI harness itself: what later UI tests rely on when they drive components.
#include "GuiHarness.h"
#include "TestWindowSystem.h"
#include "XConnection.h"

#include <gtest/gtest.h>

namespace
{
// Writes down the mouse and key events it receives, with positions in its own coordinates.
struct Recorder : juce::Component
{
    juce::StringArray events;

    Recorder() { setWantsKeyboardFocus (true); }

    void add (const juce::String& what, const juce::MouseEvent& e)
    {
        events.add (what + " " + juce::String (e.position.x) + "," + juce::String (e.position.y)
                    + (e.getNumberOfClicks() > 1 ? " x" + juce::String (e.getNumberOfClicks()) : juce::String()));
    }
    void mouseEnter (const juce::MouseEvent& e) override { add ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { add ("exit", e); }
    void mouseDown (const juce::MouseEvent& e) override { add (e.mods.isShiftDown() ? "shift-down" : "down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { add ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { add ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { add ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        add ("wheel " + juce::String (w.deltaY), e);
    }
    bool keyPressed (const juce::KeyPress& key) override
    {
        events.add ("key " + key.getTextDescription());
        return true;
    }
};

// A window holding a button and, inside a panel scaled by 2, a recorder.
struct Window : juce::Component
{
    juce::TextButton button { "Button" };
    juce::Component panel;
    Recorder recorder;
    int clicks = 0;

    Window()
    {
        addAndMakeVisible (button);
        addAndMakeVisible (panel);
        panel.addAndMakeVisible (recorder);
        button.setBounds (10, 10, 80, 24);
        panel.setBounds (0, 50, 100, 50);
        panel.setTransform (juce::AffineTransform::scale (2.0f));
        recorder.setBounds (0, 0, 100, 50);
        button.onClick = [this] { ++clicks; };
        setSize (300, 200);
    }
};
} // namespace

TEST (GuiHarness, HoverAndClickThroughThePeer)
{
    Window window;
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.moveTo (window.button, { 5, 5 });
    EXPECT_EQ (window.button.getState(), juce::Button::buttonOver);
    EXPECT_TRUE (window.button.isMouseOver());

    input.press (window.button, { 5, 5 });
    EXPECT_EQ (window.button.getState(), juce::Button::buttonDown);
    input.release (window.button, { 5, 5 });
    EXPECT_EQ (window.clicks, 1);

    // A press released outside the button is no click.
    input.press (window.button, { 5, 5 });
    input.dragTo (window, { 200, 150 });
    input.release (window, { 200, 150 });
    EXPECT_EQ (window.clicks, 1);
    EXPECT_EQ (window.button.getState(), juce::Button::buttonNormal);

    input.click (window.button);
    input.click (window.button);
    EXPECT_EQ (window.clicks, 3);
}

TEST (GuiHarness, ClicksDragsAndWheelArriveInLocalCoordinates)
{
    Window window;
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);
    auto& events = window.recorder.events;

    // The recorder sits in a panel at (0, 50) scaled by 2: its (10, 5) is (20, 110) in the window.
    input.click (window.recorder, { 10, 5 });
    EXPECT_EQ (events.joinIntoString ("; "), "enter 10,5; down 10,5; up 10,5");

    // Two click() calls are two single clicks; doubleClick() is one double click.
    events.clear();
    input.click (window.recorder, { 10, 5 });
    EXPECT_EQ (events.joinIntoString ("; "), "down 10,5; up 10,5");
    events.clear();
    input.doubleClick (window.recorder, { 10, 5 });
    EXPECT_EQ (events.joinIntoString ("; "), "down 10,5; up 10,5; down 10,5 x2; up 10,5 x2; double 10,5 x2");

    events.clear();
    input.drag (window.recorder, { 10, 10 }, { 30, 20 }, 2);
    EXPECT_EQ (events.joinIntoString ("; "), "down 10,10; drag 20,15; drag 30,20; up 30,20");

    events.clear();
    input.press (window.recorder, { 40, 20 }, juce::ModifierKeys::shiftModifier);
    input.release (window.recorder, { 40, 20 });
    input.wheel (window.recorder, { 40, 20 }, 0.25f);
    EXPECT_EQ (events.joinIntoString ("; "), "shift-down 40,20; up 40,20; wheel 0.25 40,20");

    input.moveTo (window, { 250, 20 });
    EXPECT_EQ (events[events.size() - 1], "exit 125,-40");
}

TEST (GuiHarness, KeysGoToTheFocusedComponent)
{
    Window window;
    juce::TextEditor editor;
    window.addAndMakeVisible (editor);
    editor.setBounds (120, 10, 150, 24);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    window.recorder.grabKeyboardFocus();
    EXPECT_TRUE (input.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
    EXPECT_EQ (window.recorder.events.joinIntoString ("; "), "key ctrl + Z");

    // A click gives the editor the focus; typing fills it.
    input.click (editor);
    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    input.type ("Warm pad");
    EXPECT_EQ (editor.getText(), "Warm pad");
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (editor.getText(), "Warm pa");
}

// The harness moves the real pointer with every synthetic event, and the system answers each
// move with a pointer event of its own. Such an echo reached the window whenever it next read
// its input: in the middle of a later gesture, or after it, where it dragged a slider back to
// where the press had been. Here everything the system sent the window up to now is handled:
// the window hears only the test's own events.
TEST (GuiHarness, ThePointersOwnMovesNeverReachTheWindow)
{
    struct Everything : juce::Component
    {
        juce::StringArray events;
        void add (const juce::String& what, const juce::MouseEvent& e) { events.add (what + " " + e.position.toString()); }
        void mouseEnter (const juce::MouseEvent& e) override { add ("enter", e); }
        void mouseExit (const juce::MouseEvent& e) override { add ("exit", e); }
        void mouseMove (const juce::MouseEvent& e) override { add ("move", e); }
        void mouseDown (const juce::MouseEvent& e) override { add ("down", e); }
        void mouseDrag (const juce::MouseEvent& e) override { add ("drag", e); }
        void mouseUp (const juce::MouseEvent& e) override { add ("up", e); }
    } window;
    window.setSize (300, 200);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.drag (window, { 10, 10 }, { 110, 60 }, 4);
    const auto synthetic = window.events.joinIntoString ("; ");
    EXPECT_TRUE (synthetic.endsWith ("down 10, 10; drag 35, 22.5; drag 60, 35; drag 85, 47.5; drag 110, 60; up 110, 60")) << synthetic;

    pemo::test::handleWindowSystemEvents (window);
    EXPECT_EQ (window.events.joinIntoString ("; "), synthetic);
}


// A window comes up as a desktop shows one: mapped, painted, the keyboard focus its own. What a
// test then focuses stays focused, whatever the X server still had to tell the window: a late
// focus-in once handed the focus back to a top component that wants it, away from its text box.
TEST (GuiHarness, AShownWindowIsFocusedAndPaintedAndKeepsWhatATestFocuses)
{
    struct Top : juce::Component
    {
        Top()
        {
            setWantsKeyboardFocus (true);
            addAndMakeVisible (box);
            box.setBounds (10, 10, 150, 24);
            setSize (300, 100);
        }
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::darkgrey);
        }
        juce::TextEditor box;
        int paints = 0;
    } top;

    pemo::test::ShownOnDesktop shown (top);
    EXPECT_TRUE (shown.peer().isFocused()) << "the X server gave the window the focus";
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << "nothing inside focused yet";
    EXPECT_GE (top.paints, 1) << "painted";

    top.box.grabKeyboardFocus();
    ASSERT_TRUE (top.box.hasKeyboardFocus (false));
    pemo::test::XConnection server;
    server.nudge (top.getWindowHandle());
    pemo::test::runMessageLoopFor (100);   // time for anything late to arrive
    EXPECT_TRUE (top.box.hasKeyboardFocus (false));

    // A repaint asked for is painted when the test asks, not at the next frame.
    top.paints = 0;
    top.repaint (0, 0, 5, 5);
    EXPECT_EQ (top.paints, 0);
    pemo::test::paintPendingRepaints (top);
    EXPECT_EQ (top.paints, 1);
    pemo::test::paintPendingRepaints (top);
    EXPECT_EQ (top.paints, 1) << "nothing left for later";
}

TEST (GuiHarness, ImagesAndScreenshots)
{
    juce::Component square;
    square.setSize (6, 3);
    const auto image = pemo::test::paintComponent (square, juce::Colours::red, 2.0f);
    EXPECT_EQ (image.getWidth(), 12);
    EXPECT_EQ (image.getHeight(), 6);
    EXPECT_EQ (pemo::test::describeRow (image, 0, { { "red", juce::Colours::red } }), "red 12");
    EXPECT_EQ (pemo::test::describeRow (image, 0, {}), "#FFFF0000 12");

    juce::Image mixed (juce::Image::ARGB, 5, 2, true);
    mixed.setPixelAt (1, 1, juce::Colours::white);
    mixed.setPixelAt (2, 1, juce::Colour (0xFFFEFEFEu));
    EXPECT_EQ (pemo::test::describeRow (mixed, 1, { { "white", juce::Colours::white } }, 1),
               "#00000000 1, white 2, #00000000 2");
    EXPECT_EQ (pemo::test::boundsOfColour (mixed, juce::Colours::white, 1), juce::Rectangle<int> (1, 1, 2, 1));
    EXPECT_EQ (pemo::test::countPixels (mixed, mixed.getBounds(), juce::Colours::white), 1);

    const auto file = pemo::test::saveScreenshot (image, "harness-check");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), pemo::test::screenshotFolder());
    auto loaded = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (loaded.getWidth(), 12);
}
