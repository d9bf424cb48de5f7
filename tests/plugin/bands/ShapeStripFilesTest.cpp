// SAVE and LOAD of the shape strip on a real processor: what the file chooser is asked, curve
// files written and read back as named undo steps, a file never replaced without a warning, the
// exact message of every failure in the one alert window the strip owns, and the framework's
// own file dialog end to end.
#include "ShapeStripTestRig.h"

using namespace skiv::test;

// Three cancelled saves, one for each band, come first, so the check for an empty folder covers
// all of them. A single real save follows, and the file is read back through CurveFile::load
// rather than compared as text.
TEST_F (ShapeStripTest, SaveProposesTheBandsFileAndForcesTheExtension)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    ChooserStandIn chooser (strip);
    skiv::test::setValue (rig.processor, "band_low_active", 1.0f);
    skiv::test::setValue (rig.processor, "band_high_active", 1.0f);
    const auto folder = CurveFile::curvesFolder();

    const std::pair<int, const char*> bands[] = { { Band::Low, "Low curve.pmskiv" }, { Band::Mid, "Mid curve.pmskiv" },
                                                  { Band::High, "High curve.pmskiv" } };
    for (const auto& [band, fileName] : bands)
    {
        rig.content.curve.bindToBand (band);
        rig.input.click (strip.getSaveButton());
        ASSERT_FALSE (chooser.requests.empty());
        const auto& request = chooser.requests.back();
        EXPECT_EQ (request.title, "Save curve");
        EXPECT_EQ (request.initialFile, folder.getChildFile (fileName));
        EXPECT_EQ (request.patterns, "*.pmskiv");
        // The flags are juce::FileBrowserComponent bits: 2 for save mode, 4 for files and 128 for
        // the overwrite warning, together 134. Without the 128 the chooser would hand back an
        // existing name unasked, and the strip leaves that exact name to the chooser.
        EXPECT_EQ (request.flags, 134) << "save mode, files, warn about overwriting";
        chooser.choose ({}); // cancelled
    }
    // Folders are counted as well as files, so this also fails if a cancelled save leaves a
    // subfolder behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "a cancel writes nothing";
    EXPECT_EQ (strip.getMessageBox(), nullptr) << "and shows nothing";

    // A name typed with another extension is saved as a curve file of that name.
    rig.content.curve.bindToBand (Band::Mid);
    startFrom (rig, tenPoints());
    // The loop left the curve bound to High, so it was bound to Mid again before the ten points
    // went on. The saved file has to hold those points and no other band's.
    rig.input.click (strip.getSaveButton());
    chooser.choose (folder.getChildFile ("mine.txt"));
    EXPECT_FALSE (folder.getChildFile ("mine.txt").exists());
    const auto saved = CurveFile::load (folder.getChildFile ("mine.pmskiv"));
    ASSERT_TRUE (saved.loaded) << saved.error;
    // The name stored in the file comes from the chosen file name without its extension, not from
    // the "Mid curve" that was proposed.
    EXPECT_EQ (saved.name, "mine");
    expectSamePoints (saved.points, tenPoints());
    EXPECT_EQ (strip.getMessageBox(), nullptr) << "a save that works shows nothing";
    // The count rises when a shape or a loaded curve is put on the band. A save only reads the
    // points, so it has to stay at 0.
    EXPECT_EQ (rig.content.applied, 0);
    EXPECT_FALSE (rig.processor.getUndoManager().canUndo()) << "saving changes no parameter";
    rig.expectCleanGestures ({});
}

