// The tag editor's index of its tags: which tag folds as a text does, over a list it does not
// own, through growth and a rebuild after a removal.
#include "FoldedTagIndex.h"

#include <gtest/gtest.h>

using pemo::ui::presets::FoldedTagIndex;

TEST (FoldedTagIndex, FindsTheTagThatFoldsAsTheTextDoesAndRefusesASecondOne)
{
    std::vector<std::string> tags { "Warm", "Bass", "pad\xc3\xa9" };
    FoldedTagIndex index;
    for (size_t i = 0; i < tags.size(); ++i)
        ASSERT_TRUE (index.insert (tags, i));

    EXPECT_EQ (index.find (tags, "warm"), 0u);
    EXPECT_EQ (index.find (tags, "BASS"), 1u);
    EXPECT_EQ (index.find (tags, "PAD\xc3\xa9"), 2u);
    EXPECT_EQ (index.find (tags, "PAD\xc3\x89"), FoldedTagIndex::none) << "only A-Z fold";
    EXPECT_EQ (index.find (tags, "War"), FoldedTagIndex::none);

    tags.push_back ("WARM");
    EXPECT_FALSE (index.insert (tags, 3));
    EXPECT_EQ (index.find (tags, "Warm"), 0u);
}

TEST (FoldedTagIndex, KeepsEveryTagAsItGrowsAndAfterARebuild)
{
    std::vector<std::string> tags;
    FoldedTagIndex index;
    for (int i = 0; i < 5'000; ++i)
    {
        tags.push_back ("Tag " + std::to_string (i));
        ASSERT_TRUE (index.insert (tags, tags.size() - 1));
    }
    for (int i = 0; i < 5'000; i += 97)
        ASSERT_EQ (index.find (tags, "tag " + std::to_string (i)), size_t (i));

    // One taken from the middle: the positions after it move, and the index is built again.
    tags.erase (tags.begin() + 10);
    index.rebuild (tags);
    EXPECT_EQ (index.find (tags, "tag 10"), FoldedTagIndex::none);
    EXPECT_EQ (index.find (tags, "tag 11"), 10u);
    EXPECT_EQ (index.find (tags, "tag 4999"), 4'998u);

    // A rebuild keeps the first of those that fold alike.
    tags.push_back ("TAG 3");
    index.rebuild (tags);
    EXPECT_EQ (index.find (tags, "tag 3"), 3u);

    index.clear();
    EXPECT_EQ (index.find (tags, "tag 3"), FoldedTagIndex::none);
}
