#pragma once
// The editor's marker nodes as the polygonal shapes fill them: the vertex
// marker, the face highlight and the opening preview. The editor's output
// window implements it; without one nothing is marked.
#include "core/math/vector.h"

namespace tarvik {

class SceneNodeTriMesh;

class EditorMarkers {
public:
    virtual ~EditorMarkers() = default;
    virtual void PlaceVertexMarker(const Vec3& position, const Vec3& ringDirection, const Vec3& crossDirection) = 0;
    virtual void SetVertexMarkerHidden(bool hidden) = 0;
    // Null when the editor has no such node.
    virtual SceneNodeTriMesh* FaceHighlight() = 0;
    virtual SceneNodeTriMesh* OpeningPreview() = 0;
    // The face highlight colour of the editor's settings.
    virtual Vec4 FaceHighlightColour() const = 0;
};

EditorMarkers* GetEditorMarkers();
// Returns the previous one.
EditorMarkers* SetEditorMarkers(EditorMarkers* markers);

} // namespace tarvik