// The chooser warns about the name it returns, while the strip may write to another name once the
// extension is forced. The strip has to ask for itself exactly when those two names differ and the
// written one exists. Each row of the table sets up one such combination, and the loop plays it
// with both answers where there is a question.
TEST_F (ShapeStripTest, AFileIsNeverReplacedWithoutAWarning)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();
    startFrom (rig, tenPoints());
    const juce::String oldText = "an older curve";

    struct Case
    {
        const char* chosen;  // what the chooser returned (it warned about this name)
        const char* existing; // already in the folder
        const char* written;  // the file the curve goes to
        // True when the strip itself must put the question, because the chooser never saw the name
        // that is about to be written.
        bool asks;
    };
    const Case cases[] = {
        { "mine", "mine.pmskiv", "mine.pmskiv", true },
        { "mine.txt", "mine.pmskiv", "mine.pmskiv", true },
        // Another file where names are case-sensitive; on Windows the one the chooser asked about.
        { "Mine.PMSKIV", "Mine.pmskiv", "Mine.pmskiv", juce::File::areFileNamesCaseSensitive() },
        { "mine.pmskiv", "mine.pmskiv", "mine.pmskiv", false }, // the chooser asked already
        { "mine", "mine", "mine.pmskiv", false },                // the one it asked about stays
        { "mine", nullptr, "mine.pmskiv", false },
    };
    for (const auto& c : cases)
    {
        // Cancel is played before Replace. A row that asks nothing has no Cancel to press and runs
        // once, as a replace, so three asking rows and three silent ones make nine passes where
        // names are case-sensitive.
        for (const bool replace : { false, true })
        {
            if (! c.asks && ! replace)
                continue;
            SCOPED_TRACE (juce::String (c.chosen) + (replace ? ", replace" : ", cancel"));
            // The folder is built afresh for each pass. Otherwise the mine.pmskiv written by one
            // pass would still be there in the next, and the last row, which expects an empty
            // folder, would meet a question.
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
            const auto target = folder.getChildFile (c.written);
            if (c.existing != nullptr)
            {
                ASSERT_TRUE (folder.getChildFile (c.existing).replaceWithText (oldText));
            }

            rig.input.click (strip.getSaveButton());
            chooser.choose (folder.getChildFile (c.chosen));
            if (c.asks)
            {
                // The question names the file that will be written, with its full path, and not
                // what was typed: choosing "mine" asks about mine.pmskiv.
                expectBox (strip, "There's already a file called " + target.getFullPathName() + ".\n\nDo you want to replace it?",
                           { "Replace", "Cancel" });
                EXPECT_EQ (target.loadFileAsString(), oldText) << "nothing written while the question is open";
                pressBoxButton (strip, replace ? "Replace" : "Cancel");
                EXPECT_EQ (strip.getMessageBox(), nullptr);
                EXPECT_EQ (alertWindowsOnDesktop(), 0);
            }
            // For the rows that ask nothing this is the check that no question came up. For the
            // others it repeats that the answer closed the box and the save added no second one.
            EXPECT_EQ (strip.getMessageBox(), nullptr);
            if (replace)
            {
                // The old text is no curve file, so a load that succeeds with the ten points
                // proves that the file was really replaced.
                const auto saved = CurveFile::load (target);
                ASSERT_TRUE (saved.loaded) << saved.error;
                expectSamePoints (saved.points, tenPoints());
            }
            else
            {
                // Reached only after Cancel, so only for rows that ask. In those rows the existing
                // file is also the target, which is why the target must still hold the old text.
                EXPECT_EQ (target.loadFileAsString(), oldText);
            }
            // True for one row: "mine" exists and the curve goes to mine.pmskiv, so the file
            // without an extension must be left as it was. The juce::String makes this a
            // comparison of text, where two char pointers would compare addresses.
            if (c.existing != nullptr && juce::String (c.existing) != c.written)
            {
                EXPECT_EQ (folder.getChildFile (c.existing).loadFileAsString(), oldText);
            }
        }
    }

    // The strip closed while the question is open: nothing is written.
    auto late = std::make_unique<StripPanel> (rig.processor);
    // A second panel on the same processor, held by a unique_ptr so that it can be destroyed in
    // the middle of the test while its question is still open.
    ChooserStandIn lateChooser (late->strip);
    const auto target = folder.getChildFile ("late.pmskiv");
    ASSERT_TRUE (target.replaceWithText (oldText));
    // This call skips the chooser and goes straight to what happens with its answer. "late"
    // becomes late.pmskiv, which exists, so the question opens.
    late->strip.saveCurveTo (folder.getChildFile ("late"));
    juce::Component::SafePointer<juce::AlertWindow> box (late->strip.getMessageBox());
    ASSERT_NE (box, nullptr);
    late.reset();
    // Closing a box can post messages. They are run before the checks, so that an answer arriving
    // after the strip is gone would have had its chance to write.
    pemo::test::runPendingMessages();
    EXPECT_TRUE (box == nullptr) << "the box goes with the strip";
    EXPECT_EQ (target.loadFileAsString(), oldText);
}

