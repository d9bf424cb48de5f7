/*
 * Runs the preset browser panel: it gathers what the user types and filters, has a worker do the
 * searches, and shows the rows that come back. The owner's calls to poll drive it, since a changed
 * library, a due search or a finished scan is noticed there and turned into a numbered request.
 * The worker announces results through an asynchronous update, and takeResults accepts only the
 * answer to the latest request. ListState holds the true selection, and the list box is brought
 * into line with it under a flag that keeps its callbacks from being taken for user clicks.
 */
#include "PresetBrowserParts.h"

#include "NeoContrast.h"
#include "SystemOpen.h"

namespace pemo::ui::presets
{
namespace
{
constexpr int rowHeight = 48;
constexpr int scrollBarThickness = 8;
constexpr juce::int64 searchPauseMs = 120;
// The tags the save card offers while typing: the most used, far more than anyone's library
// holds, and few enough to look through at every key.
constexpr int vocabularySize = 5000;

// Read by the same index as buttons, so the order here has to match the button indices used in the
// constructor.
const char* const buttonTexts[] = { "SAVE", "EDIT", "REVEAL", "DELETE", "CLOSE" };

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

PresetBrowser::PresetBrowser (pemo::db::PresetLibrary& libraryToShow, PresetHost& hostToUse, const juce::String& titleText,
                              const juce::String& subtitleText)
    : library (&libraryToShow),
      host (&hostToUse),
      title (titleText),
      subtitle (subtitleText)
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    // Tab moves among the panel's own controls, never to the editor's under the backdrop.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    const auto font = [] (float height, bool bold) { return fontFor (height, bold); };
    lookAndFeel.fontProvider = font;
    chipLookAndFeel.fontCallback = font;

    searchBox = std::make_unique<SearchBox> (*this);
    searchBox->setLookAndFeel (&lookAndFeel);
    searchBox->setMultiLine (false);
    searchBox->setTextToShowWhenEmpty ("Search presets by name, author or tag", juce::Colour (0xFF808080u));
    searchBox->onTextChange = [this] { searchTextChanged(); };
    searchBox->onReturnKey = [this] { loadSelected(); };
    searchBox->onEscapeKey = [this] { closeOrCancel(); };
    addAndMakeVisible (*searchBox);

    chipFlow = std::make_unique<ChipFlow> (*this);
    // The viewport is told not to delete the flow, which the browser owns; the destructor detaches
    // it before freeing it.
    chipViewport.setViewedComponent (chipFlow.get(), false);
    chipViewport.setScrollBarsShown (true, false);
    chipViewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (chipViewport);

    list.setModel (this);
    list.setMultipleSelectionEnabled (false);
    list.setRowHeight (rowHeight);
    list.setWantsKeyboardFocus (false);
    list.setOutlineThickness (1);
    list.getViewport()->setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (list);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // The index in this loop ties each button to its text; the click actions are set by name
        // afterwards.
        auto& button = buttons[i];
        button.setButtonText (buttonTexts[i]);
        button.setLookAndFeel (&lookAndFeel);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // A click leaves the keys with the search box: Return goes on loading, not clicking the
        // button again.
        button.setMouseClickGrabsKeyboardFocus (false);
        popAnimations.push_back (std::make_unique<pemo::ui::ButtonPopAnimation> (button));
        addAndMakeVisible (button);
    }
    buttons[saveButton].onClick = [this] { openSaveCard(); };
    buttons[editButton].onClick = [this] { editSelected(); };
    buttons[revealButton].onClick = [this] { revealSelected(); };
    buttons[deleteButton].onClick = [this] { deleteSelected(); };
    buttons[closeButton].onClick = [this] { closeOrCancel(); };

    saveCard = std::make_unique<SaveCard> (*this);
    addChildComponent (*saveCard);

    openFolder = [] (const std::string& folder) { return pemo::ui::openWithSystem (folder); };
    clock = [] { return juce::Time::currentTimeMillis(); };

