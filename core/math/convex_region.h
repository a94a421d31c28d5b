#pragma once
// A convex region of the plane in double precision, made from a box by
// cutting it with half-planes, and the cells of a uniform grid that it meets.
// The ear clippers' indexes use it to find the few ring vertices and edges
// that a float test could count, so that only those are tested.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tarvik {

struct ConvexRegion {
    static constexpr int Most = 12; // a box cut by four lines has at most 8 corners
    double corner[Most][2];
    int count = 0;

    void Box(double x0, double y0, double x1, double y1)
    {
        const double box[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        std::copy(&box[0][0], &box[0][0] + 8, &corner[0][0]);
        count = 4;
    }

    // Keeps the part where a x + b y + c >= 0.
    void Cut(double a, double b, double c)
    {
        double kept[Most][2];
        int k = 0;
        for (int e = 0; e < count && k < Most; ++e) {
            const double* p = corner[e];
            const double* q = corner[(e + 1) % count];
            const double fp = a * p[0] + b * p[1] + c, fq = a * q[0] + b * q[1] + c;
            if (fp >= 0.0) {
                kept[k][0] = p[0];
                kept[k++][1] = p[1];
            }
            if ((fp >= 0.0) != (fq >= 0.0) && k < Most) {
                const double t = fp / (fp - fq);
                kept[k][0] = p[0] + t * (q[0] - p[0]);
                kept[k++][1] = p[1] + t * (q[1] - p[1]);
            }
        }
        count = k;
        std::copy(&kept[0][0], &kept[0][0] + 2 * k, &corner[0][0]);
    }

    // The region's bounds; false when it is empty or not finite.
    bool Bounds(double& lowX, double& highX, double& lowY, double& highY) const
    {
        lowX = lowY = HUGE_VAL;
        highX = highY = -HUGE_VAL;
        for (int k = 0; k < count; ++k) {
            const double x = corner[k][0], y = corner[k][1];
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            lowX = std::min(lowX, x);
            highX = std::max(highX, x);
            lowY = std::min(lowY, y);
            highY = std::max(highY, y);
        }
        return count > 0;
    }

    // Widens [lowX, highX] to the x range of the region between two heights;
    // leaves it when the region misses the strip.
    void SpanInStrip(double bottom, double top, double& lowX, double& highX) const
    {
        if (!(bottom <= top))
            return;
        auto take = [&](double x) {
            lowX = std::min(lowX, x);
            highX = std::max(highX, x);
        };
        for (int e = 0; e < count; ++e) {
            const double* p = corner[e];
            const double* q = corner[(e + 1) % count];
            if (p[1] >= bottom && p[1] <= top)
                take(p[0]);
            const double dy = q[1] - p[1];
            if (dy == 0.0)
                continue;
            for (double y : {bottom, top}) {
                const double t = (y - p[1]) / dy;
                if (t > 0.0 && t < 1.0)
                    take(p[0] + t * (q[0] - p[0]));
            }
        }
    }
};

// A uniform grid of columns x rows cells over a box. Cell numbers are
// monotone in the coordinates, so a region's cells are found row by row.
struct CellGrid {
    double minX = 0.0, minY = 0.0, scaleX = 1.0, scaleY = 1.0;
    int columns = 0, rows = 0;
    double pad = 0.0; // more than the rounding of the region arithmetic

    int Column(double x) const { return Cell((x - minX) * scaleX, columns); }
    int Row(double y) const { return Cell((y - minY) * scaleY, rows); }
    size_t CellOf(double x, double y) const
    {
        return static_cast<size_t>(Row(y)) * static_cast<size_t>(columns) + static_cast<size_t>(Column(x));
    }

private:
    static int Cell(double at, int count)
    {
        if (!(at >= 0.0))
            return 0;
        return at >= static_cast<double>(count) ? count - 1 : static_cast<int>(at);
    }
};

} // namespace tarvik
