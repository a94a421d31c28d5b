// The two forms of version comparison differ exactly where a file's version
// float equals a threshold: widened to double, 2.287f lies below 2.287 and
// 2.173f above 2.173, while float against float they are equal.
#include "engine/scene/version_gate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

TEST(VersionGate, BothFormsAtAndAroundAThreshold)
{
    struct Case {
        float version;
        double threshold;
        bool above, atLeast, below, atMost;     // widened to double
        bool aboveF, atLeastF, belowF;          // float against float
    };
    const Case cases[] = {
        // The float rounds down: widened it stays below the double.
        {2.287f, 2.287, false, false, true, true, false, true, false},
        // The float rounds up: widened it passes the double.
        {2.173f, 2.173, true, true, false, false, false, true, false},
        {2.233f, 2.233, true, true, false, false, false, true, false},
        {2.077f, 2.077, false, false, true, true, false, true, false},
        // Either side of a threshold both forms agree.
        {2.286f, 2.287, false, false, true, true, false, false, true},
        {2.288f, 2.287, true, true, false, false, true, true, false},
        {1.79f, 1.8, false, false, true, true, false, false, true},
        {2.296f, 1.8, true, true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        const float f = static_cast<float>(c.threshold);
        EXPECT_EQ(VersionAbove(c.version, c.threshold), c.above) << c.version << " " << c.threshold;
        EXPECT_EQ(VersionAtLeast(c.version, c.threshold), c.atLeast) << c.version << " " << c.threshold;
        EXPECT_EQ(VersionBelow(c.version, c.threshold), c.below) << c.version << " " << c.threshold;
        EXPECT_EQ(VersionAtMost(c.version, c.threshold), c.atMost) << c.version << " " << c.threshold;
        EXPECT_EQ(VersionAboveF(c.version, f), c.aboveF) << c.version << " " << c.threshold;
        EXPECT_EQ(VersionAtLeastF(c.version, f), c.atLeastF) << c.version << " " << c.threshold;
        EXPECT_EQ(VersionBelowF(c.version, f), c.belowF) << c.version << " " << c.threshold;
    }
    // A file of exactly 2.233 keeps the tri-mesh settings in its stream
    // header; anything newer keeps them in the node.
    EXPECT_FALSE(NodeKeepsFormat(2.233f));
    EXPECT_TRUE(NodeKeepsFormat(2.234f));
    EXPECT_FALSE(NodeKeepsFormat(2.2f));
    // No version, not even a broken one, opens a gate of either form.
    const float nan = std::nanf("");
    EXPECT_FALSE(VersionAbove(nan, 2.0) || VersionAtLeast(nan, 2.0) || VersionAboveF(nan, 2.0f) ||
                 VersionAtLeastF(nan, 2.0f) || NodeKeepsFormat(nan));
}

} // namespace
} // namespace tarvik