// A save can fail at three stages, taken here in turn: no points to write, no folder to write
// into, and a target that can't be written. The last two start from a curve with points, or the
// first message would hide theirs.
TEST_F (ShapeStripTest, SaveFailuresShowTheirMessage)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();

    // No active point: slot 0 holds the end marker already.
    startFrom (rig, tenPoints());
    // A slot at x 1, y 1 ends the list of points. With the marker in slot 0 the curve reads as
    // empty, although slots 1 to 9 still hold what startFrom put there.
    skiv::test::setValue (rig.processor, pointXParameterId (0) + "_mid", 1.0f);
    skiv::test::setValue (rig.processor, pointYParameterId (0) + "_mid", 1.0f);
    ASSERT_TRUE (rig.content.curve.getPoints().empty());
    // The chooser is still opened for an empty curve. The refusal comes after a file has been
    // chosen, and before anything is written.
    rig.input.click (strip.getSaveButton());
    chooser.choose (folder.getChildFile ("empty"));
    expectBox (strip, "There are no breakpoints to save.", { "OK" });
    EXPECT_FALSE (folder.getChildFile ("empty.pmskiv").exists());
    pressBoxButton (strip, "OK");
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    EXPECT_EQ (alertWindowsOnDesktop(), 0);

    startFrom (rig, tenPoints());
    // A parent that is a file cannot become a folder.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    rig.input.click (strip.getSaveButton());
    // The path lies below a plain file, so its parent folder can't be made. The message names that
    // parent, not the curve file.
    chooser.choose (blocker.getChildFile ("inside.pmskiv"));
    expectBox (strip, "Could not create " + blocker.getFullPathName(), { "OK" });

    // A folder in the file's place cannot be written over; the new box replaces the open one.
    juce::Component::SafePointer<juce::AlertWindow> previous (strip.getMessageBox());
    const auto taken = folder.getChildFile ("taken.pmskiv");
    ASSERT_TRUE (taken.createDirectory());
    // The box from the failure above is still open and modal, so a click on SAVE would not reach
    // the button. Calling saveCurveTo directly stands for a chooser answer that arrives while a
    // box is up.
    strip.saveCurveTo (taken);
    EXPECT_TRUE (previous == nullptr) << "the earlier box was dismissed";
    expectBox (strip, "Could not write " + taken.getFullPathName(), { "OK" });
    // The failed write must not have deleted the folder to make room for the file.
    EXPECT_TRUE (taken.isDirectory());
    pressBoxButton (strip, "OK");
    EXPECT_EQ (alertWindowsOnDesktop(), 0);
}