    // The worker's callback only triggers the asynchronous update, so takeResults runs later from
    // the message loop and may touch components. deliver is set before the worker is created, so
    // no result can find it empty.
    delivery.deliver = [this] { takeResults(); };
    queries = std::make_unique<PresetQueryWorker> (*library, [this] { delivery.triggerAsyncUpdate(); });

    restyle();
}

PresetBrowser::~PresetBrowser()
{
    // No result may arrive while the members go.
    queries.reset();
    // The worker has to be gone before this cancel; while it lived it could trigger another update
    // straight afterwards.
    delivery.cancelPendingUpdate();

    list.setModel (nullptr);
    // The look-and-feels are members, and JUCE requires that no component still uses one when it
    // is destroyed.
    searchBox->setLookAndFeel (nullptr);
    for (auto& button : buttons)
        button.setLookAndFeel (nullptr);
    // The animations were made on the buttons, so they go while the buttons still exist.
    popAnimations.clear();
    saveCard.reset();
    chipViewport.setViewedComponent (nullptr, false);
    chipFlow.reset();
}

// The time for due searches, the armed delete and status messages all comes from here, so
// replacing clock moves them together. An empty clock falls back to the system time.
juce::int64 PresetBrowser::now() const
{
    return clock ? clock() : juce::Time::currentTimeMillis();
}

//==============================================================================
void PresetBrowser::poll()
{
    library->pollChanges();
    const auto time = now();

    // Zero means not armed, so it has to be ruled out first: it is less than any real time and
    // would disarm at every poll.
    if (deleteArmedUntil != 0 && deleteArmedUntil < time)
        disarmDelete();

    if (statusUntil != 0 && statusUntil < time)
    {
        statusUntil = 0;
        repaint (statusArea);
    }

    // Compared with the values last seen, so an idle poll repaints nothing. While a scan runs only
    // the status line follows its count; when it ends a new query is asked for as well.
    const auto scan = library->scanStatus();
    if (scan.scanning != lastScanning || scan.filesSeen != lastScanCount)
    {
        lastScanning = scan.scanning;
        lastScanCount = scan.filesSeen;
        // The total comes with the next query, off this thread.
        if (! scan.scanning)
        {
            state.pending = true;
            state.dueAt = 0;
        }
        repaint (statusArea);
    }

    refreshIfStale (time);
}

void PresetBrowser::refreshIfStale (juce::int64 time)
{
    // A ticket of 0 means nothing has been asked yet. A library change does not wait for the
    // typing pause: it asks at once with the text as it stands, and refresh clears pending, so the
    // same text is not searched again when its pause ends.
    if (latestTicket == 0 || library->changeCounter.load() != askedGeneration || (state.pending && time >= state.dueAt))
        refresh();
}

void PresetBrowser::refresh()
{
    PresetQueryWorker::Request request;
    // Read before the worker searches, so a change made during the search leaves the counter
    // different from askedGeneration and the next poll asks again.
    request.generation = library->changeCounter.load();
    request.query = state.makeQuery();
    request.tagLimit = state.tagLimit;
    // The save card's vocabulary, once for each state of the index.
    request.vocabularyLimit = allTagsGeneration != request.generation ? vocabularySize : 0;
    state.pending = false;
    askedGeneration = request.generation;
    // From here on a result with any earlier ticket is out of date, and takeResults drops it.
    latestTicket = queries->submit (std::move (request));
    ++queriesAsked;
}

bool PresetBrowser::isWaitingForResults() const
{
    return changesInFlight > 0 || (latestTicket != 0 && (queries->isBusy() || delivery.isUpdatePending() || ! state.loaded));
}

