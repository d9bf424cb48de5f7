// What a pass of the folder sync knows of a root: paths found by their exact bytes, through
// the table's growth, each with its stamp and whether the walk met it.
#include "KnownFiles.h"

#include <gtest/gtest.h>

using pemo::db::FileStamp;
using pemo::db::KnownFiles;

TEST (KnownFiles, FindsEveryPathByItsExactBytesWithItsStampAndWhetherItWasSeen)
{
    KnownFiles known;
    EXPECT_EQ (known.find ("/p/a.pmskivpreset"), KnownFiles::none);
    for (int i = 0; i < 3'000; ++i)
        known.add ("/presets/Folder " + std::to_string (i % 7) + "/P" + std::to_string (i) + ".pmskivpreset", FileStamp { 100 + i, i });
    ASSERT_EQ (known.size(), 3'000u);

    for (int i = 0; i < 3'000; i += 37)
    {
        const auto path = "/presets/Folder " + std::to_string (i % 7) + "/P" + std::to_string (i) + ".pmskivpreset";
        const auto position = known.find (path);
        ASSERT_NE (position, KnownFiles::none) << path;
        EXPECT_EQ (known.pathAt (position), path);
        EXPECT_EQ (known.stampAt (position).mtime, 100 + i);
        EXPECT_EQ (known.stampAt (position).sizeBytes, i);
        EXPECT_FALSE (known.wasSeen (position));
    }
    EXPECT_EQ (known.find ("/presets/Folder 0/p0.pmskivpreset"), KnownFiles::none) << "letter case counts";
    EXPECT_EQ (known.find ("/presets/Folder 0/P0.pmskivpreset "), KnownFiles::none);

    known.setSeen ("/presets/Folder 1/P1.pmskivpreset", true);
    known.setSeen ("/presets/Folder 2/P2.pmskivpreset", true);
    known.setSeen ("/presets/Folder 2/P2.pmskivpreset", false);
    known.setSeen ("/elsewhere/Unknown.pmskivpreset", true);   // not known: nothing to mark
    EXPECT_TRUE (known.wasSeen (known.find ("/presets/Folder 1/P1.pmskivpreset")));
    EXPECT_FALSE (known.wasSeen (known.find ("/presets/Folder 2/P2.pmskivpreset")));
    EXPECT_EQ (known.size(), 3'000u);
}
