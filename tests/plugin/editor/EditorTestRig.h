#pragma once

// Pieces the editor tests share: update checks that never leave the process, and an editor of
// a real processor, on the desktop when input goes through its peer.
#include "GuiHarness.h"
#include "PemoSkivEditor.h"
#include "PemoSkivProcessor.h"
#include "SharedUpdateClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skiv::test
{
// While it lives, update clients made in this process fetch through it: it records every
// address asked for and answers with the reply set (by default a fetch that fails). Make it
// before the processors, whose shared client takes its fetcher when it is made. Held, it
// answers only once released (or the client gives up), for a test that needs to act before
// the answer is in.
class ScopedUpdateFetcher
{
public:
    ScopedUpdateFetcher()
    {
        previous = skiv::setUpdateFetcherFactory ([state = state] {
            return [state] (const std::string& url, const std::function<bool()>& isCancelled) {
                std::unique_lock lock (state->mutex);
                state->urls.push_back (url);
                // Cancelling is asked, not signalled: look again now and then.
                while (state->held && ! isCancelled())
                    state->released.wait_for (lock, std::chrono::milliseconds (10));
                return state->reply;
            };
        });
    }

    ~ScopedUpdateFetcher()
    {
        release();
        skiv::setUpdateFetcherFactory (std::move (previous));
    }

    void reply (int status, std::string body)
    {
        const std::lock_guard lock (state->mutex);
        state->reply = { true, status, std::move (body) };
    }

    void hold()
    {
        const std::lock_guard lock (state->mutex);
        state->held = true;
    }

    void release()
    {
        {
            const std::lock_guard lock (state->mutex);
            state->held = false;
        }
        state->released.notify_all();
    }

    std::vector<std::string> urls() const
    {
        const std::lock_guard lock (state->mutex);
        return state->urls;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        bool held = false;
        std::vector<std::string> urls;
        pemo::ui::update::FetchResult reply;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
    skiv::UpdateFetcherFactory previous;
};

// A processor and its editor, made as a host makes them.
struct EditorRig
{
    EditorRig() { processor.getUndoManager().clearUndoHistory(); }

    ScopedUpdateFetcher fetcher;
    PemoSkivProcessor processor;
    std::unique_ptr<PemoSkivEditor> editor { static_cast<PemoSkivEditor*> (processor.createEditor()) };
};

// The same on the desktop, with input through the window's peer.
struct ShownEditorRig : EditorRig
{
    pemo::test::ShownOnDesktop shown { *editor };
    pemo::test::PeerInput input { *editor };
};

// A transparent child laid over a window that notes what each paint of the window covered: a
// repaint anywhere under it paints it too, clipped to the repainted region.
class PaintProbe : public juce::Component
{
public:
    explicit PaintProbe (juce::Component& window)
    {
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (true);
        window.addAndMakeVisible (*this);
        setBounds (window.getLocalBounds());
    }

    ~PaintProbe() override
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        // The clip is a list of rectangles: count the columns it really touches.
        for (int x = 0; x < getWidth(); ++x)
            if (g.clipRegionIntersects ({ x, 0, 1, getHeight() }))
                ++columns;
        area = area.getUnion (g.getClipBounds());
    }

    void reset()
    {
        paints = columns = 0;
        area = {};
    }

    int paints = 0;
    int columns = 0;
    juce::Rectangle<int> area;
};

inline juce::RangedAudioParameter& parameter (PemoSkivProcessor& processor, const juce::String& id)
{
    auto* found = processor.getParameterTree().getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *found;
}

// Writes a normalised value as a host would, inside a gesture.
inline void setNormalised (PemoSkivProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (value);
    p.endChangeGesture();
}
} // namespace skiv::test
