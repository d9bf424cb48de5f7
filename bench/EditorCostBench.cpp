// What the editor costs the message thread, as a host shows it: the built VST3 loaded through
// JUCE's VST3 hosting, its editor embedded in a window of the host's on the X display, and an
// audio thread processing blocks in real time. For each window width it prints the message
// thread's CPU time per second of wall time (CLOCK_THREAD_CPUTIME_ID, read on the message
// thread) with noise playing through three bands, with silence playing (the bands' curves keep
// cycling) and with no blocks processed at all, and the time from asking for the editor to its
// first picture on screen (read back from the X server). The same is measured for the
// plug-in's classes linked into this program, the editor a child of a window of ours: the
// difference between the two is what hosting adds.
//
// Needs an X display large enough for the widest window; run by hand after a release build:
//   xvfb-run -a -s "-screen 0 2200x1400x24" build/bench/skiv_editor_cost [--seconds=5]
//       [--widths=816,1020,1530,2040] [--hosted-only | --in-process-only] [--bundle=other.vst3]
//       [--depth=0.4] (every band's depth: at 1 the gain lines span the scope's lanes)
#include "PemoSkivProcessor.h"
#include "SkivParameterIds.h"
#include "SkivSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int canvasWidth = 1020, canvasHeight = 662;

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

// Message-thread CPU milliseconds per second of wall time, over the given time.
double messageThreadCostOver (double milliseconds)
{
    const double cpu = threadCpuMs(), wall = wallMs();
    runMessageLoopFor (milliseconds);
    return (threadCpuMs() - cpu) / (wallMs() - wall) * 1000.0;
}

// Plays noise or silence through the processor in real time, block by block, as a host's
// audio thread does.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& p) : processor (p)
    {
        worker = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
    }

    // Silence instead of noise; no blocks at all while stopped, as a host's stopped transport
    // that stops processing.
    std::atomic<bool> silent { false }, stopped { false };

private:
    void run()
    {
        const int channels = std::max ({ processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(), 2 });
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        while (! stop)
        {
            next += period;
            if (stopped)
            {
                std::this_thread::sleep_until (next);
                continue;
            }
            const bool quiet = silent.load();
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, quiet ? 0.0f : (random.nextFloat() * 2.0f - 1.0f) * 0.3f);
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread worker;
};

// The host's window at the screen's top left, filled with a colour the editor never paints and
// sized to the editor it holds.
class HostWindow : public juce::Component
{
public:
    static constexpr juce::uint32 fill = 0xFFFF00FF;

    HostWindow()
    {
        setOpaque (true);
        setBounds (0, 0, 200, 200);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }

    void show (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (0, 0);
        childBoundsChanged (&editor);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (fill)); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != nullptr)
            setSize (child->getWidth(), child->getHeight());
    }
};

// Pixels of the X screen, read back from the server over a connection of our own.
class ScreenPixels
{
public:
    ScreenPixels() : display (XOpenDisplay (nullptr)) {}
    ~ScreenPixels()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    juce::Rectangle<int> screen() const
    {
        return { DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) };
    }

    juce::uint32 at (juce::Point<int> p) const
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const auto pixel = (juce::uint32) XGetPixel (image, 0, 0) & 0xFFFFFFu;
        XDestroyImage (image);
        return pixel;
    }

private:
    Display* display;
};

// Points of the editor's background (between and beside the cards) in canvas coordinates: once
// they all show the background colour, the editor's first picture is on screen.
const juce::Point<float> backgroundPoints[] = { { 3.0f, 300.0f }, { 500.0f, 355.0f }, { 1016.0f, 600.0f }, { 3.0f, 657.0f } };

std::vector<juce::Point<int>> backgroundPixels (juce::Rectangle<int> window)
{
    const float scale = std::min ((float) window.getWidth() / canvasWidth, (float) window.getHeight() / canvasHeight);
    std::vector<juce::Point<int>> pixels;
    for (auto p : backgroundPoints)
        pixels.push_back ((p * scale).toInt() + window.getPosition());
    return pixels;
}

bool showsColour (const ScreenPixels& screen, const std::vector<juce::Point<int>>& pixels, juce::uint32 colour)
{
    for (auto p : pixels)
        if (screen.at (p) != colour)
            return false;
    return true;
}

