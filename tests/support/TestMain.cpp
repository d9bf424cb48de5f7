// GoogleTest entry for tests that need no JUCE message loop.
#include "TemporaryHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    pemo::test::useTemporaryHome();
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
