#pragma once

#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>

// Every test gets its own application-data folder, so files never leak between tests.
class FreshConfigHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File (pemo::test::makeTemporaryFolder ("config"));
        config = std::make_unique<pemo::test::ScopedEnvironmentVariable> ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8());
    }

    void TearDown() override { config.reset(); }

    // Writes the settings file by hand, as a damaged or foreign file would be.
    void writeSettingsText (const juce::String& text)
    {
        ASSERT_TRUE (SkivSettings::settingsFolder().createDirectory().wasOk());
        ASSERT_TRUE (SkivSettings::settingsFile().replaceWithText (text));
    }

    juce::String settingsText() const { return SkivSettings::settingsFile().loadFileAsString(); }

    juce::File folder;

private:
    std::unique_ptr<pemo::test::ScopedEnvironmentVariable> config;
};

// Files may grow to at most this many bytes while it lives: writes beyond fail with EFBIG
// (even for root), which is how a full disk looks to the writer.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
