// What the editor costs the message thread while audio plays: CPU time of the message thread
// per second of wall time with the editor open at 1020 x 662 (and, for comparison, with no
// editor), and the time from creating the editor to the end of its first paint on screen.
// Needs an X display; run by hand after a release build:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/skiv_editor_cost
#include "PemoSkivEditor.h"
#include "PemoSkivProcessor.h"
#include "SharedUpdateClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

double wallMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The message loop as a host runs it: it sleeps until the next event.
void runMessageLoopFor (double milliseconds)
{
    const double end = wallMs() + milliseconds;
    juce::Timer::callAfterDelay ((int) milliseconds + 1, [] {}); // wakes the loop at the end
    while (wallMs() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// Plays noise through the processor in real time, block by block, as a host's audio thread.
class AudioThread
{
public:
    explicit AudioThread (PemoSkivProcessor& p) : processor (p)
    {
        worker = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);
            processor.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    PemoSkivProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread worker;
};

// Stands for the host's window: the editor is its child, and its paintOverChildren marks the
// end of the first paint that included the editor.
class HostWindow : public juce::Component
{
public:
    double firstPaintDoneMs = 0.0;

    void paintOverChildren (juce::Graphics&) override
    {
        if (firstPaintDoneMs == 0.0 && getNumChildComponents() > 0)
            firstPaintDoneMs = wallMs();
    }
};

void setParameter (PemoSkivProcessor& processor, const char* id, float normalised)
{
    if (auto* parameter = processor.getParameterTree().getParameter (id))
        parameter->setValueNotifyingHost (normalised);
}

int run()
{
    PemoSkivProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    // All three bands, so the scope and the spectrum have three lanes to show.
    setParameter (processor, "band_low_active", 1.0f);
    setParameter (processor, "band_high_active", 1.0f);

    HostWindow window;
    window.setSize (PemoSkivEditor::canvasWidth, PemoSkivEditor::canvasHeight);
    window.addToDesktop (0);
    window.setVisible (true);
    runMessageLoopFor (500);

    AudioThread audio (processor);
    constexpr double seconds = 5.0;

    runMessageLoopFor (300);
    double cpu = threadCpuMs(), wall = wallMs();
    runMessageLoopFor (seconds * 1000.0);
    const double idleCpuPerSecond = (threadCpuMs() - cpu) / (wallMs() - wall) * 1000.0;

    const double openStart = wallMs();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    window.addAndMakeVisible (*editor);
    const double constructedMs = wallMs() - openStart;
    while (window.firstPaintDoneMs == 0.0 && wallMs() - openStart < 5000.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    const double firstPaintMs = window.firstPaintDoneMs - openStart;

    runMessageLoopFor (500);
    cpu = threadCpuMs();
    wall = wallMs();
    runMessageLoopFor (seconds * 1000.0);
    const double editorCpuPerSecond = (threadCpuMs() - cpu) / (wallMs() - wall) * 1000.0;

    std::printf ("editor %d x %d, audio playing at %.0f Hz in blocks of %d, three bands\n", editor->getWidth(),
                 editor->getHeight(), sampleRate, blockSize);
    std::printf ("message thread without an editor: %6.1f ms CPU per second\n", idleCpuPerSecond);
    std::printf ("message thread with the editor:   %6.1f ms CPU per second\n", editorCpuPerSecond);
    std::printf ("opening the editor: constructed in %.1f ms, first paint done after %.1f ms\n", constructedMs, firstPaintMs);

    editor.reset();
    window.removeFromDesktop();
    return 0;
}
} // namespace

int main()
{
    // Per-user files go to a folder of our own, and no update check leaves the machine.
    char folder[] = "/tmp/skiv-editor-cost-XXXXXX";
    if (mkdtemp (folder) == nullptr)
        return 1;
    setenv ("HOME", folder, 1);
    setenv ("XDG_CONFIG_HOME", folder, 1);
    setenv ("PEMO_SKIV_UPDATE_CHECK", "off", 1);

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = run();
    }
    juce::File (folder).deleteRecursively();
    return result;
}