void PresetBrowser::takeResults()
{
    // Finished changes first: each asks for a query of its own, which replaces older results.
    for (auto& finish : queries->takeFinishedChanges())
        finish();

    auto result = queries->takeResult();
    // If ticket 7 arrives after 8 was asked, it is dropped with any vocabulary it carries. That
    // loses nothing: allTagsGeneration is set only below, so request 8 asked for the vocabulary
    // too if it was still needed.
    if (! result || result->ticket != latestTicket)
        return;

    totalCount = result->total;
    // Present only when this request asked for it; otherwise the list from an earlier result is
    // kept.
    if (result->vocabulary)
    {
        allTags = std::move (*result->vocabulary);
        allTagsGeneration = result->request.generation;
        if (saveCard->isVisible())
            saveCard->setSuggestions (allTags);
    }

    state.storeResults (std::move (result->rows), std::move (result->tagCounts), result->request.generation);
    // This choice overrides the selection that storeResults has just carried over. It is dropped
    // after one try even when the path is not among the rows, so it cannot pull the selection away
    // later.
    if (selectAfterResults)
    {
        for (size_t i = 0; i < state.rows.size(); ++i)
            if (state.rows[i].path == *selectAfterResults)
            {
                state.setSelected ((int) i);
                break;
            }
        selectAfterResults.reset();
    }

    // updateContent can itself change the list's selection and call selectedRowsChanged, hence the
    // flag. It also has to come before syncListSelection, since the list must know the new row
    // count before a row can be selected.
    syncingSelection = true;
    list.updateContent();
    syncingSelection = false;
    chipFlow->rebuild();
    syncListSelection();
    selectionMayHaveChanged();
    repaint();
}

void PresetBrowser::searchTextChanged()
{
    auto text = searchBox->getText().toStdString();
    if (text == state.searchText)
        return;
    state.searchText = std::move (text);
    state.pending = true;
    // Each change of text moves the time on: keys at 1000 and 1080 ms give 1120 and then 1200, so
    // one search covers both. It is asked at the first poll from then on.
    state.dueAt = now() + searchPauseMs;
}

void PresetBrowser::setSearchText (const juce::String& text)
{
    // The box is told not to notify, so the change is passed on by hand. The search still waits
    // for the typing pause.
    searchBox->setText (text, false);
    searchTextChanged();
}

void PresetBrowser::toggleTagFilter (const std::string& tag)
{
    // The chips are rebuilt when the new results arrive, a message after this click (which may
    // be a chip's own) has returned.
    state.toggleTag (tag);
    // Asked at once instead of at the next poll. The request also takes in any typed text still
    // waiting for its pause.
    refresh();
    chipFlow->recolour();
    focusSearch();
}

//==============================================================================
void PresetBrowser::moveSelection (int delta)
{
    // With nothing selected either direction starts at the first row. Otherwise setSelected clamps
    // the move: in three rows, +1 from index 2 stays at 2.
    state.setSelected (state.selected < 0 ? 0 : state.selected + delta);
    syncListSelection();
    selectionMayHaveChanged();
}

void PresetBrowser::syncListSelection()
{
    syncingSelection = true;
    if (state.selected < 0)
        list.deselectAllRows();
    else
        list.selectRow (state.selected);
    syncingSelection = false;
}

// A copy, so the caller's row stays valid when new results replace the list.
std::optional<pemo::db::PresetRow> PresetBrowser::selectedRowCopy() const
{
    if (const auto* row = state.selectedRow())
        return *row;
    return std::nullopt;
}

void PresetBrowser::selectionMayHaveChanged()
{
    if (deleteArmedUntil == 0)
        return;
    // An armed delete belongs to a path, not to a row number. New results that move the same
    // preset elsewhere keep it armed, while landing on another preset disarms it.
    const auto* row = state.selectedRow();
    if (row == nullptr || row->path != deleteArmedPath)
        disarmDelete();
}

void PresetBrowser::focusSearch()
{
    // While the save card is shown its fields keep the keys: a delete that finishes meanwhile
    // must not pull them back to the search box hidden behind it.
    if (searchBox->isShowing() && ! saveCard->isVisible())
        searchBox->grabKeyboardFocus();
}

