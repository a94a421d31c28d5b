/*
 * Works out the floor's grid geometry from the tile count and tile size alone.
 */
#include "engine/gfx/node_renderer.h"

#include <algorithm>

namespace tarvik {

std::vector<Vec3> NodeRendererFloor::GridLines() const
{
    const int n = std::max(tileCount, 0);
    const float h = static_cast<float>(n) * tileSize / 2.0f;
    std::vector<Vec3> points;
    points.reserve(static_cast<std::size_t>(4 * n + 6));
    for (int i = 0; i < n; ++i) {
        // With 20 tiles of 60, h is 600 and c runs from -600 to 540.
        const float c = static_cast<float>(i) * tileSize - h;
        points.insert(points.end(), {{-h, 0, c}, {h, 0, c}, {c, 0, -h}, {c, 0, h}});
    }
    points.insert(points.end(), {{h, 0, -h}, {h, 0, h}, {-h, 0, h}, {h, 0, h}, {0, 0, 0}, {0, h, 0}});
    return points;
}

} // namespace tarvik
