// The preset browser's save card: name, author, tags and description of a new or an edited
// preset.
#include "PresetBrowserParts.h"

#include "NeoContrast.h"
#include "PresetCodec.h"
#include "TagText.h"

#include <cmath>

namespace pemo::ui::presets
{
namespace
{
// Holds the form for a preset's details and hands saving and closing over to the browser. open()
// fills the fields and clears any earlier refusal; the save button and Shift+Return then lead to
// the browser's commitSaveCard(), the cancel button and Escape to closeOrCancel(). collect() gives
// out what was entered, and setNotice() shows a message and may arm overwriting. Armed means
// overwriteArmed together with refusedName, and a differing name clears both. The notice and the
// save button's text both affect the layout, so changes to them are followed by resized().
constexpr int headerHeight = 30;
constexpr int labelHeight = 16;
constexpr int fieldHeight = 34;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Used for the details given out and for comparing names, so a space typed after a refused name
// does not count as a new name.
std::string trimmedUtf8 (const juce::TextEditor& field)
{
    return trimSpace (field.getText().toStdString());
}

// Follows the current text: "OVERWRITE" needs a wider button than "SAVE", so a text change calls
// for a new layout.
int buttonWidth (const juce::TextButton& button)
{
    return (int) std::ceil (fontFor (14.0f, true).getStringWidthFloat (button.getButtonText())) + 44;
}

bool isShiftReturn (const juce::KeyPress& key)
{
    // Compares the key code and Shift separately, because comparing a KeyPress with a plain key
    // code matches only when no modifier is held.
    return key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown();
}
} // namespace

PresetBrowser::SaveCard::Field::Field (SaveCard& owner, const juce::String& placeholder) : card (owner)
{
    setMultiLine (false);
    setTextToShowWhenEmpty (placeholder, juce::Colour (0xFF808080u));
}

bool PresetBrowser::SaveCard::Field::keyPressed (const juce::KeyPress& key)
{
    // Must come before the plain Return test, which looks at the key code alone and would take
    // Shift+Return as well.
    if (isShiftReturn (key))
    {
        card.browser.commitSaveCard();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        moveKeyboardFocusToSibling (true);
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        card.browser.closeOrCancel();
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}

//==============================================================================
PresetBrowser::SaveCard::SaveCard (PresetBrowser& owner)
    : nameField (*this, "Preset name"),
      authorField (*this, "Author"),
      descriptionField (*this, "Description (optional)"),
      tagEditor (*this),
      browser (owner)
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    // Tab and Shift+Tab go round the four fields in the order of their labels, in either layout,
    // and never leave the card.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    for (auto* field : { &nameField, &authorField, &descriptionField })
    {
        // Set on the fields and buttons one by one; the destructor has to undo it for the same
        // components.
        field->setLookAndFeel (&browser.lookAndFeel);
        addAndMakeVisible (*field);
    }
    nameField.setExplicitFocusOrder (1);
    authorField.setExplicitFocusOrder (2);
    tagEditor.setExplicitFocusOrder (3);
    descriptionField.setExplicitFocusOrder (4);
    nameField.onTextChange = [this] { nameEdited(); };

    tagEditor.fontProvider = [] (float height, bool bold) { return fontFor (height, bold); };
    tagEditor.tagColour = [this] (const std::string& tag)
    {
        const auto colour = browser.tagColourFor (tag);
        // Tags without a colour of their own get the colour of an active chip.
        return colour ? *colour : colourFor (browser, activeChipColourId);
    };
    tagEditor.onSubmit = [this] { browser.commitSaveCard(); };
    tagEditor.onEscape = [this] { browser.closeOrCancel(); };
    addAndMakeVisible (tagEditor);

    saveButton.onClick = [this] { browser.commitSaveCard(); };
    cancelButton.onClick = [this] { browser.closeOrCancel(); };
    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setLookAndFeel (&browser.lookAndFeel);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // After a refusal the keys stay in the field being typed in; Tab passes the buttons by.
        button->setMouseClickGrabsKeyboardFocus (false);
        button->setWantsKeyboardFocus (false);
        popAnimations.push_back (std::make_unique<pemo::ui::ButtonPopAnimation> (*button));
        addAndMakeVisible (*button);
    }
}

