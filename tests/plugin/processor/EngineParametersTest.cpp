#include "EngineParameters.h"
#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

// The engine tests run on a stand-in for the parameter tree; it must hold the same parameters
// with the same defaults as the real layout.
TEST (EngineParameters, MatchTheParameterLayout)
{
    PemoSkivProcessor processor;
    pemo::test::EngineParameters standIn;
    auto& tree = processor.getParameterTree();

    const auto ids = standIn.ids();
    EXPECT_EQ (ids.size(), (size_t) processor.getParameters().size());
    for (const auto& id : ids)
    {
        const auto* raw = tree.getRawParameterValue (id);
        ASSERT_NE (raw, nullptr) << id;
        EXPECT_NEAR (raw->load(), standIn.get (id), 1.0e-4f * std::max (1.0f, std::abs (standIn.get (id)))) << id;
    }
}
