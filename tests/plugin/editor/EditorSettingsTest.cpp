// What an opening editor reads of the settings: the file once, whatever it takes from it.
#include "EditorTestRig.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace
{
// Counts the times the file is opened, by anyone, from its making on, until the file is
// replaced.
class OpenCounter
{
public:
    explicit OpenCounter (const juce::File& file)
        : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            // With the closes between them, two opens are two events: the kernel merges an event
            // into an identical one still unread.
            inotify_add_watch (fd, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE);
    }

    ~OpenCounter()
    {
        if (fd >= 0)
            ::close (fd);
    }

    // The opens since the last call; the kernel queues them as they happen.
    int take()
    {
        int opens = 0;
        alignas (inotify_event) std::array<char, 4096> buffer {};
        for (ssize_t got; (got = ::read (fd, buffer.data(), buffer.size())) > 0;)
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer.data() + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
            }
        return opens;
    }

private:
    int fd;
};
} // namespace

TEST (EditorSettings, AnOpeningReadsTheSettingsFileOnce)
{
    const pemo::test::ScopedConfigHome home;
    ASSERT_TRUE (SkivSettings::setWindowWidth (1200));
    skiv::test::ScopedUpdateFetcher fetcher;
    PemoSkivProcessor processor;

    // The first of a process takes the theme too.
    for (int editors = 0; editors < 2; ++editors)
    {
        OpenCounter opens (SkivSettings::settingsFile());
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (opens.take(), 1) << "editor " << editors;
        EXPECT_EQ (editor->getWidth(), 1200);
    }
}
