// The band slicer, the grid cut and the convex subtraction against the
// multimap slicer they were first written with: the same polygons, point for
// point and bit for bit, in the same order, on random and degenerate outlines.
#include "core/math/scanline_slicer.h"
#include "core/tests/math_slicer_reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace tarvik {
namespace {

using Pieces = std::deque<ClosedPolygon>;

// Comparing bytes is stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the same bits
// are equal.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first difference between two lists of polygons, or empty.
std::string Difference(const Pieces& ours, const Pieces& plain)
{
    // The sizes must match before the loops run, since both lists are indexed by the size of the
    // first. The same holds for the point counts of each pair.
    if (ours.size() != plain.size())
        return "piece counts " + std::to_string(ours.size()) + " and " + std::to_string(plain.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        if (ours[i].Count() != plain[i].Count())
            return "piece " + std::to_string(i) + " point counts differ";
        for (size_t k = 0; k < ours[i].Count(); ++k)
            if (!SameBits(ours[i].points[k].x, plain[i].points[k].x) ||
                !SameBits(ours[i].points[k].y, plain[i].points[k].y))
                return "piece " + std::to_string(i) + " point " + std::to_string(k);
    }
    // Callers compare the result with an empty string, so a failed assertion prints the place of
    // the first difference.
    return "";
}

// Cuts into rows by y, then each row by x, using the same slicer twice. Mode 1 turns every output
// point (x, y) into (-y, x), so the old x becomes the direction being sliced. Mode 2 turns the
// cells back: (3, 5) becomes (-5, 3) in the rows and (3, 5) again in the cells.
void PlainGridCut(const ClosedPolygon& polygon, float x0, float y0, float cell, Pieces& cells)
{
    Pieces rows;
    reference::SliceIntoBands(polygon, y0, cell, rows, nullptr, 1);
    for (const ClosedPolygon& row : rows)
        reference::SliceIntoBands(row, x0, cell, cells, nullptr, 2);
}

// Every operation on one outline, ours beside the plain one.
void Compare(const ClosedPolygon& polygon, const ClosedPolygon& hole, float step, const std::string& what)
{
    float minX = 0, minY = 0;
    polygon.GetBounds(&minX, nullptr, &minY, nullptr);
    // Modes 0 to 2 give points unturned, turned one way and turned the other. In mode 3 the plain
    // slicer adds a polygon for each piece but no points, so there the number of pieces is what
    // gets compared.
    for (int mode = 0; mode < 4; ++mode) {
        Pieces ours, oursFirst, plain, plainFirst;
        // Even modes put the first scanline exactly on the lowest point; odd modes start an eighth
        // of a unit below it. Both the on-line and the between-lines classification of the bottom
        // are exercised this way.
        polygon.SliceIntoBands(minY - 0.125f * static_cast<float>(mode % 2), step, ours, &oursFirst, mode);
        reference::SliceIntoBands(polygon, minY - 0.125f * static_cast<float>(mode % 2), step, plain, &plainFirst,
                                  mode);
        ASSERT_EQ(Difference(ours, plain), "") << what << ", bands in mode " << mode;
        ASSERT_EQ(Difference(oursFirst, plainFirst), "") << what << ", first band in mode " << mode;
    }
    Pieces ours, plain;
    polygon.CutIntoGrid(minX - 0.5f, minY - 0.5f, step, ours);
    PlainGridCut(polygon, minX - 0.5f, minY - 0.5f, step, plain);
    ASSERT_EQ(Difference(ours, plain), "") << what << ", grid cells";
    // The slicing functions append to their output, so the grid cells have to go before the lists
    // are used again.
    ours.clear();
    plain.clear();
    polygon.SubtractConvex(hole, ours);
    reference::SubtractConvex(polygon, hole, plain);
    ASSERT_EQ(Difference(ours, plain), "") << what << ", pieces outside the hole";
}

// Counterclockwise as long as x0 < x1 and y0 < y1. The subtraction needs that order for a hole: it
// takes the left side of each edge as the inside.
ClosedPolygon Square(float x0, float y0, float x1, float y1)
{
    return ClosedPolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(MathSlicerCompare, DegenerateOutlinesAndHolesOnTheBoundary)
{
    const ClosedPolygon square = Square(0, 0, 10, 10);
    // Each row gives an outline, a hole and a step. In the touching case, the hole's last edge
    // runs down x = 10, and the square's distances from it span -10 to 0. Nothing lies strictly
    // inside that edge, so the plain subtraction outputs the square whole instead of cutting it.
    const struct {
        const char* what;
        ClosedPolygon polygon;
        ClosedPolygon hole;
        float step;
    } cases[] = {
        {"hole inside", square, Square(4, 4, 6, 6), 2.5f},
        {"hole on the left edge", square, Square(0, 4, 3, 6), 2.0f},
        {"hole across the corner", square, Square(-2, -2, 3, 3), 2.0f},
        {"hole on the whole bottom", square, Square(0, 0, 10, 2), 2.0f},
        {"hole covering all", square, Square(-1, -1, 11, 11), 5.0f},
        {"hole outside, touching", square, Square(10, 0, 12, 10), 5.0f},
        {"edges on every scanline", square, Square(2, 2, 4, 4), 1.0f},
        {"collinear runs", ClosedPolygon{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 3}, {6, 6}, {3, 6}, {0, 6}, {0, 3}},
         Square(0, 2, 2, 4), 2.0f},
        {"repeated points", ClosedPolygon{{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 5}},
         Square(1, 1, 2, 2), 1.0f},
        {"spike back along an edge", ClosedPolygon{{0, 0}, {8, 0}, {4, 0}, {4, 4}, {0, 4}}, Square(3, -1, 5, 1),
         2.0f},
        {"self-touching", ClosedPolygon{{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}, {2, 2}}, Square(1, 1, 3, 3), 1.0f},
        {"all on one line", ClosedPolygon{{0, 0}, {1, 0}, {3, 0}}, Square(0, -1, 1, 1), 1.0f},
        {"hole with a repeated corner", square, ClosedPolygon{{4, 4}, {6, 4}, {6, 4}, {6, 6}, {4, 6}}, 2.0f},
        {"triangular hole", square, ClosedPolygon{{0, 0}, {10, 0}, {5, 10}}, 3.0f},
    };
    // A fatal failure leaves only the comparison, so the remaining rows still run.
    for (const auto& c : cases)
        Compare(c.polygon, c.hole, c.step, c.what);
}

TEST(MathSlicerCompare, RandomLatticeOutlines)
{
    // Points on a half-unit lattice: repeated points, collinear runs, edges on
    // the scanlines and self-touching rings come up often.
    std::mt19937 random(43);
    for (int trial = 0; trial < 1500; ++trial) {
        // Every fifth trial may have up to 120 points, the others up to 14. Halved, the
        // coordinates run from -6 to 6, which gives 25 values per axis, so even small outlines
        // often share a row or column.
        std::uniform_int_distribution<int> count(3, trial % 5 == 0 ? 120 : 14), coordinate(-12, 12);
        ClosedPolygon polygon;
        const int n = count(random);
        for (int i = 0; i < n; ++i)
            polygon.points.emplace_back(0.5f * static_cast<float>(coordinate(random)),
                                        0.5f * static_cast<float>(coordinate(random)));
        // Random points may wind either way. The plain slicer expects the leftmost crossing of a
        // scanline to go downwards, as it does on a counterclockwise outline.
        polygon.MakeCounterClockwise();
        const float x = 0.5f * static_cast<float>(coordinate(random));
        const float y = 0.5f * static_cast<float>(coordinate(random));
        // The different moduli vary width, height and step against each other. Trial 10 gives w =
        // 1, h = 2 and step = 2.5. All are multiples of one half, which floats hold exactly, so
        // the hole's edges stay on the lattice.
        const float w = 0.5f * static_cast<float>(1 + trial % 9), h = 0.5f * static_cast<float>(1 + trial % 7);
        const float step = 0.5f * static_cast<float>(1 + trial % 6);
        Compare(polygon, Square(x, y, x + w, y + h), step, "lattice trial " + std::to_string(trial));
        // An assertion in the comparison does not end this test by itself; without the check,
        // every later trial would still run after a failure.
        if (HasFatalFailure())
            return;
    }
}

TEST(MathSlicerCompare, RandomStarsWithTurnedHoles)
{
    // Star outlines of arbitrary floats, such as sampled floor outlines, with
    // convex holes at any angle.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 400; ++trial) {
        // There are at least 3 points, and up to about 62, or about 1002 in every fourth trial. A
        // draw of 0.5 gives 33 or 503.
        const int n = 3 + static_cast<int>(unit(random) * (trial % 4 == 0 ? 1000.0f : 60.0f));
        ClosedPolygon polygon;
        for (int i = 0; i < n; ++i) {
            // The angle rises with each point while the radius varies between 30 and 100. The
            // outline therefore runs counterclockwise around the origin without crossing itself,
            // and needs no reordering.
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            const float r = 100.0f * (0.3f + 0.7f * unit(random));
            polygon.points.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        const float cx = 120.0f * unit(random) - 60.0f, cy = 120.0f * unit(random) - 60.0f;
        const float turn = 6.2831853f * unit(random), size = 5.0f + 40.0f * unit(random);
        ClosedPolygon hole;
        // Three to six corners at equal angles on a circle make the hole convex, and the rising
        // angle makes it counterclockwise, as the subtraction needs.
        const int corners = 3 + trial % 4;
        for (int k = 0; k < corners; ++k) {
            const float a = turn + 6.2831853f * static_cast<float>(k) / static_cast<float>(corners);
            hole.points.emplace_back(cx + size * std::cos(a), cy + size * std::sin(a));
        }
        Compare(polygon, hole, 5.0f + 30.0f * unit(random), "star trial " + std::to_string(trial));
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace tarvik