TEST_F (ShapeStripTest, LoadPutsTheCurveOnTheBandAsOneNamedStep)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    auto& undo = rig.processor.getUndoManager();
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();

    // Written out of x order; the band gets them sorted.
    const std::vector<CurvePoint> unsorted { { 0.5f, 0.2f, 0.0f }, { 0.0f, 1.0f, -0.5f }, { 0.25f, 0.0f, 0.5f } };
    juce::String error;
    // The stored name has a capital B and the file name doesn't. The undo text checked further
    // down can therefore only match if it comes from inside the file.
    ASSERT_TRUE (CurveFile::save (unsorted, "Bumps", folder.getChildFile ("bumps.pmskiv"), error)) << error;
    startFrom (rig, tenPoints());

    rig.input.click (strip.getLoadButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    const auto& request = chooser.requests.back();
    EXPECT_EQ (request.title, "Load curve");
    EXPECT_EQ (request.initialFile, folder);
    EXPECT_EQ (request.patterns, "*.pmskiv");
    // The same bits as for saving: 1 for open mode plus 4 for files. There is no overwrite
    // warning, since nothing is written.
    EXPECT_EQ (request.flags, 5) << "open mode, files";

    // Taken after the click and before the answer, because the answer is what changes the
    // parameters. changedSince compares against this state to list what the load really moved.
    const auto before = snapshot (rig.processor);
    chooser.choose (folder.getChildFile ("bumps.pmskiv"));
    // Whole points are sorted by x, so y and curvature travel along: the point at x 0.5, first in
    // the file, ends up last with its 0.2 and 0.
    expectSamePoints (rig.content.curve.getPoints(), { { 0.0f, 1.0f, -0.5f }, { 0.25f, 0.0f, 0.5f }, { 0.5f, 0.2f, 0.0f } });
    // Three points replace ten, so slots 3 to 9 must be overwritten with the empty value. Left
    // alone, the tail of the earlier curve would still follow the new points.
    for (int slot = 3; slot < numCurvePoints; ++slot)
        expectSlot (rig.processor, slot, Band::Mid, { 1.0f, 1.0f, 0.0f });
    EXPECT_EQ (rig.content.applied, 1);
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    // The gestures have to match the parameters that changed, no more and no fewer, each begun and
    // ended.
    rig.expectCleanGestures (changedSince (rig.processor, before));
    EXPECT_EQ (undo.getUndoDescription(), "Load curve: Bumps");
    EXPECT_TRUE (undo.undo());
    expectSamePoints (rig.content.curve.getPoints(), tenPoints(), "after one undo");
    // Nothing is left to undo after one step: the load was a single transaction, and startFrom had
    // left none of its own.
    EXPECT_FALSE (undo.canUndo());

    // A cancelled chooser changes nothing.
    rig.gestures.reset();
    rig.input.click (strip.getLoadButton());
    chooser.choose ({});
    expectSamePoints (rig.content.curve.getPoints(), tenPoints());
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    rig.expectCleanGestures ({});
}

// The ten points go on the band once, before the loop, and are never restored. Any case that
// changed the curve, left an undo step or called the apply callback would therefore fail its own
// check and the later ones as well.
TEST_F (ShapeStripTest, BrokenFilesShowTheirMessageAndLeaveTheBand)
{
    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    auto& undo = rig.processor.getUndoManager();
    ChooserStandIn chooser (strip);
    const auto folder = CurveFile::curvesFolder();
    startFrom (rig, tenPoints());

    // Builds a file with the right type around the members given, which must start with a comma:
    // good (",\"version\":1") becomes {"type":"pmskiv.curve","version":1}.
    const auto good = [] (const juce::String& members) { return "{\"type\":\"pmskiv.curve\"" + members + "}"; };
    struct Case
    {
        const char* fileName;
        juce::String text; // nothing written when empty and the file name says "missing"
        juce::String message;
    };
    const juce::String unreadable = "Not a valid .pmskiv file (unreadable JSON).";
    // Some rows differ by a detail. "[1, 2]" is valid JSON but no object, and counts as
    // unreadable. The type is compared with its case. A version written as the text "2" is refused
    // like the number 2. A missing list and an empty one share a message, while a list whose
    // entries are no points has its own.
    const Case cases[] = {
        { "array.pmskiv", "[1, 2]", unreadable },
        { "empty.pmskiv", "", unreadable },
        { "broken.pmskiv", "{\"type\": ", unreadable },
        { "upper.pmskiv", "{\"type\":\"PMSKIV.CURVE\",\"version\":1,\"points\":[{}]}", "Not an Pemo Skiv curve file." },
        { "untyped.pmskiv", "{\"version\":1,\"points\":[{}]}", "Not an Pemo Skiv curve file." },
        { "two.pmskiv", good (",\"version\":2,\"points\":[{}]"), "This curve was saved by a newer version of Pemo Skiv." },
        { "two-text.pmskiv", good (",\"version\":\"2\",\"points\":[{}]"), "This curve was saved by a newer version of Pemo Skiv." },
        { "nopoints.pmskiv", good (",\"version\":1,\"points\":[]"), "That curve file has no breakpoints." },
        { "nolist.pmskiv", good (",\"version\":1"), "That curve file has no breakpoints." },
        { "unusable.pmskiv", good (",\"version\":1,\"points\":[1,\"a\",null]"), "That curve file has no usable breakpoints." },
    };

    // Follows the box of the pass before and turns null when that window is deleted, so it can be
    // tested after the box has been replaced.
    juce::Component::SafePointer<juce::AlertWindow> previous;
    auto expectUntouched = [&] (const juce::String& what) {
        expectSamePoints (rig.content.curve.getPoints(), tenPoints(), what.toStdString());
        EXPECT_FALSE (undo.canUndo()) << what << ": no undo step";
        EXPECT_EQ (rig.content.applied, 0) << what;
        rig.expectCleanGestures ({});
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.fileName);
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithText (c.text));
        // The box is modal: with one open, the answer of a chooser launched before comes in.
        if (strip.getMessageBox() == nullptr)
        {
            // Even cases find no box and go through the button and the chooser. Odd cases find the
            // box of the case before still open and take the direct call.
            rig.input.click (strip.getLoadButton());
            chooser.choose (file);
        }
        else
        {
            strip.loadCurveFrom (file);
            EXPECT_TRUE (previous == nullptr) << "the new box replaced the open one";
        }
        expectBox (strip, c.message, { "OK" });
        previous = strip.getMessageBox();
        expectUntouched (c.fileName);
        // OK is pressed after odd cases only, so that the next even one can click LOAD again. With
        // ten cases the last index is 9, and the loop ends with no box open.
        if (i % 2 == 1)
        {
            pressBoxButton (strip, "OK");
            EXPECT_EQ (strip.getMessageBox(), nullptr);
        }
    }

    // The second path is the curves folder itself. It exists, but it is not a file, so it gets the
    // same message as a file that is gone.
    for (const auto& missing : { folder.getChildFile ("gone.pmskiv"), folder })
    {
        strip.loadCurveFrom (missing);
        expectBox (strip, "File not found: " + missing.getFullPathName(), { "OK" });
        expectUntouched (missing.getFullPathName());
    }
    // Two failures were shown, yet one press clears the desktop, because the second box took the
    // place of the first.
    pressBoxButton (strip, "OK");
    EXPECT_EQ (alertWindowsOnDesktop(), 0);
}

