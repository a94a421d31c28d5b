#pragma once
// The drawing of one scene node: the live back end's factory makes a renderer
// of the node's kind, and the node owns it.
#include "core/math/vector.h"

#include <vector>

namespace tarvik {

class SceneNode;
class ViewSurface;

class NodeRenderer {
public:
    // The node's drawing result: false when it could not be drawn.
    virtual bool Render(SceneNode* node, ViewSurface* view) = 0;   // 0
    virtual ~NodeRenderer() = default;                              // 1
};

// The floor: a square grid of tiles around the origin.
class NodeRendererFloor : public NodeRenderer {
public:
    bool Render(SceneNode* node, ViewSurface* view) override = 0;  // 0
    ~NodeRendererFloor() override = default;                        // 1
    // Drops the grid geometry; it is built again on the next draw.
    virtual void ReleaseGeometry() = 0;                             // 2

    // The grid as a line list on y = 0, 4 x tileCount + 6 points: a line
    // across and one along at every tile edge but the last, the two closing
    // lines, and one upright line of half the grid's width at the origin.
    std::vector<Vec3> GridLines() const;

    float tileSize = 60.0f;
    int tileCount = 20;
};

} // namespace tarvik
