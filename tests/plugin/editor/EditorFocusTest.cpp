// Where the editor's keys go when its window's focus comes and goes around a click, as it does
// in a host: the host (or its window manager) takes the focus as a click begins and the window
// hears of getting it back only after the click was handled. The window's own loss and gain are
// run here in that order around clicks through its peer. And Tab in the save card never reaches
// the editor's band keys.
#include "EditorTestRig.h"
#include "PresetBrowserParts.h"

#include <functional>
#include <stdexcept>

using skiv::test::ShownEditorRig;
using Browser = pemo::ui::presets::PresetBrowser;

namespace
{
// The editor with the browser open and its first results in.
Browser& openBrowser (ShownEditorRig& rig)
{
    auto& bar = rig.editor->getHeaderBar().presetBar;
    rig.input.click (bar, bar.nameArea().getCentre().toFloat());
    auto* browser = rig.editor->getPresetBrowser();
    if (browser == nullptr)
        throw std::runtime_error ("the bar's name opened no browser");
    // The editor's timer polls it.
    EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return browser->getListState().loaded; }));
    return *browser;
}

juce::Component& centreOf (juce::Component& c, juce::Point<float>& at)
{
    at = c.getLocalBounds().getCentre().toFloat();
    return c;
}
} // namespace

TEST (EditorFocus, AClickKeepsTheKeysWhenTheWindowsFocusComesBackAfterIt)
{
    struct Case
    {
        const char* what;
        // Opens what the case needs; gives the component to click and where.
        std::function<juce::Component& (ShownEditorRig&, juce::Point<float>&)> prepare;
        // The component that must have the keys afterwards.
        std::function<juce::Component& (ShownEditorRig&)> expected;
    };
    const auto card = [] (ShownEditorRig& rig) -> Browser::SaveCard& { return rig.editor->getPresetBrowser()->getSaveCard(); };
    const auto openCard = [] (ShownEditorRig& rig) -> Browser::SaveCard&
    {
        auto& browser = openBrowser (rig);
        rig.input.click (browser.getButton (Browser::saveButton));
        return browser.getSaveCard();
    };
    const Case cases[] = {
        { "AUTHOR clicked while the card gave NAME the keys",
          [&] (ShownEditorRig& rig, juce::Point<float>& at) -> juce::Component& { return centreOf (openCard (rig).getAuthorField(), at); },
          [&] (ShownEditorRig& rig) -> juce::Component& { return card (rig).getAuthorField(); } },
        { "the tag field clicked while the card gave NAME the keys",
          [&] (ShownEditorRig& rig, juce::Point<float>& at) -> juce::Component& { return centreOf (openCard (rig).getTagEditor().getInput(), at); },
          [&] (ShownEditorRig& rig) -> juce::Component& { return card (rig).getTagEditor().getInput(); } },
        { "SAVE clicked while the search box had the keys: the card's NAME",
          [&] (ShownEditorRig& rig, juce::Point<float>& at) -> juce::Component& { return centreOf (openBrowser (rig).getButton (Browser::saveButton), at); },
          [&] (ShownEditorRig& rig) -> juce::Component& { return card (rig).getNameField(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const pemo::test::ScopedConfigHome home;
        ShownEditorRig rig;
        juce::Point<float> at;
        auto& target = c.prepare (rig, at);
        auto& peer = rig.shown.peer();

        peer.handleFocusLoss();            // the host takes the focus as the click begins
        rig.input.click (target, at);
        peer.handleFocusGain();            // and the window hears it has it back
        EXPECT_TRUE (c.expected (rig).hasKeyboardFocus (false));
    }
}

TEST (EditorFocus, AfterTheWindowLosesAndRegainsTheFocusAClickBringsTheShortcutsBack)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& editor = *rig.editor;
    auto& peer = rig.shown.peer();
    auto& enabled = skiv::test::parameter (rig.processor, "skiv_enabled_mid");

    peer.handleFocusLoss();
    peer.handleFocusGain();
    peer.handleFocusLoss();
    rig.input.click (editor.getHeaderBar(), { 60.0f, 20.0f });
    peer.handleFocusGain();
    ASSERT_TRUE (editor.hasKeyboardFocus (true));
    EXPECT_TRUE (rig.input.key (juce::KeyPress ('0')));
    EXPECT_EQ (enabled.getValue(), 0.0f) << "the band key";
    EXPECT_TRUE (rig.input.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (enabled.getValue(), 1.0f) << "Ctrl+Z";
}

TEST (EditorFocus, TabInTheSaveCardNeverReachesTheBandKeys)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& enabled = skiv::test::parameter (rig.processor, "skiv_enabled_mid");
    auto& browser = openBrowser (rig);
    rig.input.click (browser.getButton (Browser::saveButton));
    auto& card = browser.getSaveCard();
    ASSERT_TRUE (card.getNameField().hasKeyboardFocus (false));

    // Round the four fields twice each way, a 0 typed in each.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_TRUE (rig.input.key (juce::KeyPress (juce::KeyPress::tabKey, i < 8 ? juce::ModifierKeys() : juce::ModifierKeys::shiftModifier, 0)));
        rig.input.type ("0");
        ASSERT_TRUE (card.isParentOf (juce::Component::getCurrentlyFocusedComponent())) << "Tab " << i << " left the card";
    }
    EXPECT_EQ (enabled.getValue(), 1.0f) << "a 0 reached the editor";
    EXPECT_EQ (card.getNameField().getText(), "0000");
    EXPECT_EQ (card.getAuthorField().getText(), "0000");
    EXPECT_EQ (card.getDescriptionField().getText(), "0000");
    EXPECT_EQ (card.getTagEditor().getInput().getText(), "0000");
}