TEST_F (ShapeStripTest, TheFrameworksOwnChooserRoad)
{
    // A native dialog is not made of JUCE components, so the lookups below would find nothing to
    // press.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native file dialog is installed; this road is the framework's own dialog";

    StripRig rig (900, 200);
    auto& strip = rig.content.strip;
    const auto folder = CurveFile::curvesFolder();
    startFrom (rig, tenPoints());
    const auto mine = folder.getChildFile ("mine.pmskiv");
    ASSERT_TRUE (mine.replaceWithText ("an older curve"));

    // SAVE opens a dialog on the proposed file; LOAD replaces it with its own.
    rig.input.click (strip.getSaveButton());
    auto dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0]->getName(), "Save curve");
    auto browsers = onDesktop<juce::FileBrowserComponent>();
    ASSERT_EQ (browsers.size(), 1u);
    EXPECT_TRUE (browsers[0]->isSaveMode());
    // In save mode the browser reports the name in its text box, so the proposal can be read back
    // although no such file exists yet.
    EXPECT_EQ (browsers[0]->getSelectedFile (0), folder.getChildFile ("Mid curve.pmskiv"));

    juce::Component::SafePointer<juce::Component> saveDialog (dialogs[0]);
    // The open dialog is modal and would block a mouse click on the strip. triggerClick goes round
    // that, but it only posts a message, which is why the messages are run next.
    strip.getLoadButton().triggerClick();
    pemo::test::runPendingMessages();
    EXPECT_TRUE (saveDialog == nullptr) << "one chooser at a time";
    // The list has to be collected again: it holds plain pointers, and the dialog the old one
    // pointed to has just been deleted.
    dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0]->getName(), "Load curve");
    EXPECT_EQ (onDesktop<juce::FileBrowserComponent>()[0]->getRoot(), folder);
    answerDialog (*dialogs[0], {}, "Cancel");
    EXPECT_TRUE (onDesktop<juce::FileChooserDialogBox>().empty());
    EXPECT_EQ (strip.getMessageBox(), nullptr);

    // "mine" is new to the dialog, which asks nothing; "mine.pmskiv" is not, so the strip asks.
    rig.input.click (strip.getSaveButton());
    dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    answerDialog (*dialogs[0], "mine", "Save");
    EXPECT_TRUE (onDesktop<juce::FileChooserDialogBox>().empty());
    expectBox (strip, "There's already a file called " + mine.getFullPathName() + ".\n\nDo you want to replace it?",
               { "Replace", "Cancel" });
    EXPECT_EQ (mine.loadFileAsString(), "an older curve");
    pressBoxButton (strip, "Replace");
    auto saved = CurveFile::load (mine);
    ASSERT_TRUE (saved.loaded) << saved.error;
    expectSamePoints (saved.points, tenPoints());

    // Typed with the extension, the dialog's own warning is the only one.
    startFrom (rig, skiv::factoryShapes()[0].shapes[2].points);
    // The band now holds a library shape, while mine.pmskiv holds the ten points of the save
    // before. The comparison at the end can thus tell whether this save reached the file.
    rig.input.click (strip.getSaveButton());
    dialogs = onDesktop<juce::FileChooserDialogBox>();
    ASSERT_EQ (dialogs.size(), 1u);
    answerDialog (*dialogs[0], "mine.pmskiv", "Save");
    auto warnings = onDesktop<juce::AlertWindow>();
    ASSERT_EQ (warnings.size(), 1u) << "the dialog's warning";
    EXPECT_EQ (warnings[0]->getName(), "File already exists");
    // The warning on the desktop belongs to the dialog, so the strip must not report it as its own
    // box.
    EXPECT_EQ (strip.getMessageBox(), nullptr);
    {
        auto* overwrite = buttonOf (*warnings[0], "Overwrite");
        ASSERT_NE (overwrite, nullptr);
        // The warning is a window of its own, so it needs its own input: the one in the rig sends
        // its events to the window of the strip.
        pemo::test::PeerInput input (*warnings[0]);
        input.click (*overwrite);
        // The warning closes, then the dialog, each by a message of its own.
        EXPECT_TRUE (pemo::test::runMessageLoopUntil ([] { return onDesktop<juce::FileChooserDialogBox>().empty(); }));
    }
    EXPECT_EQ (strip.getMessageBox(), nullptr) << "asked once, by the dialog";
    EXPECT_TRUE (onDesktop<juce::FileChooserDialogBox>().empty());
    saved = CurveFile::load (mine);
    ASSERT_TRUE (saved.loaded) << saved.error;
    expectSamePoints (saved.points, skiv::factoryShapes()[0].shapes[2].points);
}

