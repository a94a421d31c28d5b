#pragma once
// What the scene sees of a render view while it draws into it: the render
// lists that tri-mesh items queue their nodes in, the count of drawn nodes and
// the frustum test of boxes. The views of the engine implement it.
#include <cstdint>

namespace tarvik {

struct Matrix4;
struct OrientedBox;
class SceneNode;

class ViewSurface {
public:
    virtual ~ViewSurface() = default;
    // Queue a node under a render level of 1 or more; the view draws the
    // levels in order after the scene graph has been collected.
    virtual void AddOpaque(int level, SceneNode* node) = 0;
    // world places the node for its distance from the eye; far nodes first.
    virtual void AddTransparent(int level, SceneNode* node, const Matrix4& world) = 0;
    // False while the scene graph is collected into the lists, true while
    // they are drawn: a node drawn from the lists must not queue itself again.
    virtual bool IsDrawingLists() const = 0;
    // One more node was drawn this frame.
    virtual void CountDrawnNode() = 0;
    // Not 0 when every corner of the box lies outside one common frustum
    // plane (the box is culled); 0 for an unset box.
    virtual uint32_t CullBox(const OrientedBox& box) = 0;
};

} // namespace tarvik
