// Where the browser's keys go: the field the user clicks keeps them while results arrive and a
// delete finishes; only the user's own steps (a row picked, the card closed, a save) bring them
// back to the search box; Tab and Shift+Tab go round the save card's four fields in the order
// of their labels, in both layouts, and stay in the panel.
#include "BrowserFixture.h"

#include <typeinfo>

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;
using pemo::test::HeldFileSystem;
using B = PresetBrowser;

namespace
{
using Shown = pemo::test::ShownBrowser;

const juce::KeyPress tab (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

struct CardField
{
    const char* name;
    juce::TextEditor& (*in) (B::SaveCard&);
};

// The card's fields in the order of their labels.
const CardField cardFields[] = {
    { "NAME", [] (B::SaveCard& card) -> juce::TextEditor& { return card.getNameField(); } },
    { "AUTHOR", [] (B::SaveCard& card) -> juce::TextEditor& { return card.getAuthorField(); } },
    { "TAGS", [] (B::SaveCard& card) -> juce::TextEditor& { return card.getTagEditor().getInput(); } },
    { "DESCRIPTION", [] (B::SaveCard& card) -> juce::TextEditor& { return card.getDescriptionField(); } },
};

// The card field that has the keys, or "<none>" with what has them instead.
std::string focusedCardField (B::SaveCard& card)
{
    for (const auto& field : cardFields)
        if (field.in (card).hasKeyboardFocus (false))
            return field.name;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return std::string ("<none: ") + (focused == nullptr ? "nothing" : typeid (*focused).name()) + ">";
}
} // namespace

TEST (PresetBrowserFocus, ResultsArrivingLeaveTheKeysInTheFieldClicked)
{
    for (const auto& field : cardFields)
    {
        SCOPED_TRACE (field.name);
        BrowserWorld world;
        world.library.addPreset ("Old Pad");
        Shown s (world);
        auto& card = s.browser.getSaveCard();
        s.click (B::saveButton);
        auto& editor = field.in (card);
        s.input.click (editor);
        ASSERT_EQ (focusedCardField (card), field.name);

        // Another instance saves a preset that sorts first: the list takes it in, and its
        // selection, which follows "Old Pad", moves down a row.
        world.library.addPreset ("Aa Elsewhere");
        ASSERT_TRUE (world.settle());
        ASSERT_EQ (world.listedNames(), (std::vector<std::string> { "Aa Elsewhere", "Old Pad" }));
        EXPECT_EQ (s.browser.getListState().selected, 1);

        EXPECT_EQ (focusedCardField (card), field.name);
        s.input.type ("xy");
        EXPECT_TRUE (editor.getText().endsWith ("xy")) << editor.getText();
        EXPECT_EQ (s.browser.getSearchBox().getText(), "");
    }
}

TEST (PresetBrowserFocus, ADeleteThatFinishesWhileTheCardIsOpenLeavesTheKeysThere)
{
    HeldFileSystem files;
    BrowserWorld world (1000, 700, &files);
    world.library.addPreset ("Gone Soon");
    world.library.addPreset ("Stays");
    Shown s (world);
    auto& card = s.browser.getSaveCard();

    // The second press deletes; the file's removal is held up while the user opens the card and
    // types into AUTHOR.
    s.clickRow ("Gone Soon");
    files.hold ("Gone Soon");
    s.click (B::deleteButton);
    s.click (B::deleteButton);
    ASSERT_TRUE (files.waitUntilHeld());
    s.click (B::saveButton);
    s.input.click (card.getAuthorField());
    files.release();
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), "Deleted Gone Soon");
    EXPECT_EQ (focusedCardField (card), "AUTHOR");
    s.input.type ("Ann");
    EXPECT_TRUE (card.getAuthorField().getText().endsWith ("Ann"));
}

TEST (PresetBrowserFocus, TheUsersOwnStepsBringTheKeysBackToTheSearchBox)
{
    BrowserWorld world;
    world.library.addPreset ("One");
    world.library.addPreset ("Two");
    Shown s (world);
    auto& card = s.browser.getSaveCard();
    auto& search = s.browser.getSearchBox();

    // A row picked with the mouse: typing and the cursor keys go on in the search box.
    s.clickRow ("Two");
    EXPECT_TRUE (search.hasKeyboardFocus (false));

    // The card keeps them while shown, whoever asks; closing it gives them back.
    s.click (B::saveButton);
    s.input.click (card.getAuthorField());
    s.browser.focusSearch();
    EXPECT_EQ (focusedCardField (card), "AUTHOR");
    s.input.key (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (card.isVisible());
    EXPECT_TRUE (search.hasKeyboardFocus (false));

    // So does a save.
    s.click (B::saveButton);
    s.input.type ("Three");
    s.input.key (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_TRUE (world.settle());
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Saved Three");
    EXPECT_TRUE (search.hasKeyboardFocus (false));
}

TEST (PresetBrowserFocus, TabGoesRoundTheCardsFieldsInTheOrderOfTheirLabels)
{
    for (const int layout : { B::stackedLayout, B::sideBySideLayout })
    {
        SCOPED_TRACE (layout == B::stackedLayout ? "stacked" : "side by side");
        BrowserWorld world;
        world.host.author = "Ann";
        const auto tagged = world.library.addPreset ("Tagged", { "Pad", "Warm" });
        Shown s (world);
        s.browser.setLayoutMode (layout);
        auto& card = s.browser.getSaveCard();
        // A preset with tags is current: the card opens with their chips, which Tab passes by.
        s.browser.openSaveCardFor (world.library->findByPath (tagged));
        ASSERT_EQ (card.getTagEditor().getNumChips(), 2);
        ASSERT_EQ (focusedCardField (card), "NAME");

        std::vector<std::string> forwards, backwards;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (s.input.key (tab));
            forwards.push_back (focusedCardField (card));
        }
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (s.input.key (shiftTab));
            backwards.push_back (focusedCardField (card));
        }
        EXPECT_EQ (forwards, (std::vector<std::string> { "AUTHOR", "TAGS", "DESCRIPTION", "NAME" }));
        EXPECT_EQ (backwards, (std::vector<std::string> { "DESCRIPTION", "TAGS", "AUTHOR", "NAME" }));

        // Return moves on as Tab does, and from the last field round to the first.
        s.input.click (card.getDescriptionField());
        s.input.key (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (focusedCardField (card), "NAME");
        EXPECT_TRUE (card.isVisible());
    }
}

TEST (PresetBrowserFocus, TabFromTheSearchBoxStaysInThePanel)
{
    // The browser over a window with a control of its own, as over the editor.
    BrowserWorld world;
    world.library.addPreset ("Tagged", { "Pad" });
    auto& browser = world.makeBrowser();
    juce::Component window;
    juce::TextButton behind ("BEHIND");
    window.setSize (world.width, world.height);
    window.addAndMakeVisible (behind);
    behind.setBounds (0, 0, 60, 20);
    window.addAndMakeVisible (browser);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);
    browser.focusSearch();
    ASSERT_TRUE (world.settle());
    ASSERT_TRUE (browser.getSearchBox().hasKeyboardFocus (false));

    for (int i = 0; i < 12; ++i)
    {
        input.key (i < 6 ? tab : shiftTab);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_TRUE (browser.isParentOf (focused)) << "Tab " << i << " left the panel";
    }
}
