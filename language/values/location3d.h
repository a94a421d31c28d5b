#pragma once
// A position inside a process area, relative to the centre of the area's 3D
// shape, with two viewing rotations.
#include <cstdint>

namespace tarvik {

class Archive;

// Where a process area's 3D shape sits in the world. Installed by the simulation.
class AreaPlacement {
public:
    virtual ~AreaPlacement() = default;
    // The world centre of the 3D shape of the item with that id; false when the
    // item is unknown or has no shape.
    virtual bool GetWorldCentre(int32_t areaId, float centre[3]) const = 0;
};
AreaPlacement* SetAreaPlacement(AreaPlacement* placement); // returns the previous one

struct Location3D {
    float x = 0, y = 0, z = 0; // member indexes 0, 1, 2
    int32_t area_id = 0;       // member index 5
    float rotation_x = 0;      // member index 3
    float rotation_y = 0;      // member index 4

    // Stores the world position relative to the area's shape (or as it is when
    // the area has no shape).
    void SetInArea(int32_t areaId, const float world[3]);
    void GetWorldPosition(float world[3]) const;

    bool operator==(const Location3D& other) const;
    bool operator!=(const Location3D& other) const { return !(*this == other); }

    // Record: float x, float y, float z, long area_id, float rotation_x, float rotation_y.
    void Save(Archive& archive) const;
    void Load(Archive& archive);
};

} // namespace tarvik