// Sets a parameter by its string id, on a hosted instance through the VST3 id the wrapper gives it.
void setParameter (juce::AudioProcessor& processor, const juce::String& id, float normalised)
{
    const auto vst3Id = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* parameter : processor.getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto* own = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if ((hosted != nullptr && hosted->getParameterID() == vst3Id) || (own != nullptr && own->paramID == id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
            return;
        }
    }
    std::fprintf (stderr, "no parameter %s\n", id.toRawUTF8());
}

std::unique_ptr<juce::AudioProcessor> loadHosted (const juce::String& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);
    if (found.isEmpty())
    {
        std::fprintf (stderr, "no plug-in in %s\n", bundle.toRawUTF8());
        return {};
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
    return instance;
}

struct Options
{
    juce::String bundle = PEMO_SKIV_VST3_BUNDLE;
    double seconds = 5.0;
    std::vector<int> widths { 816, 1020, 1530, 2040 };
    bool hosted = true, inProcess = true;
    double depth = -1.0; // the parameter's default
};

struct Figures
{
    int width = 0, height = 0;
    double firstPaintMs = 0.0, noise = 0.0, silence = 0.0, stopped = 0.0;
};

class Run
{
public:
    Run (juce::AudioProcessor& p, const ScreenPixels& s) : processor (p), screen (s) {}

    // Opens an editor once, for what the first opening in a process loads, and learns the
    // background colour from it: the one colour its background points show once they show
    // neither the host window's fill nor what the screen showed there before (on a busy
    // machine the window may take longer than a second to be mapped and painted).
    bool warmUp()
    {
        SkivSettings::setWindowWidth (canvasWidth);
        const auto pixels = backgroundPixels ({ canvasWidth, canvasHeight });
        const auto before = screen.at (pixels.front());
        auto editor = open();
        runMessageLoopFor (1000);
        const double start = wallMs();
        bool found = false;
        while (! found && wallMs() - start < 10000.0)
        {
            background = screen.at (pixels.front());
            found = background != (HostWindow::fill & 0xFFFFFFu) && background != before && showsColour (screen, pixels, background);
            if (! found)
                runMessageLoopFor (50);
        }
        close (std::move (editor));
        if (! found)
        {
            std::fprintf (stderr, "the editor's background was not found on screen\n");
            return false;
        }
        return true;
    }

    double withoutEditor (double seconds)
    {
        runMessageLoopFor (300);
        return messageThreadCostOver (seconds * 1000.0);
    }

    Figures measure (int width, double seconds)
    {
        SkivSettings::setWindowWidth (width);
        audio.silent = false;

        Figures f;
        const double start = wallMs();
        auto editor = open();
        const auto pixels = backgroundPixels (editor->getBounds());
        while (! showsColour (screen, pixels, background))
        {
            if (wallMs() - start > 10000.0)
            {
                std::fprintf (stderr, "no picture seen at width %d after 10 s\n", width);
                break;
            }
            juce::dispatchNextMessageOnSystemQueue (true);
        }
        f.firstPaintMs = showsColour (screen, pixels, background) ? wallMs() - start : -1.0;
        f.width = editor->getWidth();
        f.height = editor->getHeight();

        runMessageLoopFor (500);
        f.noise = messageThreadCostOver (seconds * 1000.0);

        // The scope's lanes and the spectrum fill with silence before it is measured.
        audio.silent = true;
        runMessageLoopFor (2500);
        f.silence = messageThreadCostOver (seconds * 1000.0);

        audio.stopped = true;
        runMessageLoopFor (500);
        f.stopped = messageThreadCostOver (seconds * 1000.0);
        audio.stopped = false;
        audio.silent = false;

        close (std::move (editor));
        return f;
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        window.show (*editor);
        return editor;
    }

    void close (std::unique_ptr<juce::AudioProcessorEditor> editor)
    {
        window.removeAllChildren();
        editor.reset();
        runMessageLoopFor (200);
    }

    juce::AudioProcessor& processor;
    const ScreenPixels& screen;
    HostWindow window;
    AudioThread audio { processor };
    juce::uint32 background = 0;
};

void report (const char* mode, double idle, const std::vector<Figures>& rows)
{
    std::printf ("\n%s; message thread without an editor: %.1f ms CPU per second\n", mode, idle);
    std::printf ("  window        scale    ms/s with noise   with silence   stopped   first paint ms\n");
    for (const auto& f : rows)
        std::printf ("  %4d x %-4d   %4.2f    %10.1f       %8.1f    %6.1f      %8s\n", f.width, f.height,
                     std::min ((float) f.width / canvasWidth, (float) f.height / canvasHeight), f.noise, f.silence,
                     f.stopped, f.firstPaintMs >= 0.0 ? juce::String (f.firstPaintMs, 1).toRawUTF8() : "-");
    std::fflush (stdout);
}

