// The polygonal shapes' body in an archive (its layout is in
// polygonal_shape.h) and the chunked form of the oldest files.
#include "world/model/polygonal_shape.h"

#include "engine/scene/version_gate.h"
#include "world/model/shape_file.h"

namespace tarvik {

// The order here must match Read exactly. The flags for floor and ceiling records are not stored,
// so an object reading the body must have them set as the writer did.
void PolygonalPortalShape::Write(Archive& archive)
{
    PortalShape::Write(archive);
    archive.WriteLong(static_cast<int32_t>(polygons.size()));
    for (OnePolygon& p : polygons)
        p.Write(archive);
    archive.WriteBool(noMaterialRefs);
    archive.WriteLong(static_cast<int32_t>(wallTextures.size()));
    for (FACE_TEX_INFO& wall : wallTextures)
        wall.Write(archive);
    if (hasFloorTextures)
        floorTextures.Write(archive);
    if (hasCeilingTextures)
        ceilingTextures.Write(archive);
    // The mode goes before the shared record because the reader decides from it whether that
    // record follows.
    archive.WriteLong(wallTextureMode);
    if (wallTextureMode == 0)
        allWallsTextures.Write(archive);
    archive.WriteBool(walkable);
    archive.WriteBool(simplePlane);
}

void PolygonalPortalShape::Read(Archive& archive, float v)
{
    PortalShape::Read(archive, v);
    if (!archive.Good())
        return;
    const int32_t n = archive.ReadLong();
    if (!archive.Good())
        return;
    // A negative count can only come from a damaged archive; it is marked as failed so that the
    // caller stops too.
    if (n < 0) {
        archive.MarkFailed();
        return;
    }
    polygons.clear();
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        OnePolygon ring(this);
        ring.Read(archive, v);
        // A ring enters the list only if it was read whole, so a failure midway leaves just the
        // complete ones.
        if (archive.Good())
            polygons.push_back(std::move(ring));
    }
    if (!archive.Good())
        return;
    // For older archives the member keeps the value it had before the read; the same goes for
    // walkable and simplePlane below.
    if (VersionAtLeastF(v, 2.032f))
        noMaterialRefs = archive.ReadBool();
    const int32_t w = archive.ReadLong();
    if (!archive.Good())
        return;
    if (w < 0) {
        archive.MarkFailed();
        return;
    }
    wallTextures.clear();
    for (int32_t i = 0; i < w && archive.Good(); ++i) {
        FACE_TEX_INFO record;
        LinkFaceTextures(record, i);
        record.Read(archive, v);
        if (archive.Good())
            wallTextures.push_back(std::move(record));
    }
    if (!archive.Good())
        return;
    if (hasFloorTextures)
        floorTextures.Read(archive, v);
    if (hasCeilingTextures && archive.Good())
        ceilingTextures.Read(archive, v);
    wallTextureMode = archive.ReadLong();
    if (wallTextureMode == 0 && archive.Good())
        allWallsTextures.Read(archive, v);
    if (VersionAtLeastF(v, 1.8f))
        walkable = archive.ReadBool();
    if (VersionAtLeastF(v, 2.03f))
        simplePlane = archive.ReadBool();
    // This replaces any pivot set earlier in the read, and it comes last so that the rings are
    // already in place when the centre is asked for.
    if (VersionBelowF(v, 2.077f))
        pivot = GetCenter();
}

// A false result does not undo anything: rings and wall records read before the failure remain in
// the shape.
bool PolygonalPortalShape::ReadOldFormat(Archive& archive)
{
    int32_t id = 0;
    // An unexpected id returns false without marking the archive as failed, unlike a negative
    // count further down.
    if (ReadChunkHeader(archive, 0, &id) != 0 || (id != 16 && id != 40))
        return false;
    if (!PortalShape::ReadOldFormat(archive))
        return false;
    int32_t n = 0;
    ReadBlockInt32(archive, n);
    if (overlayNode)
        overlayNode->hidden = true;
    if (n < 0 || !archive.Good()) {
        archive.MarkFailed();
        return false;
    }
    polygons.clear();
    for (int32_t i = 0; i < n; ++i) {
        OnePolygon ring(this);
        if (!ring.ReadOldFormat(archive))
            return false;
        polygons.push_back(std::move(ring));
    }
    int32_t w = 0;
    ReadBlockInt32(archive, w);
    if (w < 0 || !archive.Good()) {
        archive.MarkFailed();
        return false;
    }
    wallTextures.clear();
    for (int32_t i = 0; i < w; ++i) {
        FACE_TEX_INFO record;
        LinkFaceTextures(record, i);
        if (!record.ReadOldFormat(archive))
            return false;
        wallTextures.push_back(std::move(record));
    }
    // Only the form opened by id 40 holds floor and ceiling records; with 16 the texture mode
    // follows the walls directly.
    if (id == 40) {
        if (hasFloorTextures && !floorTextures.ReadOldFormat(archive))
            return false;
        if (hasCeilingTextures && !ceilingTextures.ReadOldFormat(archive))
            return false;
    }
    ReadBlockInt32(archive, wallTextureMode);
    if (wallTextureMode == 0 && !allWallsTextures.ReadOldFormat(archive))
        return false;
    if (!archive.Good())
        return false;
    // The last header is requested with the opening id plus one, 17 for 16 and 41 for 40. Its
    // result does not affect the return value.
    ReadChunkHeader(archive, id == 16 ? 17 : 41, nullptr);
    return true;
}


} // namespace tarvik
