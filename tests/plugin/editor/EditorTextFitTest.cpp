// The editor's texts at the two ends of the default window range, 1020 and 816 wide: the canvas
// scales, while the preset browser and the update notice lie over the window at its own size.
// No label or text button has its text cut, and PNGs of each view are written for a person
// to judge (build/screenshots/editor-text-*-1020.png and -816.png).
#include "EditorTestRig.h"
#include "PresetBrowserParts.h"
#include "SkivSettings.h"

#include <functional>

using skiv::test::ScopedUpdateFetcher;

namespace
{
// Labels and text buttons whose text is cut, named with what they show. A text that is too wide
// for its room may be squeezed, as far as drawFittedText goes (labels, and the plug-in's own
// buttons); the kit's buttons and chips end it in an ellipsis at once.
std::vector<std::string> cutTexts (juce::Component& top)
{
    std::vector<std::string> cut;
    const auto check = [&] (const juce::String& text, const juce::Font& font, int room, float squeeze) {
        const float width = font.getStringWidthFloat (text);
        if (width * squeeze > (float) room)
            cut.push_back (("\"" + text + "\" " + juce::String (width, 1) + " px in " + juce::String (room)).toStdString());
    };
    const float fitted = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component) {
        if (! component.isVisible())
            return;
        if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && ! label->isBeingEdited())
            check (label->getText(), label->getLookAndFeel().getLabelFont (*label),
                   label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth(),
                   label->getMinimumHorizontalScale() > 0.0f ? label->getMinimumHorizontalScale() : fitted);
        if (auto* button = dynamic_cast<juce::TextButton*> (&component))
        {
            // The plug-in's buttons set their text 4 px inside a face the shadow makes up to 2 px smaller.
            const bool ownLook = dynamic_cast<PemoSkivLookAndFeel*> (&button->getLookAndFeel()) != nullptr;
            check (button->getButtonText(), button->getLookAndFeel().getTextButtonFont (*button, button->getHeight()),
                   button->getWidth() - (ownLook ? 10 : 8), ownLook ? fitted : 1.0f);
        }
        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (top);
    return cut;
}

bool waitFor (PemoSkivEditor& editor, const std::function<bool()>& condition)
{
    for (int waited = 0; ! condition() && waited < 10000; waited += 10)
    {
        pemo::test::runMessageLoopFor (10);
        editor.tick();
    }
    return condition();
}

void saveView (PemoSkivEditor& editor, const char* view, int width)
{
    std::string cut;
    for (const auto& text : cutTexts (editor))
        cut += "\n  " + text;
    EXPECT_TRUE (cut.empty()) << view << " cuts:" << cut;
    pemo::test::saveScreenshot (pemo::test::paintComponent (editor), juce::String ("editor-text-") + view + "-" + juce::String (width));
}

class EditorTextFit : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (EditorTextFit, TheEditorTheBrowserWithItsSaveCardAndTheThemesPanel)
{
    const int width = GetParam();
    const pemo::test::ScopedConfigHome home;
    SkivSettings::setWindowWidth (width);
    skiv::test::ShownEditorRig rig;
    auto& editor = *rig.editor;
    ASSERT_EQ (editor.getWidth(), width);
    pemo::test::runMessageLoopFor (50);
    saveView (editor, "default", width);

    rig.input.click (editor.getHeaderBar().getSettingsButton());
    ASSERT_NE (editor.getThemePanel(), nullptr);
    saveView (editor, "theme-panel", width);
    rig.input.click (editor.getHeaderBar().getSettingsButton());

    rig.input.click (editor.getHeaderBar().presetBar.getSaveButton());
    pemo::test::runPendingMessages();
    ASSERT_NE (editor.getPresetBrowser(), nullptr);
    auto& browser = *editor.getPresetBrowser();
    ASSERT_TRUE (waitFor (editor, [&] { return browser.getSaveCard().isVisible(); }));
    browser.getSaveCard().getNameField().setText (juce::String::fromUTF8 ("Pr\xc3\xa9sence \xe2\x80\x94 \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"));
    saveView (editor, "save-card", width);
}

TEST_P (EditorTextFit, TheUpdateNotice)
{
    const int width = GetParam();
    const pemo::test::ScopedConfigHome home;
    SkivSettings::setWindowWidth (width);
    ScopedUpdateFetcher fetcher;
    fetcher.reply (200, R"({"success": true, "data": [{"version": "2027.01.2", "descriptionTitle": "Envelope follow for every band",
        "linuxTarballDownloadUrl": "https://example.test/pemo-skiv.tar.gz", "youtubeUrl": "https://example.test/video"}]})");
    PemoSkivProcessor processor;
    std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
    pemo::test::ShownOnDesktop shown (*editor);
    ASSERT_TRUE (waitFor (*editor, [&] { return editor->getUpdatePrompt().isVisible(); }));
    saveView (*editor, "update-notice", width);
}

INSTANTIATE_TEST_SUITE_P (Widths, EditorTextFit, ::testing::Values (1020, 816));
