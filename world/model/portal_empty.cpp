/*
 * Implements a shape that draws no mesh and forwards geometric questions to the shape it sits in.
 * The parent is looked up afresh through ParentShape for each query, so the results follow the
 * item when its parent changes. Loading has three paths: Read for current records,
 * ReadObsoleteBody for a body to discard, and ReadOldFormat for chunked data. The hasWalkData flag
 * decides whether a walk data record is written and whether the parent's walking area counts.
 */
#include "world/model/portal_empty.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/walk_data.h"
#include "world/model/face_textures.h"
#include "world/model/polygon.h"
#include "world/model/shape_file.h"

#include <cstring>

namespace tarvik {

PortalEmpty::PortalEmpty(const ShapeContext& context, bool withWalkData, bool addChildTypes)
    : PortalShape(context, 1), hasWalkData(withWalkData)
{
    owner = this;
    if (hasWalkData)
        GetWalkData().Assign(WalkDataReference(new WalkData()));
    if (addChildTypes)
        childTypeCodes = {9, 8, 17, 18, 19, 21, 20, 13};
    if (g_CreateShapeNodes)
        MakeOverlayNode();
}

PortalShape* PortalEmpty::ParentShape() const
{
    // The cast gives null both for a missing parent and for a parent item that is not a shape, so
    // callers have to test the result.
    return dynamic_cast<PortalShape*>(GetParentItem());
}

Vec3 PortalEmpty::GetBaseCorner0() const
{
    const PortalShape* parentShape = ParentShape();
    return parentShape ? parentShape->GetBaseCorner0() : Vec3();
}

Vec3 PortalEmpty::GetBaseCorner1() const
{
    const PortalShape* parentShape = ParentShape();
    return parentShape ? parentShape->GetBaseCorner1() : Vec3();
}

Vec3 PortalEmpty::GetBaseCorner2() const
{
    const PortalShape* parentShape = ParentShape();
    return parentShape ? parentShape->GetBaseCorner2() : Vec3();
}

Vec3 PortalEmpty::GetBaseCorner3() const
{
    const PortalShape* parentShape = ParentShape();
    return parentShape ? parentShape->GetBaseCorner3() : Vec3();
}

float PortalEmpty::GetRadius() const
{
    const PortalShape* parentShape = ParentShape();
    // With no parent shape the corners collapse to Vec3(), yet the radius is 1000, so that case
    // does not produce a zero size.
    return parentShape ? parentShape->GetRadius() : 1000.0f;
}

bool PortalEmpty::HasWalkingArea() const
{
    const PortalShape* parentShape = ParentShape();
    return hasWalkData && parentShape && parentShape->HasWalkingArea();
}

bool PortalEmpty::GetOutline(ClosedPolygon& outline, bool inset) const
{
    if (!HasWalkingArea())
        return false;
    // HasWalkingArea has already proved the parent non-null, so the pointer needs no second test.
    return ParentShape()->GetOutline(outline, inset);
}

void PortalEmpty::Write(Archive& archive)
{
    WriteBaseBody(archive);
    PortalPositionable::Write(archive);
    position.Save(archive);
    rotation.Save(archive);
    archive.WriteLong(hasWalkData ? 1 : 0);
    if (hasWalkData) {
        // A set flag promises a record to the reader, so an empty slot gets a blank one first;
        // otherwise the stream would fall out of step.
        if (GetWalkData().IsEmpty())
            GetWalkData().Assign(WalkDataReference(new WalkData()));
        GetWalkData()->Save(archive);
    }
}

void PortalEmpty::Read(Archive& archive, float version)
{
    if (skipOldBody) {
        ReadObsoleteBody(archive, version);
        skipOldBody = false;
        return;
    }
    ReadBaseBody(archive, version);
    if (!archive.Good())
        return;
    // Versions up to 2.083 have no placement body: the first test fails, nothing is read and
    // loading goes on with the position.
    if (VersionAbove(version, 2.083) && !PortalPositionable::Read(archive, version))
        return;
    position.Load(archive);
    if (VersionBelow(version, 2.095)) {
        // Both matrices must be consumed although their values are unused, or rotation would load
        // from the wrong offset.
        Matrix4 dropped;
        dropped.Load(archive);
        dropped.Load(archive);
    }
    rotation.Load(archive);
    hasWalkData = archive.ReadLong() == 1;
    if (!archive.Good() || !hasWalkData)
        return;
    GetWalkData().Assign(WalkDataReference(new WalkData()));
    // Records up to 2.177 carry the flag but no data, so they end up with a fresh WalkData.
    if (VersionAbove(version, 2.177))
        GetWalkData()->Load(archive, version);
}

void PortalEmpty::ReadObsoleteBody(Archive& archive, float version)
{
    // Counts are checked and every entry is read before the next, so a count
    // beyond the data stops at the first failed read; nothing is kept.
    auto count = [&archive]() {
        const int32_t n = archive.ReadLong();
        // A negative count fails the whole archive and yields 0, which ends the loops below as
        // well.
        if (archive.Good() && n < 0)
            archive.MarkFailed();
        return archive.Good() ? n : 0;
    };
    for (int list = 0; list < 2; ++list) {
        const int32_t n = count();
        for (int32_t i = 0; i < n && archive.Good(); ++i) {
            for (int k = 0; k < 4; ++k)
                archive.ReadLong();
            Vec3 v;
            v.Load(archive);
            archive.ReadLong();
            Vec4 colour;
            for (int k = 0; k < 3; ++k)
                colour.Load(archive);
            v.Load(archive);
            v.Load(archive);
            for (int k = 0; k < 7; ++k)
                archive.ReadFloat();
        }
    }
    for (int k = 0; k < 6; ++k)
        archive.ReadLong();
    archive.ReadFloat();
    archive.ReadFloat();
    const int32_t polygons = count();
    for (int32_t i = 0; i < polygons && archive.Good(); ++i) {
        OnePolygon scratch;
        scratch.Read(archive, version);
    }
    const int32_t textures = count();
    // The stored count leaves out two further records: a count of 3 means 5 reads. After a failed
    // count the value is 0, so the Good test is what stops those two.
    for (int32_t i = 0; archive.Good() && i < textures + 2; ++i) {
        FACE_TEX_INFO scratch;
        scratch.Read(archive, version);
    }
    if (!archive.Good())
        return;
    archive.ReadLong();
    if (VersionAtLeast(version, 1.8))
        archive.ReadLong();
    Vec3 v;
    v.Load(archive);
    Matrix4 m;
    m.Load(archive);
    m.Load(archive);
    archive.ReadLong();
    archive.ReadLong();
    m.Load(archive);
    if (VersionAtLeast(version, 1.792))
        v.Load(archive);
    archive.ReadLong();
    archive.ReadLong();
    if (VersionAtLeast(version, 1.802))
        archive.ReadLong();
}

bool PortalEmpty::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 30, nullptr) != 0)
        return false;
    if (!PortalShape::ReadOldFormat(archive))
        return false;
    ReadBlockVec3(archive, position);
    uint8_t dropped[64];
    ReadBlockBytes(archive, dropped, sizeof dropped);
    ReadBlockBytes(archive, dropped, sizeof dropped);
    uint8_t bytes[64];
    if (ReadBlockBytes(archive, bytes, sizeof bytes))
        for (int i = 0; i < 16; ++i) {
            const uint8_t* b = bytes + 4 * i;
            // Four bytes, lowest first, form one float whatever the host's byte order: 00 00 80 3F
            // becomes 0x3F800000, which is 1.0. For i = 6, bytes 24 to 27 go to m[1][2].
            const uint32_t bits = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
            std::memcpy(&rotation.m[i / 4][i % 4], &bits, sizeof(float));
        }
    uint8_t flag = 0;
    ReadBlockByte(archive, flag);
    // Any non-zero byte counts here, while Read accepts only the value 1.
    hasWalkData = flag != 0;
    ReadChunkHeader(archive, 31, nullptr);
    return archive.Good();
}

std::unique_ptr<PortalShape> PortalEmpty::Clone(bool createNodes) const
{
    std::unique_ptr<PortalEmpty> copy;
    {
        // The inner block ends the switch's lifetime before CopyFrom, so it covers just the
        // construction.
        ShapeNodeSwitch nodeSwitch(createNodes);
        copy = std::make_unique<PortalEmpty>(ShapeContext{}, hasWalkData, true);
    }
    copy->CopyFrom(*this);
    return copy;
}

void PortalEmpty::CopyFrom(const PortalShape& base)
{
    const auto* other = dynamic_cast<const PortalEmpty*>(&base);
    // A shape of another type leaves this one untouched.
    if (!other)
        return;
    hasWalkData = other->hasWalkData;
    PortalShape::CopyFrom(base);
    PortalPositionable::CopyFrom(base);
}

void RegisterEmptyShape()
{
    RegisterShapeMaker(EmptyShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalEmpty>(context, false, true));
    });
    RegisterShapeMaker(OldEmptyShapeCode, [](int32_t, const ShapeContext& context) {
        auto empty = std::make_unique<PortalEmpty>(context, true, true);
        empty->skipOldBody = true;
        return std::unique_ptr<PortalShape>(std::move(empty));
    });
}

} // namespace tarvik