PresetBrowser::SaveCard::~SaveCard()
{
    // The animations were made for the buttons, so they go before the buttons are taken apart.
    popAnimations.clear();
    for (auto* field : { &nameField, &authorField, &descriptionField })
        field->setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void PresetBrowser::SaveCard::open (int newMode, pemo::db::PresetInfo prefill, const std::string& path)
{
    mode = newMode;
    editedPath = path;
    // The false keeps setText from sending a change notice, so prefilling does not count as the
    // user editing the name.
    nameField.setText (fromUtf8 (prefill.name), false);
    authorField.setText (fromUtf8 (prefill.author), false);
    descriptionField.setText (fromUtf8 (prefill.description), false);
    tagEditor.setSuggestions (browser.allTagNames());
    tagEditor.setTags (std::move (prefill.tags));   // moved: there may be hundreds of thousands

    notice.clear();
    overwriteArmed = false;
    refusedName.clear();
    // Before resized(), which measures the button's text.
    updateSaveButtonText();

    setVisible (true);
    toFront (true);
    // Called directly, since showing the card again at an unchanged size would not lay it out, and
    // a notice from last time may have left its gap.
    resized();
    // A component can take the keyboard focus only while it is on screen. Selecting the whole name
    // lets typing replace it.
    if (nameField.isShowing())
    {
        nameField.grabKeyboardFocus();
        nameField.selectAll();
    }
    repaint();
}

// Nothing is refused here: an empty field comes back as an empty string.
pemo::db::PresetInfo PresetBrowser::SaveCard::collect()
{
    pemo::db::PresetInfo info;
    info.name = trimmedUtf8 (nameField);
    info.author = trimmedUtf8 (authorField);
    info.description = trimmedUtf8 (descriptionField);
    info.tags = tagEditor.getTags();
    return info;
}

void PresetBrowser::SaveCard::setNotice (const juce::String& message, bool armed)
{
    notice = message;
    overwriteArmed = armed;
    // Reads the name from the field at this moment, so call this before the user can type on, or
    // the confirmation would belong to another name.
    refusedName = armed ? trimmedUtf8 (nameField) : std::string();
    updateSaveButtonText();
    resized();
    repaint();
}

void PresetBrowser::SaveCard::setSuggestions (std::vector<std::string> tags)
{
    tagEditor.setSuggestions (std::move (tags));
}

// Not just a getter: when the name differs it disarms the card, and with it changes the button and
// the notice.
bool PresetBrowser::SaveCard::isOverwriteArmed()
{
    // Also when the name changed and its change notice has not arrived yet.
    if (overwriteArmed && trimmedUtf8 (nameField) != refusedName)
        nameEdited();
    return overwriteArmed;
}

void PresetBrowser::SaveCard::nameEdited()
{
    // The confirmation was given for the refused name; another name must be refused first.
    if (! overwriteArmed || trimmedUtf8 (nameField) == refusedName)
        return;
    overwriteArmed = false;
    refusedName.clear();
    notice.clear();
    updateSaveButtonText();
    resized();
    repaint();
}

juce::String PresetBrowser::SaveCard::saveButtonText() const
{
    // Takes precedence over the mode, so an armed card reads the same when editing.
    if (overwriteArmed)
        return "OVERWRITE";
    return mode == editMode ? "UPDATE" : "SAVE";
}

void PresetBrowser::SaveCard::updateSaveButtonText()
{
    saveButton.setButtonText (saveButtonText());
}

void PresetBrowser::SaveCard::recolour()
{
    for (auto* field : { &nameField, &authorField, &descriptionField })
        styleTextEditor (browser, *field, TextFieldRole::cardField);
    tagEditor.setColours (tagEditorColours (browser));
    styleAccentButton (browser, saveButton);
    styleFlatButton (browser, cancelButton);
    repaint();
}

//==============================================================================
bool PresetBrowser::SaveCard::keyPressed (const juce::KeyPress& key)
{
    // Keys that the focused child does not use come up to the card, as do those pressed while the
    // card itself has the focus.
    if (key == juce::KeyPress::escapeKey)
    {
        browser.closeOrCancel();
        return true;
    }
    if (isShiftReturn (key))
    {
        browser.commitSaveCard();
        return true;
    }
    return false;
}

void PresetBrowser::SaveCard::resized()
{
    const int w = getWidth(), h = getHeight();
    // 18 px of margin below the header and on the other sides: a card of 780 x 520 leaves an area
    // of 744 x 454.
    const int top = std::min (h, headerHeight) + 18;
    const juce::Rectangle<int> area (18, top, std::max (w - 36, 0), std::max (h - top - 18, 0));
    if (browser.useSideBySide())
        layoutTwoColumns (area);
    else
        layoutOneColumn (area);
}

void PresetBrowser::SaveCard::placeFooter (juce::Rectangle<int> footerArea)
{
    // Kept for paint(), which places the hint and the notice by it.
    footer = footerArea;
    const int saveWidth = std::min (footer.getWidth(), buttonWidth (saveButton));
    saveButton.setBounds (footer.withWidth (saveWidth));
    // The save button is served first: in a footer of 100 px with 80 for saving, cancelling gets
    // 20.
    const int cancelWidth = std::max (std::min (footer.getWidth() - saveWidth, buttonWidth (cancelButton)), 0);
    cancelButton.setBounds (footer.withLeft (footer.getRight() - cancelWidth));
}

// Cuts from both ends and leaves the tag editor the middle: of 454 px it gets 208, or 172 while a
// notice takes 48 instead of 12.
void PresetBrowser::SaveCard::layoutOneColumn (juce::Rectangle<int> area)
{
    placeFooter (area.removeFromBottom (std::min (area.getHeight(), 38)));
    area.removeFromBottom (std::min (area.getHeight(), notice.isNotEmpty() ? 48 : 12));

    area.removeFromTop (std::min (area.getHeight(), labelHeight));
    nameField.setBounds (area.removeFromTop (std::min (area.getHeight(), fieldHeight)));
    // 10 px of space plus the 16 px in which paint() draws the next field's label.
    area.removeFromTop (std::min (area.getHeight(), 26));
    authorField.setBounds (area.removeFromTop (std::min (area.getHeight(), fieldHeight)));
    area.removeFromTop (std::min (area.getHeight(), 26));

    descriptionField.setBounds (area.removeFromBottom (std::min (area.getHeight(), fieldHeight)));
    area.removeFromBottom (std::min (area.getHeight(), 26));
    tagEditor.setBounds (area);
}

void PresetBrowser::SaveCard::layoutTwoColumns (juce::Rectangle<int> area)
{
    // A width of 1204 gives two columns of 590 with 24 between. Below 24 px d turns negative: a
    // width of 10 gives d = -7 and g = 17, so the right column starts at the right edge and both
    // are 0 wide.
    const int d = std::min (area.getWidth(), (area.getWidth() - 24) / 2);
    const int g = std::min (area.getWidth() - d, 24);
    auto left = area.withWidth (std::max (d, 0));
    auto right = area.withLeft (area.getX() + d + g);

    left.removeFromTop (std::min (left.getHeight(), labelHeight));
    nameField.setBounds (left.removeFromTop (std::min (left.getHeight(), fieldHeight)));
    left.removeFromTop (std::min (left.getHeight(), 24));
    authorField.setBounds (left.removeFromTop (std::min (left.getHeight(), fieldHeight)));
    left.removeFromTop (std::min (left.getHeight(), 24));
    descriptionField.setBounds (left.removeFromTop (std::min (left.getHeight(), fieldHeight)));

    // Footer and notice share the right column with the tags, so a notice takes height from the
    // tag editor only.
    placeFooter (right.removeFromBottom (std::min (area.getHeight(), 38)));
    right.removeFromBottom (std::min (right.getHeight(), notice.isNotEmpty() ? 48 : 10));
    right.removeFromTop (std::min (right.getHeight(), labelHeight));
    tagEditor.setBounds (right);
}

void PresetBrowser::SaveCard::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (colourFor (browser, panelColourId));
    g.setColour (colourFor (browser, frameColourId));
    g.drawRect (bounds, 2);

    const auto accent = colourFor (browser, accentColourId);
    g.setColour (accent);
    // Painted after the frame, so the header band covers the frame's upper part.
    g.fillRect (bounds.withHeight (std::min (bounds.getHeight(), headerHeight)));
    g.setColour (pemo::ui::neoReadableTextColour (accent));
    g.setFont (fontFor (13.0f, true));
    const juce::Rectangle<int> headerText (12, 0, std::max (bounds.getWidth() - 24, 0), headerHeight);
    g.drawText (mode == editMode ? "EDIT PRESET" : "SAVE PRESET", headerText, juce::Justification::centredLeft, true);
    // Taken from the path being edited, not from the name field, so it stays the same while the
    // name is typed.
    if (mode == editMode)
        g.drawText (fromUtf8 (pemo::db::stemOfPath (editedPath)).toUpperCase(), headerText, juce::Justification::centredRight, true);

    const auto muted = colourFor (browser, mutedTextColourId);
    g.setColour (muted);
    g.setFont (fontFor (12.0f, true));
    const auto label = [&g] (const char* text, const juce::Component& field)
    {
        // Drawn in the 16 px above the field; both layouts must leave that space free.
        g.drawText (text, field.getX(), field.getY() - labelHeight, field.getWidth(), labelHeight, juce::Justification::centredLeft, true);
    };
    label ("NAME", nameField);
    label ("AUTHOR", authorField);
    label ("TAGS", tagEditor);
    label ("DESCRIPTION", descriptionField);

    const int saveWidth = buttonWidth (saveButton), cancelWidth = buttonWidth (cancelButton);
    // Lies between the buttons with 12 px to either: for a footer of 744 and buttons of 90 and 100
    // it is 530 wide. In a narrow footer it drops to 0.
    const juce::Rectangle<int> hint (footer.getX() + saveWidth + 12, footer.getY(),
                                     std::max (0, std::max (footer.getWidth() - saveWidth - 12, 0) - cancelWidth - 12),
                                     footer.getHeight());
    g.setFont (fontFor (12.5f, false));
    // The dot is not ASCII, so that part goes through fromUTF8; the plain String constructor
    // expects ASCII.
    g.drawText (juce::String ("SHIFT + ENTER to ") + (mode == editMode ? "update" : "save") + juce::String::fromUTF8 ("  \xc2\xb7  ESC to cancel"),
                hint, juce::Justification::centred, true);

    if (notice.isNotEmpty())
    {
        // An overwrite question appears in the muted colour, other notices in the error colour.
        g.setColour (overwriteArmed ? muted : colourFor (browser, errorColourId));
        g.setFont (fontFor (13.0f, false));
        const auto text = overwriteArmed ? notice + juce::String::fromUTF8 ("  \xe2\x80\x94  press OVERWRITE to replace it") : notice;
        // Covers 44 to 8 px above the footer, inside the 48 px that the layouts free for a notice.
        g.drawFittedText (text, { footer.getX(), footer.getY() - 44, footer.getWidth(), 36 }, juce::Justification::centredLeft, 2);
    }
}
} // namespace pemo::ui::presets
