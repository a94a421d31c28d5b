// The stairway pane's arithmetic: turns, the scroll positions of the width,
// depth and step count, and the footprint lengths, which keep the
// footprint's centre and axes and never turn it inside out.
#include "world/editor/editor_host.h"
#include "world/editor/panels/stairway_panel.h"
#include "world/model/polygon.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace tarvik {
namespace {

namespace sp = stairway_panel;

TEST(StairwayPanel, TurnsWrapIntoAFullCircle)
{
    const struct {
        int32_t from, by, to;
    } rows[] = {
        {0, -90, 270}, {270, 90, 0}, {90, 90, 180}, {180, -90, 90}, {450, 90, 180}, {-90, -90, 180},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sp::Turned(row.from, row.by), row.to) << row.from << " " << row.by;
}

TEST(StairwayPanel, ScrollPositionsGiveFractionsAndStepCounts)
{
    EXPECT_FLOAT_EQ(sp::FractionOfPosition(80), 0.9f);
    EXPECT_FLOAT_EQ(sp::FractionOfPosition(15), 0.25f);
    EXPECT_FLOAT_EQ(sp::FractionOfPosition(0), 0.1f);
    // Back to the positions the fractions came from, float rounding or not.
    for (int position = 0; position <= 90; ++position)
        EXPECT_EQ(sp::PositionOfFraction(sp::FractionOfPosition(position), 90), position);
    EXPECT_EQ(sp::PositionOfFraction(0.9f, 80), 80); // a stored value past the bar's end
    EXPECT_EQ(sp::PositionOfFraction(0.01f, 90), 0);
    EXPECT_EQ(sp::PositionOfFraction(std::numeric_limits<float>::quiet_NaN(), 90), 0);
    EXPECT_EQ(sp::PositionOfFraction(std::numeric_limits<float>::infinity(), 90), 0);

    EXPECT_EQ(sp::StepsOfPosition(0), 1);
    EXPECT_EQ(sp::StepsOfPosition(99), 100);
    EXPECT_EQ(sp::PositionOfSteps(10, 99), 9);
    EXPECT_EQ(sp::PositionOfSteps(0, 99), 0);
    EXPECT_EQ(sp::PositionOfSteps(5000, 99), 99);
}

TEST(StairwayPanel, SpinStepsReadTheWrapAsTheStepItIs)
{
    const struct {
        int from, to, direction;
    } rows[] = {
        {50, 49, -1}, {50, 51, 1}, {0, 100, -1}, {100, 0, 1}, {1, 0, -1}, {99, 100, 1}, {50, 50, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sp::SpinDirection(row.from, row.to, 100), row.direction) << row.from << " to " << row.to;
}

class StairwayFootprint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TheEditorHost.StartEngine(2)); }
    void TearDown() override
    {
        stairs.reset();
        TheEditorHost.StopEngine();
    }

    // A footprint of x by y around `centre`, its x axis turned by `angle`
    // from world x in the ground plane; corners in the panel's order.
    void Make(const Vec3& centre, float angle, float x, float y)
    {
        ShapeNodeSwitch noNodes(false);
        stairs = std::make_unique<PortalStairway>(ShapeContext{}, false);
        ux = Vec3(std::cos(angle), 0.0f, std::sin(angle));
        uy = Vec3(-std::sin(angle), 0.0f, std::cos(angle));
        OnePolygon ring(stairs.get());
        ring.MakeSquare(1.0f, 0.0f);
        const Vec3 hx = ux * (x / 2.0f), hy = uy * (y / 2.0f);
        ring.vertices[0].position = centre - hx + hy;
        ring.vertices[1].position = centre - hx - hy;
        ring.vertices[2].position = centre + hx - hy;
        ring.vertices[3].position = centre + hx + hy;
        stairs->polygons.push_back(ring);
    }

    void ExpectAxesKept(const Vec3& centre) const
    {
        Vec3 c, x, y;
        stairs->GetAxes(c, x, y);
        EXPECT_LT(c.Distance(centre), 1e-3f);
        EXPECT_GT(x.Dot(ux), 0.99999f) << "x axis turned or mirrored";
        EXPECT_GT(y.Dot(uy), 0.99999f) << "y axis turned or mirrored";
    }

    std::unique_ptr<PortalStairway> stairs;
    Vec3 ux, uy;
};