TEST_F (ShapeStripTest, ChooserAnswersAfterTheStripIsGoneDoNothing)
{
    PemoSkivProcessor processor;
    const auto folder = CurveFile::curvesFolder();
    juce::String error;
    // A valid curve file, so that a load which still went ahead would change the points and not
    // merely stop at a bad file.
    ASSERT_TRUE (CurveFile::save ({ { 0.0f, 0.5f, 0.0f } }, "Half", folder.getChildFile ("half.pmskiv"), error));

    ShapeStrip::FileChosen saveAnswer, loadAnswer;
    {
        CurveEditor curve (processor);
        // The callback fails the test if it is ever called, so applying a curve would be caught
        // here as well as by the comparison of points.
        ShapeStrip strip (curve, processor.getUndoManager(), [] { FAIL() << "no strip to apply to"; });
        ChooserStandIn chooser (strip);
        strip.getSaveButton().triggerClick();
        pemo::test::runPendingMessages();
        saveAnswer = std::move (chooser.pending);
        strip.getLoadButton().triggerClick();
        pemo::test::runPendingMessages();
        loadAnswer = std::move (chooser.pending);
        // Calling an empty std::function throws, so both answers must exist before they are used.
        ASSERT_TRUE (saveAnswer != nullptr && loadAnswer != nullptr);
    }
    // The editor from the block is gone, so a temporary one reads the points from the parameters
    // of the processor, which is where the curve lives.
    const auto before = CurveEditor (processor).getPoints();
    saveAnswer (folder.getChildFile ("after.pmskiv"));
    loadAnswer (folder.getChildFile ("half.pmskiv"));
    EXPECT_FALSE (folder.getChildFile ("after.pmskiv").exists());
    expectSamePoints (CurveEditor (processor).getPoints(), before);
    EXPECT_EQ (alertWindowsOnDesktop(), 0);
}
