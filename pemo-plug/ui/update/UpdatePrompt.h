#pragma once

#include "UpdateClient.h"
#include "UpdateOverlay.h"

#include <functional>
#include <string>

namespace pemo::ui::update
{
// Decides whether and when the update notice shows. The owner adds the prompt as a hidden child
// over its whole window and ticks it from its timer; when the update client reports a newer
// release that the user has not skipped, the prompt shows it in its overlay, on top. LATER,
// SKIP VERSION, Escape and a click beside the card hide it again (SKIP VERSION remembers the
// version first). Once it has decided, it stays quiet until resetShown. Message thread.
class UpdatePrompt : public juce::Component
{
public:
    // Neither is owned: both outlive the prompt.
    UpdatePrompt (UpdateClient& client, IgnoredVersionStore& store);
    ~UpdatePrompt() override;

    // While set and true, the notice is not shown (the decision waits).
    std::function<bool()> isBlocked;

    // Starts the update client's one automatic check.
    void checkOnce();
    // One look at the client's status: shows the notice when a release waits. While the notice
    // shows, only hands it the keyboard focus once its window has the focus.
    void tick();
    // Lets the next tick decide again (not while the notice shows).
    void resetShown();
    // The overlay re-reads its colours.
    void applyTheme();

    bool hasShown() const noexcept { return shown; }
    const std::string& getShownVersion() const noexcept { return shownVersion; }
    UpdateOverlay& getOverlay() noexcept { return overlay; }

    void resized() override;

private:
    void overlayExited (UpdateOverlay::Exit how);
    void takeFocusWhenTheWindowHasIt();

    UpdateClient& client;
    IgnoredVersionStore& store;
    bool shown = false;
    UpdateOverlay overlay;
    std::string shownVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePrompt)
};
} // namespace pemo::ui::update