TEST_F(StairwayFootprint, LengthsAreLaidAroundTheCentreAlongTheAxes)
{
    const Vec3 centre(350.0f, 40.0f, -120.0f);
    Make(centre, 0.5236f, 200.0f, 80.0f);
    ASSERT_TRUE(sp::SetFootprintLengths(*stairs, 300.0f, 120.0f));
    EXPECT_NEAR(stairs->GetXAxisLength(), 300.0f, 1e-3f);
    EXPECT_NEAR(stairs->GetYAxisLength(), 120.0f, 1e-3f);
    ExpectAxesKept(centre);
    const OnePolygon& ring = stairs->polygons.front();
    EXPECT_LT(ring.vertices[0].position.Distance(centre - ux * 150.0f + uy * 60.0f), 1e-3f);
    EXPECT_LT(ring.vertices[3].position.Distance(centre + ux * 150.0f + uy * 60.0f), 1e-3f);

    // Typed lengths are checked first: nothing below the minimum, nothing
    // that is no number.
    EXPECT_TRUE(sp::ValidateLengths(*stairs, 1e-8f, 5.0f));
    EXPECT_FALSE(sp::ValidateLengths(*stairs, 0.0f, 5.0f));
    EXPECT_FALSE(sp::ValidateLengths(*stairs, 5.0f, -1.0f));
    EXPECT_FALSE(sp::ValidateLengths(*stairs, std::numeric_limits<float>::quiet_NaN(), 5.0f));
}

TEST_F(StairwayFootprint, SpinningDownStopsAtTheShortestSideAndSpinsBackUp)
{
    // The pane's spin steps are 10 world units; the footprint starts 5 long.
    const Vec3 centre(120.0f, 0.0f, 310.0f);
    Make(centre, 0.3f, 5.0f, 180.0f);
    const float shortest = sp::ShortestSide(*stairs);
    EXPECT_GE(shortest, sp::MinimumLength);
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(sp::AdjustFootprintLengths(*stairs, -10.0f, 0.0f));
        EXPECT_GE(stairs->GetXAxisLength(), sp::MinimumLength);
        EXPECT_NEAR(stairs->GetXAxisLength(), shortest, shortest * 0.05f);
        EXPECT_NEAR(stairs->GetYAxisLength(), 180.0f, 1e-3f);
        ExpectAxesKept(centre);
    }
    ASSERT_TRUE(sp::AdjustFootprintLengths(*stairs, 10.0f, 0.0f));
    EXPECT_NEAR(stairs->GetXAxisLength(), 10.0f + shortest, 1e-3f);
    ExpectAxesKept(centre);
    // The same down the y axis.
    ASSERT_TRUE(sp::AdjustFootprintLengths(*stairs, 0.0f, -1000.0f));
    EXPECT_GE(stairs->GetYAxisLength(), sp::MinimumLength);
    ExpectAxesKept(centre);
    // A typed length just above the minimum is raised to the shortest side too.
    const float shortestNow = sp::ShortestSide(*stairs); // the footprint is smaller now
    ASSERT_TRUE(sp::SetFootprintLengths(*stairs, 2e-8f, 50.0f));
    EXPECT_NEAR(stairs->GetXAxisLength(), shortestNow, shortestNow * 0.05f);
    ExpectAxesKept(centre);
}

TEST_F(StairwayFootprint, FootprintsThatCannotBeResizedStayAsTheyAre)
{
    Make(Vec3(10.0f, 0.0f, 10.0f), 0.0f, 100.0f, 100.0f);
    // Three corners: no footprint.
    stairs->polygons.front().vertices.pop_back();
    const std::vector<PolygonVertex> three = stairs->polygons.front().vertices;
    EXPECT_FALSE(sp::ValidateLengths(*stairs, 50.0f, 50.0f));
    EXPECT_FALSE(sp::SetFootprintLengths(*stairs, 50.0f, 50.0f));
    EXPECT_FALSE(sp::AdjustFootprintLengths(*stairs, 10.0f, 0.0f));
    ASSERT_EQ(stairs->polygons.front().vertices.size(), three.size());
    for (size_t i = 0; i < three.size(); ++i)
        EXPECT_EQ(stairs->polygons.front().vertices[i].position.Distance(three[i].position), 0.0f);

    // Four corners on one point have no axes to lay lengths along.
    Make(Vec3(10.0f, 0.0f, 10.0f), 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(sp::SetFootprintLengths(*stairs, 50.0f, 50.0f));
    for (const PolygonVertex& v : stairs->polygons.front().vertices)
        EXPECT_TRUE(v.position.IsFinite());
    EXPECT_FALSE(sp::SetFootprintLengths(*stairs, std::numeric_limits<float>::infinity(), 50.0f));
}

} // namespace
} // namespace tarvik
