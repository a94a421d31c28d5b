#pragma once
// GLU's tessellator as the yardstick of the triangulation benchmarks: it is
// made to emit separate triangles only (the edge-flag callback turns off fans
// and strips), gathered into a deque as ours are, and the area of a triangle
// list is reported beside the times so that a run that cuts corners shows.
#include "core/math/plane.h"

#include <GL/glu.h>

#include <deque>
#include <vector>

namespace tarvik::bench {

struct GluOutput {
    std::deque<Triangle2> triangles;
    Vec2 corners[3];
    int filled = 0;
};

inline void GLAPIENTRY GluBegin(GLenum, void*) {}
inline void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}
inline void GLAPIENTRY GluEnd(void*) {}
inline void GLAPIENTRY GluVertex(void* vertex, void* data)
{
    auto* out = static_cast<GluOutput*>(data);
    const GLdouble* xyz = static_cast<const GLdouble*>(vertex);
    out->corners[out->filled++] = Vec2(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]));
    if (out->filled == 3) {
        out->triangles.emplace_back(out->corners[0], out->corners[1], out->corners[2]);
        out->filled = 0;
    }
}

// A tessellator with the callbacks above, for outlines in the x-y plane.
inline GLUtesselator* NewGluTriangleTess()
{
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluEnd));
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    return tess;
}

// x, y, 0 for every point, the form the tessellator reads.
inline std::vector<GLdouble> GluCoordinates(const std::deque<Vec2>& points)
{
    std::vector<GLdouble> coordinates;
    for (const Vec2& p : points)
        coordinates.insert(coordinates.end(), {p.x, p.y, 0.0});
    return coordinates;
}

// One contour through the tessellator into out.
inline void GluTessellate(GLUtesselator* tess, std::vector<GLdouble>& coordinates, GluOutput& out)
{
    gluTessBeginPolygon(tess, &out);
    gluTessBeginContour(tess);
    for (size_t i = 0; i + 2 < coordinates.size(); i += 3)
        gluTessVertex(tess, &coordinates[i], &coordinates[i]);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
}

inline double TwiceArea(const Vec2& a, const Vec2& b, const Vec2& c)
{
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
}

inline double AreaOf(const std::deque<Triangle2>& triangles)
{
    double area = 0.0;
    for (const Triangle2& t : triangles)
        area += TwiceArea(t.corner[0], t.corner[1], t.corner[2]) / 2.0;
    return area;
}

} // namespace tarvik::bench
