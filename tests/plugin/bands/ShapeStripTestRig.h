#pragma once

// Pieces the shape strip tests share: the strip under a curve editor of a real processor in a
// window that treats clicks as the editor does, a stand-in file chooser, parameter snapshots,
// and ways to find, check and answer the alert windows and the framework's file dialog.
#include "BandsTestRig.h"
#include "CurveEditor.h"
#include "CurveFile.h"
#include "FactoryShapes.h"
#include "ShapeStrip.h"
#include "SkivParameterIds.h"

#include <cmath>
#include <functional>
#include <map>

namespace skiv::test
{
inline constexpr int stripHeight = 38;

// The curve editor over the strip, as the editor places them.
struct StripPanel : juce::Component
{
    explicit StripPanel (PemoSkivProcessor& p)
        : processor (p), curve (p), strip (curve, p.getUndoManager(), [this] {
              ++applied;
              processor.getParameterTree().copyState();
          })
    {
        addAndMakeVisible (curve);
        addAndMakeVisible (strip);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        strip.setBounds (area.removeFromBottom (stripHeight));
        area.removeFromBottom (10);
        curve.setBounds (area);
    }

    PemoSkivProcessor& processor;
    CurveEditor curve;
    int applied = 0;
    ShapeStrip strip;
};

using StripRig = skiv::test::ShownComponent<StripPanel>;

// Stands in for the file chooser: keeps what was asked and answers when the test says so.
struct ChooserStandIn
{
    explicit ChooserStandIn (ShapeStrip& strip)
    {
        strip.chooseFile = [this] (const ShapeStrip::FileRequest& request, ShapeStrip::FileChosen chosen) {
            requests.push_back (request);
            pending = std::move (chosen);
        };
    }

    void choose (const juce::File& file)
    {
        ASSERT_TRUE (pending != nullptr) << "no chooser open";
        auto chosen = std::exchange (pending, nullptr);
        chosen (file);
    }

    std::vector<ShapeStrip::FileRequest> requests;
    ShapeStrip::FileChosen pending;
};

// Ten points unlike any factory shape, as the band's curve before the test.
inline std::vector<CurvePoint> tenPoints()
{
    std::vector<CurvePoint> points;
    for (int i = 0; i < 10; ++i)
        points.push_back ({ (float) i / 10.0f, i % 2 == 0 ? 0.25f : 0.75f, (float) (i - 5) / 10.0f });
    return points;
}

// Positions and levels bit for bit; a curvature may move by a float step through its
// parameter's normalisation.
inline void expectSamePoints (const std::vector<CurvePoint>& actual, const std::vector<CurvePoint>& expected, const std::string& what = {})
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE (actual[i].x == expected[i].x && actual[i].y == expected[i].y && std::abs (actual[i].c - expected[i].c) <= 1.0e-6f)
            << what << " point " << i << ": (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].c << ")";
}

// The band's curve as a fresh state, with nothing to undo.
inline void startFrom (StripRig& rig, const std::vector<CurvePoint>& points)
{
    rig.content.curve.setPoints (points);
    rig.processor.getParameterTree().copyState();
    rig.processor.getUndoManager().clearUndoHistory();
    rig.gestures.reset();
    rig.content.applied = 0;
}

inline CurvePoint slotOf (PemoSkivProcessor& processor, int slot, int band)
{
    const auto suffix = bandSuffix (band);
    return { skiv::test::valueOf (processor, pointXParameterId (slot) + suffix),
             skiv::test::valueOf (processor, pointYParameterId (slot) + suffix),
             skiv::test::valueOf (processor, pointCParameterId (slot) + suffix) };
}

inline void expectSlot (PemoSkivProcessor& processor, int slot, int band, CurvePoint expected)
{
    const auto actual = slotOf (processor, slot, band);
    EXPECT_TRUE (actual.x == expected.x && actual.y == expected.y && actual.c == expected.c)
        << "slot " << slot << ": (" << actual.x << ", " << actual.y << ", " << actual.c << ")";
}

// Every parameter's normalised value by id.
inline std::map<juce::String, float> snapshot (PemoSkivProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// The ids whose value differs from the snapshot, in parameter order.
inline juce::StringArray changedSince (PemoSkivProcessor& processor, const std::map<juce::String, float>& before)
{
    juce::StringArray changed;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (before.at (ranged->getParameterID()) != ranged->getValue())
                changed.add (ranged->getParameterID());
    return changed;
}

inline juce::TextButton* buttonOf (juce::Component& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

inline juce::StringArray buttonTextsOf (juce::Component& box)
{
    juce::StringArray texts;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

inline int alertWindowsOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}

// The box the strip shows: "Pemo Skiv", the warning icon, the message and these buttons.
inline void expectBox (ShapeStrip& strip, const juce::String& message, const juce::StringArray& buttons)
{
    auto* box = strip.getMessageBox();
    ASSERT_NE (box, nullptr) << "no box for: " << message;
    EXPECT_EQ (box->getName(), "Pemo Skiv");
    EXPECT_EQ (box->getDescription(), "Pemo Skiv. " + message);
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttonTextsOf (*box), buttons);
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (alertWindowsOnDesktop(), 1);
}

// Presses a button of the strip's box through the box's own window, as a user does.
inline void pressBoxButton (ShapeStrip& strip, const juce::String& text)
{
    auto* box = strip.getMessageBox();
    ASSERT_NE (box, nullptr);
    auto* button = buttonOf (*box, text);
    ASSERT_NE (button, nullptr) << text;
    pemo::test::PeerInput input (*box);
    input.click (*button);
    pemo::test::runPendingMessages();
}

// The components of a type on the desktop, top-level windows first, then their children.
template <typename Type>
inline std::vector<Type*> onDesktop()
{
    std::vector<Type*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (auto* match = dynamic_cast<Type*> (&c))
            found.push_back (match);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        visit (*desktop.getComponent (i));
    return found;
}

// The framework's own file dialog, where no native one is installed: types the name and presses
// the button with that text, through the dialog's window.
inline void answerDialog (juce::FileChooserDialogBox& dialog, const juce::String& fileName, const juce::String& buttonText)
{
    std::vector<juce::Component*> all;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        all.push_back (&c);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (dialog);
    juce::TextButton* button = nullptr;
    for (auto* c : all)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (c); browser != nullptr && fileName.isNotEmpty())
            browser->setFileName (fileName);
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == buttonText)
            button = b;
    }
    ASSERT_NE (button, nullptr) << buttonText;
    pemo::test::PeerInput input (dialog);
    input.click (*button);
    pemo::test::runPendingMessages();
}

// Every test starts with an empty application-data folder (so no curve files) and with the
// first category as the one chosen last.
class ShapeStripTest : public ::testing::Test
{
protected:
    void SetUp() override { ShapeStrip::lastCategory = 0; }
    void TearDown() override { ShapeStrip::lastCategory = 0; }

    pemo::test::ScopedConfigHome config;
};
} // namespace skiv::test
