#include "UpdatePrompt.h"

namespace pemo::ui::update
{
UpdatePrompt::UpdatePrompt (UpdateClient& c, IgnoredVersionStore& s) : client (c), store (s)
{
    addAndMakeVisible (overlay);
    setVisible (false);
    overlay.onExit = [this] (UpdateOverlay::Exit how) { overlayExited (how); };
}

UpdatePrompt::~UpdatePrompt() = default;

void UpdatePrompt::checkOnce()
{
    client.checkOnce();
}

void UpdatePrompt::tick()
{
    if (isVisible())
    {
        takeFocusWhenTheWindowHasIt();
        return;
    }
    if (shown)
        return;

    const auto status = client.getStatus();
    const bool blocked = isBlocked && isBlocked();
    if (status.state != UpdateStatus::available || status.releases.empty() || blocked)
        return;

    // Decided: a skipped release stays quiet too, until the owner resets the prompt.
    shown = true;
    const auto& newest = status.releases.front();
    if (newest.version == store.getIgnoredVersion())
        return;

    shownVersion = newest.version;
    overlay.showRelease (newest, client.currentVersion());
    setVisible (true);
    toFront (true);
    overlay.grabKeyboardFocus();
}

void UpdatePrompt::takeFocusWhenTheWindowHasIt()
{
    // A window without the focus gives none to its children: a notice that came up while the
    // user was in another window would miss Escape once they came back. Only a window that has
    // the focus is asked, so the host's other windows never lose theirs to the notice.
    if (overlay.hasKeyboardFocus (true))
        return;
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
        overlay.grabKeyboardFocus();
}

void UpdatePrompt::resetShown()
{
    // While the notice is up it stays decided: were the flag cleared now, the tick after LATER
    // would show the same release straight back.
    if (! isVisible())
        shown = false;
}

void UpdatePrompt::applyTheme()
{
    overlay.applyTheme();
}

void UpdatePrompt::resized()
{
    overlay.setBounds (getLocalBounds());
}

void UpdatePrompt::overlayExited (UpdateOverlay::Exit how)
{
    if (how == UpdateOverlay::Exit::skipVersion)
        store.setIgnoredVersion (shownVersion);
    setVisible (false);
}
} // namespace pemo::ui::update
