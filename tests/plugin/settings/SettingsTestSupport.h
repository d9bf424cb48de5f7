#pragma once

#include "FileSizeLimit.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"
#include "WorkTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>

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

    // Something in the settings file's place that is no settings file.
    struct UnreadableSettings
    {
        const char* label;
        std::function<void()> make;
    };

    // Each is read as the defaults, quickly (the editor reads its settings on the message
    // thread), and the next save puts a settings file in its place.
    void expectDefaultsAtOnceUntilTheNextSave (std::initializer_list<UnreadableSettings> cases)
    {
        const auto path = SkivSettings::settingsFile().getFullPathName().toStdString();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            std::filesystem::remove (path);
            ASSERT_TRUE (SkivSettings::settingsFolder().createDirectory().wasOk());
            c.make();

            EXPECT_LT (pemo::test::threadMilliseconds ([]
            {
                EXPECT_EQ (SkivSettings::getWindowWidth(), 0);
                EXPECT_EQ (SkivSettings::getTheme(), skiv::theme::ThemeConfig());
                EXPECT_EQ (SkivSettings::load()->getProperties().size(), 0);
            }), 100.0);

            EXPECT_TRUE (SkivSettings::setWindowWidth (1000));
            EXPECT_TRUE (std::filesystem::is_regular_file (std::filesystem::symlink_status (path)));
            EXPECT_EQ (SkivSettings::getWindowWidth(), 1000);
        }
    }

    pemo::test::ScopedConfigHome config;
    const juce::File folder { config.path() };
};

using pemo::test::ScopedFileSizeLimit;
