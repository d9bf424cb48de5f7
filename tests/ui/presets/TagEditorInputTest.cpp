// The tag editor driven as a user drives it: keys and clicks through the window's peer.
#include "TagEditorFixture.h"

#include <gtest/gtest.h>

using juce::KeyPress;
using pemo::test::joined;
using pemo::test::TagEditorCard;

namespace
{
// Shift+Return has the same key code as Return and differs in its modifier, so the editor has to
// look at the modifiers to tell them apart.
const KeyPress returnKey (KeyPress::returnKey), shiftReturn (KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0),
    tab (KeyPress::tabKey), down (KeyPress::downKey), up (KeyPress::upKey), escape (KeyPress::escapeKey),
    backspace (KeyPress::backspaceKey);

// A tag editor card on the desktop with the focus in its field, ready for keys. The member order
// matters: the window and the input both refer to the card, so it is built first and destroyed
// last.
struct Shown
{
    TagEditorCard card;
    pemo::test::ShownOnDesktop desktop { card };
    pemo::test::PeerInput input { card };

    Shown (const std::vector<std::string>& tags, const std::vector<std::string>& vocabulary)
    {
        card.tags.setTags (tags);
        card.tags.setSuggestions (vocabulary);
        // Works here because the window member already exists when the constructor's body runs; a
        // component off screen cannot take the keyboard focus.
        card.tags.focusInput();
        // Delivers what the set-up has queued, so that it cannot mix with the effects of a test's
        // first key.
        pemo::test::runPendingMessages();
    }
};
} // namespace

TEST (TagEditorInput, KeyTable)
{
    // One case: the text is typed, the keys in "before" are pressed, then the key under test. The
    // remaining members are the state expected afterwards.
    struct Row
    {
        const char* what;
        std::vector<std::string> tags, vocabulary;
        const char* typed;
        std::vector<KeyPress> before;
        KeyPress key;
        const char* tagsAfter;
        const char* fieldAfter;
        bool popupAfter;
        int submits, escapes;
    };
    // What a key does depends on the popup and its highlight. "pad" equals "Pad" apart from case,
    // so that row is highlighted at once and Return takes the vocabulary's spelling; "pa" equals
    // no suggestion, so Return takes the text itself. Shift+Return and the comma take the text
    // even with a longer suggestion on offer. Tab falls back to the first row, and two Downs move
    // it on to "spa".
    const Row rows[] = {
        { "Return with a highlighted suggestion takes it", {}, { "Pad", "pads" }, "pad", {}, returnKey, "Pad", "", false, 0, 0 },
        { "Return with nothing highlighted takes the text", {}, { "pads" }, "pa", {}, returnKey, "pa", "", false, 0, 0 },
        { "Return without a popup takes the text", {}, {}, "lead", {}, returnKey, "lead", "", false, 0, 0 },
        { "Shift+Return takes the text, then submits", { "bass" }, { "pads" }, "pad", {}, shiftReturn, "bass, pad", "", false, 1, 0 },
        { "Tab takes the first suggestion when none is highlighted", {}, { "pads", "spa" }, "pa", {}, tab, "pads", "", false, 0, 0 },
        { "Tab takes the highlighted one", {}, { "pads", "spa" }, "pa", { down, down }, tab, "spa", "", false, 0, 0 },
        { "Tab without a popup is the field's", {}, {}, "zz", {}, tab, "", "zz", false, 0, 0 },
        { "Escape closes the popup first", {}, { "pads" }, "pa", {}, escape, "", "pa", false, 0, 0 },
        { "Escape without a popup asks the owner", {}, {}, "pa", {}, escape, "", "pa", false, 0, 1 },
        { "Backspace in an empty field removes the last tag", { "bass", "pad" }, {}, "", {}, backspace, "bass", "", false, 0, 0 },
        { "Backspace in a field with text deletes a character", { "bass" }, {}, "ab", {}, backspace, "bass", "a", false, 0, 0 },
        { "a comma takes the text and is not typed", {}, { "bassline" }, "bass", {}, KeyPress (',', {}, ','), "bass", "", false, 0, 0 },
        { "the cursor keys without a popup are the field's", {}, {}, "ab", {}, up, "", "ab", false, 0, 0 },
        { "other keys are typed", {}, { "pads" }, "pa", {}, KeyPress ('d', {}, 'd'), "", "pad", true, 0, 0 },
    };
    for (const auto& row : rows)
    {
        // A new card per row, so tags, text and the submit and escape counts start afresh.
        Shown shown (row.tags, row.vocabulary);
        auto& tags = shown.card.tags;
        shown.input.type (row.typed);
        for (const auto& key : row.before)
            shown.input.key (key);
        shown.input.key (row.key);

        // Read from the chips, since getTags would move the field's text into the tags: after
        // "Escape closes the popup first" that would add "pa" and leave the field empty for the
        // next check.
        EXPECT_EQ (pemo::test::chipTags (tags), row.tagsAfter) << row.what;
        EXPECT_EQ (tags.getInput().getText(), row.fieldAfter) << row.what;
        EXPECT_EQ (tags.isPopupShowing(), row.popupAfter) << row.what;
        EXPECT_EQ (shown.card.submits, row.submits) << row.what;
        EXPECT_EQ (shown.card.escapes, row.escapes) << row.what;
    }
}

