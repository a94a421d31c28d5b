#pragma once
// The drawing of one scene node: the live back end's factory makes a renderer
// of the node's kind, and the node owns it.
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

    float tileSize = 60.0f;
    int tileCount = 20;
};

} // namespace tarvik