void PresetBrowser::openSaveCardFor (std::optional<pemo::db::PresetRow> row)
{
    // Without a row the current preset is left as it was, and the card opens for that one.
    if (row)
        currentPreset = std::move (row);
    openSaveCard();
}

// Null when the list has no component for that row, as for one scrolled out of view.
PresetBrowser::RowComponent* PresetBrowser::getRowComponent (int row) const
{
    return dynamic_cast<RowComponent*> (list.getComponentForRowNumber (row));
}

//==============================================================================
void PresetBrowser::setColours (const BrowserColourSet& colours)
{
    // Setting the colours makes JUCE call colourChanged; the flag holds back its restyle, so the
    // whole set ends in a single one.
    settingColours = true;
    setBrowserColours (*this, colours);
    settingColours = false;
    restyle();
}

void PresetBrowser::resetColours()
{
    settingColours = true;
    removeBrowserColours (*this);
    settingColours = false;
    restyle();
}

BrowserColourSet PresetBrowser::defaultColours()
{
    return defaultBrowserColours();
}

void PresetBrowser::setTagPalette (std::vector<juce::Colour> palette)
{
    tagPalette = std::move (palette);
    restyle();
}

std::optional<juce::Colour> PresetBrowser::tagColourFor (const std::string& tag) const
{
    // The namespace is needed: without it the name would mean this member and not the free
    // function.
    return presets::tagColourFor (tagPalette, tag);
}

void PresetBrowser::setLayoutMode (int mode)
{
    if (mode == layoutMode)
        return;
    layoutMode = mode;
    resized();
    repaint();
}

//==============================================================================
void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    // A press beside the panel, on the backdrop, counts as closing.
    if (! panelBounds().contains (e.getPosition()))
        closeOrCancel();
}

void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
        return;
    // Whenever the panel is shown it searches again at the next poll, and a delete armed before it
    // was hidden does not carry over.
    state.pending = true;
    state.dueAt = 0;
    disarmDelete();
}

void PresetBrowser::parentHierarchyChanged()
{
    restyle();
}

void PresetBrowser::lookAndFeelChanged()
{
    restyle();
}

void PresetBrowser::colourChanged()
{
    if (! settingColours)
        restyle();
}

// Takes the cursor keys, Return and Escape. For any other key it returns false, so that the key
// can go on to the parent.
bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        closeOrCancel();
    else if (key == juce::KeyPress::upKey)
        moveSelection (-1);
    else if (key == juce::KeyPress::downKey)
        moveSelection (1);
    else if (key == juce::KeyPress::returnKey)
        loadSelected();
    else
        return false;
    return true;
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto p = panelBounds();
    g.fillAll (colourFor (*this, backdropColourId).withAlpha (0.72f));

    g.setColour (colourFor (*this, frameColourId));
    // The shadow, 4 px right and down; the panel drawn next covers all but its edge.
    g.fillRect (p.translated (4, 4));
    g.setColour (colourFor (*this, panelColourId));
    g.fillRect (p);

    const auto accent = colourFor (*this, accentColourId);
    g.setColour (accent);
    g.fillRect (p.withHeight (std::min (p.getHeight(), 30)));
    g.setColour (pemo::ui::neoReadableTextColour (accent));
    g.setFont (fontFor (13.0f, true));
    const juce::Rectangle<int> headerText (p.getX() + 12, p.getY(), std::max (p.getWidth() - 24, 0), 30);
    g.drawText (title, headerText, juce::Justification::centredLeft, true);
    if (subtitle.isNotEmpty())
        g.drawText (subtitle.toUpperCase(), headerText, juce::Justification::centredRight, true);

    g.setColour (colourFor (*this, listColourId));
    g.fillRect (chipBand);
    g.setColour (colourFor (*this, borderColourId));
    // Without this test an empty band would still get its two 1 px lines, because withHeight gives
    // it a height again.
    if (! chipBand.isEmpty())
    {
        g.fillRect (chipBand.withHeight (1));
        g.fillRect (chipBand.withTop (chipBand.getBottom() - 1));
    }
    if (divider.getWidth() > 0 && divider.getHeight() > 0)
        g.fillRect (divider);

    // Once the message has run out, the summary takes over in the regular weight and the muted
    // colour, even after an error.
    const bool showMessage = now() < statusUntil;
    g.setFont (fontFor (12.5f, showMessage));
    g.setColour (showMessage && statusIsError ? colourFor (*this, errorColourId) : colourFor (*this, mutedTextColourId));
    g.drawText (getStatusLineText(), statusArea, juce::Justification::centredLeft, true);
}

