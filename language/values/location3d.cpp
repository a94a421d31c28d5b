#include "language/values/location3d.h"

#include <cmath>
#include <utility>

#include "core/archive/archive.h"

namespace tarvik {

namespace {
AreaPlacement* areaPlacement = nullptr;

bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-8f;
}
} // namespace

AreaPlacement* SetAreaPlacement(AreaPlacement* placement)
{
    return std::exchange(areaPlacement, placement);
}

void Location3D::SetInArea(int32_t areaId, const float world[3])
{
    area_id = areaId;
    float centre[3] = {0, 0, 0};
    if (!areaPlacement || !areaPlacement->GetWorldCentre(areaId, centre))
        centre[0] = centre[1] = centre[2] = 0;
    x = world[0] - centre[0];
    y = world[1] - centre[1];
    z = world[2] - centre[2];
}

void Location3D::GetWorldPosition(float world[3]) const
{
    float centre[3] = {0, 0, 0};
    if (!areaPlacement || !areaPlacement->GetWorldCentre(area_id, centre))
        centre[0] = centre[1] = centre[2] = 0;
    world[0] = x + centre[0];
    world[1] = y + centre[1];
    world[2] = z + centre[2];
}

bool Location3D::operator==(const Location3D& other) const
{
    return area_id == other.area_id && Near(x, other.x) && Near(y, other.y) && Near(z, other.z) &&
           Near(rotation_x, other.rotation_x) && Near(rotation_y, other.rotation_y);
}

void Location3D::Save(Archive& archive) const
{
    archive.WriteFloat(x);
    archive.WriteFloat(y);
    archive.WriteFloat(z);
    archive.WriteLong(area_id);
    archive.WriteFloat(rotation_x);
    archive.WriteFloat(rotation_y);
}

void Location3D::Load(Archive& archive)
{
    x = archive.ReadFloat();
    y = archive.ReadFloat();
    z = archive.ReadFloat();
    area_id = archive.ReadLong();
    rotation_x = archive.ReadFloat();
    rotation_y = archive.ReadFloat();
}

} // namespace tarvik
