/*
 * Slices polygons into horizontal bands and grid cells and checks the pieces against hand-worked
 * points and against areas. The fixed cases pin down point order and the treatment of vertices
 * lying on a scanline. The random cases use Skyline and Polyomino, shapes on whole-number
 * coordinates whose area in a strip can be counted without the slicer, and compare the signed
 * areas of the bands with that count. Where a test needs the scanlines themselves, it calls
 * SetScanlines, then BuildNodes, then ExtractBands on one ScanlineSlicer.
 */
#include "core/math/scanline_slicer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

namespace tarvik {
namespace {

using Points = std::vector<Vec2>;

// The starting corner matters as well as the shape. The count is asserted first because the loop
// indexes actual by expected's size; a failed ASSERT leaves this helper, not the test that called
// it.
void ExpectPoints(const ClosedPolygon& actual, const Points& expected)
{
    ASSERT_EQ(actual.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual.points[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual.points[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

// Signed area by the shoelace sum, positive for a counter-clockwise outline. For (0,0), (10,0),
// (5,10) the terms are 0, 100 and 0, so the result is 50. An empty polygon gives 0.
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
    // The lines start at -1 and step by 4, giving -1, 3 and 7; the next would be 11, but the last
    // is held at the top, 10.
    ASSERT_EQ(slicer.Scanlines().size(), 4u);
    EXPECT_EQ(slicer.Scanlines()[1].y, 3.0f);
    EXPECT_EQ(slicer.Scanlines()[3].y, 10.0f);

    auto bands = Slice(triangle, -1, 4);
    ASSERT_EQ(bands.size(), 3u);
    // At y = 3 the right edge from (10,0) to (5,10) has run 0.3 of its length, so x = 10 - 0.3 * 5
    // = 8.5.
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

    // The band is cut first and then given a quarter turn: mode 1 maps (x, y) to (-y, x), so (8.5,
    // 3) becomes (-3, 8.5), and mode 2 maps it to (y, -x), giving (3, -8.5).
    ExpectPoints(Slice(triangle, -1, 4, 1)[0], {{0, 0}, {0, 10}, {-3, 8.5f}, {-3, 1.5f}});
    ExpectPoints(Slice(triangle, -1, 4, 2)[0], {{0, 0}, {0, -10}, {3, -8.5f}, {3, -1.5f}});

    ScanlineSlicer slicer(triangle);
    slicer.SetScanlines(0, 5);
    // A step that lands exactly on the top lists the top twice: 0, 5, 10, 10. The last two lines
    // enclose a strip of no height.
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
    // (4,4) is kept although it lies on the straight line from (10,4) to (0,4): an outline vertex
    // on a scanline belongs to the band below as well as the one above.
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
    // One entry per column in both lists. Outline needs floor[i] < roof[i] and neighbouring
    // columns that overlap in height, or the outline would touch itself.
    std::vector<int> floor, roof;

    // Walks the floors left to right, then the roofs right to left, so the outline runs
    // counter-clockwise. Floors {0, 1} with roofs {2, 3} give (0,0), (1,0), (1,1), (2,1), (2,3),
    // (1,3), (1,2), (0,2).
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
        // Columns are one unit wide, so clipped height equals area: floor 1 and roof 5 between 4
        // and 6 give 5 - 4 = 1. The outer max keeps columns outside the range from counting as
        // negative.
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
        // Column i is fitted to the already settled column i - 1 and can only grow taller, so no
        // earlier pair is disturbed. After a column from 0 to 2, one from 4 to 6 becomes 1 to 6.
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

TEST(MathSlicer, GridCellsOfSteppedOutlinesAreWholeUnitSquares)
{
    // Both passes of the grid cut meet edges lying on their cut lines.
    std::mt19937 random(13);
    for (int trial = 0; trial < 200; ++trial) {
        const Skyline s = RandomSkyline(random, 2 + trial % 6);
        const int low = *std::min_element(s.floor.begin(), s.floor.end());
        std::deque<ClosedPolygon> cells;
        // The cuts start at x = 0 and the lowest floor, so the outline's edges lie on cut lines.
        // Heights stay within 0 to 7, so the range -100 to 100 takes in the full area.
        s.Outline().CutIntoGrid(0, static_cast<float>(low), 1, cells);
        ASSERT_EQ(static_cast<double>(cells.size()), s.AreaBetween(-100, 100)) << "trial " << trial;
        for (const ClosedPolygon& cell : cells) {
            float minX = 0, maxX = 0, minY = 0, maxY = 0;
            cell.GetBounds(&minX, &maxX, &minY, &maxY);
            EXPECT_NEAR(Area(cell), 1.0, 1e-6) << "trial " << trial;
            EXPECT_EQ(maxX - minX, 1.0f);
            EXPECT_EQ(maxY - minY, 1.0f);
        }
    }
}

// A random simply connected set of unit cells without corner-only contacts,
// and its outline traced counter-clockwise through every cell corner on it.
struct Polyomino {
    static constexpr int Size = 7;
    bool cell[Size][Size] = {};

    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < Size && y < Size && cell[x][y]; }

    // Grows a shape from the centre cell, fills its holes, then rejects it if its outline would
    // meet itself at a corner. An empty result is ordinary; callers draw again.
    static std::optional<Polyomino> Random(std::mt19937& random)
    {
        Polyomino p;
        std::uniform_int_distribution<int> coordinate(0, Size - 1), grow(4, 30);
        p.cell[Size / 2][Size / 2] = true;
        // Picks that miss are not counted. At most 31 of the 49 cells are wanted, so an empty cell
        // bordering the shape can still be found.
        for (int added = 0, target = grow(random); added < target;) {
            const int x = coordinate(random), y = coordinate(random);
            if (!p.cell[x][y] && (p.At(x - 1, y) || p.At(x + 1, y) || p.At(x, y - 1) || p.At(x, y + 1))) {
                p.cell[x][y] = true;
                ++added;
            }
        }
        // Fill holes: every empty cell the outside cannot reach.
        bool outside[Size + 2][Size + 2] = {};
        // The flood covers a margin one cell wide around the grid, stored shifted by one. It can
        // therefore start in a corner that is surely empty and pass round shapes touching the rim.
        std::vector<std::pair<int, int>> stack{{-1, -1}};
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            // The range tests come first because they guard the index into outside. Cells stacked
            // more than once are dropped by the outside test, which ends the flood.
            if (x < -1 || y < -1 || x > Size || y > Size || outside[x + 1][y + 1] || p.At(x, y))
                continue;
            outside[x + 1][y + 1] = true;
            stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        for (int x = 0; x < Size; ++x)
            for (int y = 0; y < Size; ++y)
                p.cell[x][y] = p.cell[x][y] || !outside[x + 1][y + 1];
        for (int x = -1; x < Size; ++x)
            for (int y = -1; y < Size; ++y) {
                // a and b are the lower pair of a 2 by 2 window, c and d the upper. A lone
                // diagonal pair would give the shared corner two outgoing edges in Outline.
                const bool a = p.At(x, y), b = p.At(x + 1, y), c = p.At(x, y + 1), d = p.At(x + 1, y + 1);
                if ((a && d && !b && !c) || (b && c && !a && !d))
                    return std::nullopt; // corner-only contact: not a simple outline
            }
        return p;
    }

    int Count() const
    {
        int n = 0;
        for (const auto& column : cell)
            for (bool c : column)
                n += c;
        return n;
    }

    // Counts rows from low up to but not including high. The clamp lets a strip stick out at the
    // top: 6 to 8 counts row 6 alone.
    int CountInRows(int low, int high) const
    {
        int n = 0;
        for (int x = 0; x < Size; ++x)
            for (int y = std::max(low, 0); y < std::min(high, Size); ++y)
                n += cell[x][y];
        return n;
    }

    // Collects the cell sides that face an empty neighbour and follows them from end to start. A
    // single cell at (0,0) gives (0,0), (1,0), (1,1), (0,1). The set must be non-empty, connected,
    // and free of holes and corner-only contacts; otherwise links would overwrite one another or
    // part of the boundary would be left out.
    ClosedPolygon Outline() const
    {
        // Boundary edges with the inside on their left, keyed by their start.
        std::map<std::pair<int, int>, std::pair<int, int>> next;
        for (int x = 0; x < Size; ++x)
            for (int y = 0; y < Size; ++y) {
                if (!cell[x][y])
                    continue;
                if (!At(x, y - 1))
                    next[{x, y}] = {x + 1, y};
                if (!At(x + 1, y))
                    next[{x + 1, y}] = {x + 1, y + 1};
                if (!At(x, y + 1))
                    next[{x + 1, y + 1}] = {x, y + 1};
                if (!At(x - 1, y))
                    next[{x, y + 1}] = {x, y};
            }
        ClosedPolygon outline;
        const auto start = next.begin()->first;
        auto at = start;
        do {
            outline.points.emplace_back(static_cast<float>(at.first), static_cast<float>(at.second));
            at = next.at(at);
        } while (at != start);
        return outline;
    }
};

TEST(MathSlicer, OutlinesOfRandomCellSetsCutBackIntoTheirCells)
{
    std::mt19937 random(31);
    int checked = 0;
    // Rejected shapes use up trials but not checks. If the cap of 3000 ends the loop early, the
    // final expectation on checked fails.
    for (int trial = 0; checked < 300 && trial < 3000; ++trial) {
        const std::optional<Polyomino> shape = Polyomino::Random(random);
        if (!shape)
            continue;
        ++checked;
        const ClosedPolygon outline = shape->Outline();
        ASSERT_FALSE(outline.IsClockwise());
        ASSERT_NEAR(Area(outline), shape->Count(), 1e-9);

        float low = 0;
        outline.GetBounds(nullptr, nullptr, &low, nullptr);
        const int rows = (trial % 2) ? 2 : 1;
        ScanlineSlicer slicer(outline);
        slicer.SetScanlines(low, static_cast<float>(rows));
        slicer.BuildNodes();
        std::deque<ClosedPolygon> bands;
        slicer.ExtractBands(bands, nullptr, 0);
        std::map<int, double> stripArea;
        for (const ClosedPolygon& band : bands) {
            ASSERT_GE(band.Count(), 3u) << "trial " << trial;
            ASSERT_GT(Area(band), 0.0) << "trial " << trial;
            float minY = 0, maxY = 0;
            band.GetBounds(nullptr, nullptr, &minY, &maxY);
            // A strip is named by its lowest row: low 1, rows 2 and minY 4 give 1 + 2 * floor(1.5)
            // = 3.
            const int strip = static_cast<int>(low) + rows * static_cast<int>(std::floor((minY - low) / rows));
            ASSERT_LE(maxY, static_cast<float>(strip + rows)) << "trial " << trial;
            stripArea[strip] += Area(band);
        }
        // Reading a missing key from the map inserts 0, so a strip whose band was lost shows up as
        // zero area against a positive count.
        for (int y = static_cast<int>(low); y < Polyomino::Size; y += rows)
            EXPECT_NEAR(stripArea[y], shape->CountInRows(y, y + rows), 1e-9) << "trial " << trial << " row " << y;

        std::deque<ClosedPolygon> cells;
        outline.CutIntoGrid(0, low, 1, cells);
        EXPECT_EQ(static_cast<int>(cells.size()), shape->Count()) << "trial " << trial;
        for (const ClosedPolygon& c : cells)
            EXPECT_NEAR(Area(c), 1.0, 1e-9) << "trial " << trial;
    }
    EXPECT_EQ(checked, 300);
}

TEST(MathSlicer, RectanglesCutOutOfCellSetsAlongSharedLines)
{
    // The outline's edges often lie on the rectangle's edge lines.
    std::mt19937 random(37);
    std::uniform_int_distribution<int> corner(0, Polyomino::Size - 1), extent(1, 4);
    int checked = 0;
    for (int trial = 0; checked < 300 && trial < 3000; ++trial) {
        const std::optional<Polyomino> shape = Polyomino::Random(random);
        if (!shape)
            continue;
        ++checked;
        // x1 and y1 are exclusive and can reach 10, past the grid; the counting loops stop at Size
        // because nothing is filled beyond it.
        const int x0 = corner(random), y0 = corner(random), x1 = x0 + extent(random), y1 = y0 + extent(random);
        int inside = 0;
        for (int x = x0; x < std::min(x1, Polyomino::Size); ++x)
            for (int y = y0; y < std::min(y1, Polyomino::Size); ++y)
                inside += shape->cell[x][y];
        const auto fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
        const auto fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
        std::deque<ClosedPolygon> pieces;
        shape->Outline().SubtractConvex(ClosedPolygon{{fx0, fy0}, {fx1, fy0}, {fx1, fy1}, {fx0, fy1}}, pieces);
        double sum = 0.0;
        for (const ClosedPolygon& piece : pieces) {
            EXPECT_GE(Area(piece), 0.0) << "trial " << trial;
            sum += Area(piece);
        }
        EXPECT_NEAR(sum, shape->Count() - inside, 1e-6) << "trial " << trial;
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
        // The first line lies up to 1 below the star and the step is between 0.5 and 2.5, so cut
        // points are rounded and the area tolerance is relative.
        for (const ClosedPolygon& band : Slice(star, minY - offset(random), 0.5f + 2.0f * offset(random))) {
            EXPECT_GT(Area(band), 0.0);
            sum += Area(band);
        }
        EXPECT_NEAR(sum, Area(star), 1e-3 * Area(star)) << "trial " << trial;
    }
}

} // namespace
} // namespace tarvik
