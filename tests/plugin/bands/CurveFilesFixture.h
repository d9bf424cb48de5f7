#pragma once

// A fresh application-data folder per test for the curve-file tests, with the files they write.
#include "CurveFile.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>

inline const juce::String unreadable = "Not a valid .pmskiv file (unreadable JSON).";

class CurveFiles : public ::testing::Test
{
protected:
    juce::File write (const juce::String& text, const juce::String& fileName = "curve.pmskiv") const
    {
        const auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }

    juce::File writeBytes (const juce::MemoryBlock& bytes, const juce::String& fileName = "curve.pmskiv") const
    {
        const auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // Only the failure fields: a failed load carries its message and nothing else.
    static void expectFailure (const CurveFile::LoadResult& result, const juce::String& message, const std::string& label)
    {
        EXPECT_FALSE (result.loaded) << label;
        EXPECT_EQ (result.error, message) << label;
        EXPECT_TRUE (result.name.isEmpty()) << label;
        EXPECT_TRUE (result.points.empty()) << label;
    }

    pemo::test::ScopedConfigHome config;
    const juce::File folder { config.path() };
};
