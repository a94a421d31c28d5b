#include "core/math/scanline_slicer.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvik {
namespace {

using Points = std::vector<Vec2>;

void ExpectPoints(const ClosedPolygon& actual, const Points& expected)
{
    ASSERT_EQ(actual.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual.points[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual.points[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

double Area(const ClosedPolygon& p)
{
    double twice = 0.0;
    for (size_t i = 0; i < p.Count(); ++i) {
        const Vec2& a = p.points[i];
        const Vec2& b = p.points[(i + 1) % p.Count()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice / 2.0;
}

std::deque<ClosedPolygon> Slice(const ClosedPolygon& p, float y0, float step, int mode = 0)
{
    std::deque<ClosedPolygon> bands;
    p.SliceIntoBands(y0, step, bands, nullptr, mode);
    return bands;
}

TEST(MathSlicer, TriangleAndDiamond)
{
    const ClosedPolygon triangle{{0, 0}, {10, 0}, {5, 10}};
    ScanlineSlicer slicer(triangle);
    slicer.SetScanlines(-1, 4);
    ASSERT_EQ(slicer.Scanlines().size(), 4u);
    EXPECT_EQ(slicer.Scanlines()[1].y, 3.0f);
    EXPECT_EQ(slicer.Scanlines()[3].y, 10.0f);

    auto bands = Slice(triangle, -1, 4);
    ASSERT_EQ(bands.size(), 3u);
    ExpectPoints(bands[0], {{0, 0}, {10, 0}, {8.5f, 3}, {1.5f, 3}});
    ExpectPoints(bands[1], {{1.5f, 3}, {8.5f, 3}, {6.5f, 7}, {3.5f, 7}});
    ExpectPoints(bands[2], {{3.5f, 7}, {6.5f, 7}, {5, 10}});

    bands = Slice(ClosedPolygon{{0, 0}, {5, 5}, {0, 10}, {-5, 5}}, -1, 4);
    ASSERT_EQ(bands.size(), 3u);
    ExpectPoints(bands[0], {{0, 0}, {3, 3}, {-3, 3}});
    ExpectPoints(bands[1], {{-5, 5}, {-3, 3}, {3, 3}, {5, 5}, {3, 7}, {-3, 7}});
    ExpectPoints(bands[2], {{-3, 7}, {3, 7}, {0, 10}});
}

TEST(MathSlicer, OutputsModesAndDegenerateInput)
{
    const ClosedPolygon triangle{{0, 0}, {10, 0}, {5, 10}};
    std::deque<ClosedPolygon> rest{ClosedPolygon{{7, 7}}}, first;
    triangle.SliceIntoBands(-1, 4, rest, &first, 0);
    ASSERT_EQ(first.size(), 1u);
    ExpectPoints(first[0], {{0, 0}, {10, 0}, {8.5f, 3}, {1.5f, 3}});
    ASSERT_EQ(rest.size(), 3u); // appended after what was there
    ExpectPoints(rest[0], {{7, 7}});

    ExpectPoints(Slice(triangle, -1, 4, 1)[0], {{0, 0}, {0, 10}, {-3, 8.5f}, {-3, 1.5f}});
    ExpectPoints(Slice(triangle, -1, 4, 2)[0], {{0, 0}, {0, -10}, {3, -8.5f}, {3, -1.5f}});

    ScanlineSlicer slicer(triangle);
    slicer.SetScanlines(0, 5);
    ASSERT_EQ(slicer.Scanlines().size(), 4u);
    EXPECT_EQ(slicer.Scanlines()[2].y, 10.0f);
    EXPECT_EQ(slicer.Scanlines()[3].y, 10.0f);

    EXPECT_TRUE(Slice(ClosedPolygon{{0, 0}, {1, 1}}, -1, 4).empty());
    // A step that is not positive, or absurdly small, cuts nothing instead of
    // allocating without bound.
    EXPECT_TRUE(Slice(triangle, -1, 0).empty());
    EXPECT_TRUE(Slice(triangle, -1, -2).empty());
    EXPECT_TRUE(Slice(triangle, -1, 1e-7f).empty());
    EXPECT_TRUE(Slice(triangle, -1, std::numeric_limits<float>::quiet_NaN()).empty());
    EXPECT_TRUE(Slice(ClosedPolygon{{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1}, {0, 5}}, -1, 2).empty());
}

TEST(MathSlicer, EdgesLyingOnScanlines)
{
    const ClosedPolygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    auto bands = Slice(square, -0.2f, 10.4f);
    ASSERT_EQ(bands.size(), 1u);
    ExpectPoints(bands[0], {{0, 0}, {10, 0}, {10, 10}, {0, 10}});

    bands = Slice(square, 0, 5);
    ASSERT_EQ(bands.size(), 2u);
    ExpectPoints(bands[0], {{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    ExpectPoints(bands[1], {{0, 5}, {10, 5}, {10, 10}, {0, 10}});

    // The top of the L's foot lies on the middle scanline.
    bands = Slice(ClosedPolygon{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, 0, 4);
    ASSERT_EQ(bands.size(), 3u);
    ExpectPoints(bands[0], {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {0, 4}});
    ExpectPoints(bands[1], {{0, 4}, {4, 4}, {4, 8}, {0, 8}});
    ExpectPoints(bands[2], {{0, 8}, {4, 8}, {4, 10}, {0, 10}});

    // A notch from above whose floor lies on a scanline splits the band above it.
    bands = Slice(ClosedPolygon{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}}, 0, 5);
    ASSERT_EQ(bands.size(), 3u);
    ExpectPoints(bands[0], {{0, 0}, {10, 0}, {10, 5}, {6, 5}, {4, 5}, {0, 5}});
    ExpectPoints(bands[1], {{0, 5}, {4, 5}, {4, 10}, {0, 10}});
    ExpectPoints(bands[2], {{6, 5}, {10, 5}, {10, 10}, {6, 10}});
}

// A polygon between a stepped floor and a stepped roof over columns [i, i+1]:
// every horizontal edge lies on a whole-number height.
struct Skyline {
    std::vector<int> floor, roof;

    ClosedPolygon Outline() const
    {
        ClosedPolygon p;
        const int n = static_cast<int>(floor.size());
        for (int i = 0; i < n; ++i) {
            p.points.emplace_back(static_cast<float>(i), static_cast<float>(floor[i]));
            p.points.emplace_back(static_cast<float>(i + 1), static_cast<float>(floor[i]));
        }
        for (int i = n - 1; i >= 0; --i) {
            p.points.emplace_back(static_cast<float>(i + 1), static_cast<float>(roof[i]));
            p.points.emplace_back(static_cast<float>(i), static_cast<float>(roof[i]));
        }
        // Level neighbours share a corner point: keep it once.
        ClosedPolygon unique;
        for (const Vec2& q : p.points)
            if (unique.points.empty() || !(q == unique.points.back()))
                unique.points.push_back(q);
        return unique;
    }

    // The area of the outline between heights low and high.
    double AreaBetween(double low, double high) const
    {
        double area = 0.0;
        for (size_t i = 0; i < floor.size(); ++i)
            area += std::max(0.0, std::min<double>(high, roof[i]) - std::max<double>(low, floor[i]));
        return area;
    }
};

Skyline RandomSkyline(std::mt19937& random, int columns)
{
    std::uniform_int_distribution<int> height(0, 6);
    Skyline s;
    for (int i = 0; i < columns; ++i) {
        int a = height(random), b = height(random);
        if (a == b)
            ++b;
        s.floor.push_back(std::min(a, b));
        s.roof.push_back(std::max(a, b));
    }
    // Neighbouring columns must overlap by a positive length to stay one simple outline.
    for (int i = 1; i < columns; ++i) {
        if (s.floor[i] >= s.roof[i - 1])
            s.floor[i] = s.roof[i - 1] - 1;
        if (s.roof[i] <= s.floor[i - 1])
            s.roof[i] = s.floor[i - 1] + 1;
    }
    return s;
}

TEST(MathSlicer, BandsOfSteppedOutlinesCoverEachStripExactly)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        const Skyline s = RandomSkyline(random, 2 + trial % 7);
        const ClosedPolygon outline = s.Outline();
        ASSERT_FALSE(outline.IsClockwise());
        const int low = *std::min_element(s.floor.begin(), s.floor.end());
        const float step = (trial % 3 == 0) ? 2.0f : 1.0f;
        ScanlineSlicer slicer(outline);
        slicer.SetScanlines(static_cast<float>(low), step);
        slicer.BuildNodes();
        std::deque<ClosedPolygon> bands;
        slicer.ExtractBands(bands, nullptr, 0);
        const auto& lines = slicer.Scanlines();

        std::vector<double> stripArea(lines.size(), 0.0);
        for (const ClosedPolygon& band : bands) {
            ASSERT_GE(band.Count(), 3u) << "trial " << trial;
            ASSERT_GT(Area(band), 0.0) << "trial " << trial;
            float minY = 0, maxY = 0;
            band.GetBounds(nullptr, nullptr, &minY, &maxY);
            size_t k = 0;
            while (k + 1 < lines.size() && lines[k + 1].y <= minY)
                ++k;
            ASSERT_LE(maxY, lines[std::min(k + 1, lines.size() - 1)].y) << "trial " << trial;
            stripArea[k] += Area(band);
        }
        for (size_t k = 0; k + 1 < lines.size(); ++k)
            EXPECT_NEAR(stripArea[k], s.AreaBetween(lines[k].y, lines[k + 1].y), 1e-6) << "trial " << trial;
    }
}

TEST(MathSlicer, BandsOfRandomStarsAddUpToThePolygon)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> radius(2.0f, 10.0f), offset(0.0f, 1.0f);
    for (int trial = 0; trial < 100; ++trial) {
        ClosedPolygon star;
        const int n = 5 + trial % 30;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            const float r = radius(random);
            star.points.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        float minY = 0;
        star.GetBounds(nullptr, nullptr, &minY, nullptr);
        double sum = 0.0;
        for (const ClosedPolygon& band : Slice(star, minY - offset(random), 0.5f + 2.0f * offset(random))) {
            EXPECT_GT(Area(band), 0.0);
            sum += Area(band);
        }
        EXPECT_NEAR(sum, Area(star), 1e-3 * Area(star)) << "trial " << trial;
    }
}

} // namespace
} // namespace tarvik