bool measureMode (const char* mode, juce::AudioProcessor& processor, const ScreenPixels& screen, const Options& options)
{
    processor.prepareToPlay (sampleRate, blockSize);
    // All three bands, so the scope and the spectrum have three lanes to show.
    setParameter (processor, "band_low_active", 1.0f);
    setParameter (processor, "band_high_active", 1.0f);
    if (options.depth >= 0.0)
        for (int band = 0; band < 3; ++band)
            setParameter (processor, bandParameterId ("skiv_depth", band), (float) options.depth);

    std::vector<Figures> rows;
    double idle = 0.0;
    {
        Run run (processor, screen);
        if (! run.warmUp())
            return false;
        idle = run.withoutEditor (options.seconds);
        for (int width : options.widths)
            rows.push_back (run.measure (width, options.seconds));
    }
    processor.releaseResources();
    report (mode, idle, rows);
    return std::all_of (rows.begin(), rows.end(), [] (const Figures& f) { return f.firstPaintMs >= 0.0; });
}

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWith ("--seconds="))
            options.seconds = std::max (arg.fromFirstOccurrenceOf ("=", false, false).getDoubleValue(), 0.5);
        else if (arg.startsWith ("--widths="))
        {
            options.widths.clear();
            for (const auto& w : juce::StringArray::fromTokens (arg.fromFirstOccurrenceOf ("=", false, false), ",", ""))
                options.widths.push_back (w.getIntValue());
        }
        else if (arg.startsWith ("--depth="))
            options.depth = juce::jlimit (0.0, 1.0, arg.fromFirstOccurrenceOf ("=", false, false).getDoubleValue());
        else if (arg.startsWith ("--bundle="))
            options.bundle = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (arg == "--hosted-only")
            options.inProcess = false;
        else if (arg == "--in-process-only")
            options.hosted = false;
    }
    return options;
}

int run (const Options& options)
{
    ScreenPixels screen;
    if (! screen.isOpen())
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    const int widest = *std::max_element (options.widths.begin(), options.widths.end());
    const int tallest = juce::roundToInt ((float) widest * canvasHeight / canvasWidth);
    if (! screen.screen().contains (juce::Rectangle<int> (widest, tallest)))
    {
        std::fprintf (stderr, "the screen is smaller than %d x %d\n", widest, tallest);
        return 1;
    }

    std::printf ("audio at %.0f Hz in blocks of %d, three bands, %.1f s per figure\n", sampleRate, blockSize, options.seconds);
    if (options.depth >= 0.0)
        std::printf ("every band's depth %.2f\n", options.depth);
    // A window's pending repaints are painted on its peer's vertical-blank timer: the display's
    // refresh rate, or 100 Hz where the display reports none.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double refresh = display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;
    std::printf ("display refresh rate: %s\n", refresh > 0.0 ? (juce::String (refresh, 1) + " Hz").toRawUTF8() : "not reported");
    bool ok = true;
    if (options.hosted)
    {
        auto plugin = loadHosted (options.bundle);
        ok = plugin != nullptr && measureMode ("the built VST3 in JUCE's VST3 hosting", *plugin, screen, options);
    }
    if (options.inProcess)
    {
        PemoSkivProcessor processor;
        ok = measureMode ("the plug-in's classes in this program", processor, screen, options) && ok;
    }
    return ok ? 0 : 1;
}
} // namespace

// Each way of showing the editor in a process of its own: the hosted module's JUCE, threads and
// windows leave nothing behind for the other.
int runEachInItsOwnProcess (int argc, char** argv)
{
    int result = 0;
    for (const char* only : { "--hosted-only", "--in-process-only" })
    {
        std::vector<char*> args (argv, argv + argc);
        args.push_back (const_cast<char*> (only));
        args.push_back (nullptr);
        std::fflush (stdout);
        pid_t child = 0;
        int status = 0;
        if (posix_spawn (&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0
            || waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            result = 1;
    }
    return result;
}

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    if (options.hosted && options.inProcess)
        return runEachInItsOwnProcess (argc, argv);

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
        result = run (options);
    }
    juce::File (folder).deleteRecursively();
    return result;
}