void PresetBrowser::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so that none of them can cover the frame.
    g.setColour (colourFor (*this, frameColourId));
    g.drawRect (panelBounds(), 2);
}

//==============================================================================
int PresetBrowser::getNumRows()
{
    return (int) state.rows.size();
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the end of the model, here and in refreshComponentForRow.
    if (row < 0 || row >= getNumRows())
        return;
    if (selected)
        g.fillAll (colourFor (*this, selectedRowColourId));
    g.setColour (colourFor (*this, borderColourId).withAlpha (0.6f));
    g.fillRect (0, height - 1, width, 1);
}

juce::Component* PresetBrowser::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        // The list hands over ownership of the old component with this call, so one that is not
        // returned has to be deleted here.
        delete existing;
        return nullptr;
    }
    auto* rowComponent = dynamic_cast<RowComponent*> (existing);
    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new RowComponent (*this);
    }
    // Components are reused for other rows as the list scrolls, so the row number, data and
    // selection are set at every call.
    rowComponent->update (row, state.rows[(size_t) row], selected);
    return rowComponent;
}

void PresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    // The browser's own selection changes (results arriving, a save or a delete listed) leave
    // the keys where the user put them.
    if (syncingSelection)
        return;
    if (lastRowSelected >= 0)
        state.setSelected (lastRowSelected);
    selectionMayHaveChanged();
    // A row picked by the user: typing and the cursor keys keep going to the search box.
    focusSearch();
}

void PresetBrowser::returnKeyPressed (int)
{
    loadSelected();
}

//==============================================================================
void PresetBrowser::setStatus (const juce::String& text, bool isError)
{
    statusText = text;
    statusIsError = isError;
    // The message lasts four seconds: set at 10000 ms, it shows until 14000. The first poll after
    // that repaints the line, which then shows the summary.
    statusUntil = now() + 4000;
    repaint (statusArea);
}

juce::String PresetBrowser::getStatusLineText() const
{
    return now() < statusUntil ? statusText : statusSummary();
}

bool PresetBrowser::isStatusLineAnError() const
{
    return now() < statusUntil && statusIsError;
}

// Builds the line from up to three parts: the scan's progress or the total, the number of rows
// shown if a filter is on, and the last scan error once no scan is running. With 120 presets and a
// search that finds 8, it gives the total of 120 and then "8 shown".
juce::String PresetBrowser::statusSummary() const
{
    const auto scan = library->scanStatus();
    juce::String text;
    if (scan.scanning)
        text << juce::String::fromUTF8 ("Scanning\xe2\x80\xa6  ") << juce::String (scan.filesSeen) << " found";
    else
        text << juce::String (totalCount) << (totalCount == 1 ? " preset" : " presets");

    const auto separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
    // Counts the rows in the list, so it goes no higher than the query's limit even when more
    // presets match.
    if (! state.searchText.empty() || ! state.selectedTags.empty())
        text << separator << juce::String ((int) state.rows.size()) << " shown";
    if (! scan.scanning && ! scan.lastError.empty())
    {
        // With many, how many; the path of the last one may well be cut off.
        text << separator;
        if (scan.lastRunErrors > 1)
            text << juce::String (scan.lastRunErrors) << " errors, the last: ";
        text << fromUtf8 (scan.lastError);
    }
    return text;
}
} // namespace pemo::ui::presets