TEST (TagEditorInput, CursorKeysWalkThePopupAndWrap)
{
    Shown shown ({}, { "pad", "padded", "pads" });
    auto& tags = shown.card.tags;
    shown.input.type ("pa");
    // An assertion that stops the test, because the row numbers below rest on exactly these three
    // rows in this order.
    ASSERT_EQ (shown.card.shown(), "pad, padded, pads");
    EXPECT_EQ (tags.getHighlightedSuggestion(), -1);

    // The three rows form a ring that does not pass through "nothing highlighted": Down from row 2
    // gives 0, and Up from row 0 gives 2. The last step leaves row 2 highlighted for the check
    // after the loop.
    const std::pair<KeyPress, int> steps[] = { { down, 0 }, { down, 1 }, { down, 2 }, { down, 0 }, { up, 2 }, { up, 1 }, { up, 0 }, { up, 2 } };
    for (const auto& [key, highlighted] : steps)
    {
        EXPECT_TRUE (shown.input.key (key));
        EXPECT_EQ (tags.getHighlightedSuggestion(), highlighted);
    }

    // Typing on starts over: an exact match is highlighted, else nothing; Up from no
    // highlight goes to the last row.
    shown.input.type ("d");
    EXPECT_EQ (shown.card.shown(), "pad, padded, pads");
    // The highlight stood on row 2 before the "d", so 0 shows that it was chosen anew for "pad"
    // and not kept.
    EXPECT_EQ (tags.getHighlightedSuggestion(), 0);
    shown.input.key (backspace);
    EXPECT_EQ (tags.getHighlightedSuggestion(), -1);
    shown.input.key (up);
    // No highlight needs a case of its own: stepping back from -1 around three rows would give (-1
    // - 1 + 3) % 3 = 1, not the last row.
    EXPECT_EQ (tags.getHighlightedSuggestion(), 2);
}

TEST (TagEditorInput, EscapeTwiceClosesThePopupThenAsksTheOwner)
{
    Shown shown ({}, { "pads" });
    shown.input.type ("pa");
    ASSERT_TRUE (shown.card.tags.isPopupShowing());
    shown.input.key (escape);
    EXPECT_FALSE (shown.card.tags.isPopupShowing());
    // The popup used up the first Escape. The owner hears of the second, when there is no popup
    // left to close.
    EXPECT_EQ (shown.card.escapes, 0);
    shown.input.key (escape);
    EXPECT_EQ (shown.card.escapes, 1);
    // Neither press clears the text or turns it into a tag.
    EXPECT_EQ (shown.card.tags.getInput().getText(), "pa");
}

TEST (TagEditorInput, PopupNeverTakesTheKeyboardFocus)
{
    Shown shown ({}, { "pad", "padded", "pads" });
    auto& tags = shown.card.tags;
    auto& popup = tags.getPopup();
    // A precondition: without the focus in the field at the start, the later checks would say
    // nothing about the popup. The argument false asks about the field itself, not its children.
    ASSERT_TRUE (tags.getInput().hasKeyboardFocus (false));
    // The card wants the focus too and may have gained it while being shown, so the test compares
    // with this count and not with zero.
    const int gainsBefore = shown.card.focusGains;

    // Opening it leaves the focus in the field.
    shown.input.type ("pa");
    ASSERT_TRUE (popup.isVisible());
    EXPECT_TRUE (tags.getInput().hasKeyboardFocus (false));

    // The row under the pointer lights up: rows are 24 px from the 1 px outline.
    shown.input.moveTo (popup, { 20, 1 + 24 + 5 });
    EXPECT_EQ (tags.getHighlightedSuggestion(), 1);
    shown.input.moveTo (popup, { 20, 3 });
    EXPECT_EQ (tags.getHighlightedSuggestion(), 0);

    // A click takes the row; the focus never left the field, so typing goes on there.
    shown.input.click (popup, { 20, 1 + 48 + 12 });
    EXPECT_EQ (pemo::test::chipTags (tags), "pads");
    EXPECT_TRUE (tags.getInput().hasKeyboardFocus (false));
    EXPECT_EQ (shown.card.focusGains, gainsBefore);
    EXPECT_FALSE (popup.isVisible());
    shown.input.type ("pa");
    // "pads" is a tag by now and is no longer offered, which leaves two rows.
    EXPECT_EQ (shown.card.shown(), "pad, padded");

    // A press in the popup's bottom pixel, below the last row, takes nothing.
    shown.input.click (popup, { 20, (float) popup.getHeight() - 1 });
    EXPECT_EQ (pemo::test::chipTags (tags), "pads");
    EXPECT_TRUE (tags.getInput().hasKeyboardFocus (false));
}

TEST (TagEditorInput, ChipClickRemovesItsTagAndGivesTheFieldTheFocus)
{
    Shown shown ({ "bass", "pad", "keys" }, {});
    auto& tags = shown.card.tags;
    shown.input.click (*tags.getChip (1));
    EXPECT_EQ (pemo::test::chipTags (tags), "bass, keys");
    EXPECT_TRUE (tags.getInput().hasKeyboardFocus (false));

    // Each chip removes its own tag, also after others went.
    shown.input.click (*tags.getChip (1));
    shown.input.click (*tags.getChip (0));
    EXPECT_EQ (tags.getNumChips(), 0);
}

TEST (TagEditorInput, FocusLossClosesThePopupAndGetTagsTakesTheText)
{
    Shown shown ({ "bass" }, { "pads" });
    auto& tags = shown.card.tags;
    shown.input.type ("pa");
    ASSERT_TRUE (tags.isPopupShowing());
    // The card accepts the keyboard focus, so this takes it away from the field while the window
    // stays open.
    shown.card.grabKeyboardFocus();
    EXPECT_FALSE (tags.isPopupShowing());
    // The text goes in as typed: losing the focus does not take the suggestion "pads" in its
    // place.
    EXPECT_EQ (pemo::test::joined (tags.getTags()), "bass, pa");
}
