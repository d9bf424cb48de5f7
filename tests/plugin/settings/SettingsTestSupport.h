#pragma once

#include "FileSizeLimit.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

// Every test gets its own application-data folder, so files never leak between tests.
class FreshConfigHome : public ::testing::Test
{
protected:
    // Writes the settings file by hand, as a damaged or foreign file would be.
    void writeSettingsText (const juce::String& text)
    {
        ASSERT_TRUE (SkivSettings::settingsFolder().createDirectory().wasOk());
        ASSERT_TRUE (SkivSettings::settingsFile().replaceWithText (text));
    }

    juce::String settingsText() const { return SkivSettings::settingsFile().loadFileAsString(); }

    pemo::test::ScopedConfigHome config;
    const juce::File folder { config.path() };
};

using pemo::test::ScopedFileSizeLimit;
