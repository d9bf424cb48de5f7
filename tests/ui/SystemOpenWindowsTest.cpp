// The opener on Windows refuses what is no absolute Windows path or no secure web address before
// it asks the shell for anything. (What reaches the shell is not observed here: under Wine the
// shell hands links on to the Linux desktop, which a test must not do.)
#include "SystemOpen.h"

#include <gtest/gtest.h>

TEST (SystemOpenOnWindows, OnlyAbsoluteWindowsPathsAreOffered)
{
    for (const char* path : { "", "relative\\folder", "folder/inside", "/unix/style/path", "\\\\", "\\\\\\x",
                              "C:", "C:relative", "1:\\x", "--help" })
    {
        SCOPED_TRACE (path);
        EXPECT_FALSE (pemo::ui::openWithSystem (path));
    }
    // An absolute path that names nothing starts nothing either.
    EXPECT_FALSE (pemo::ui::openWithSystem ("C:\\no such folder\\anywhere"));
    EXPECT_FALSE (pemo::ui::openWithSystem (std::string ("C:\\x\0y", 6)));
}

TEST (SystemOpenOnWindows, RefusedAddressesNeverReachTheShell)
{
    for (const char* address : { "http://example.test/", "file:///C:/Windows/notepad.exe", "C:\\Windows\\notepad.exe",
                                 "notepad", "https://user@example.test/", "https://example.test/ --version", "" })
    {
        SCOPED_TRACE (address);
        EXPECT_FALSE (pemo::ui::isWebAddress (address));
        EXPECT_FALSE (pemo::ui::openLink (address));
    }
    EXPECT_TRUE (pemo::ui::isWebAddress ("https://example.test/page"));
}
