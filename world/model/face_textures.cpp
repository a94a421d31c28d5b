/*
 * Loads, saves and copies the texture placement of wall faces and finds the library material that
 * goes with it. A face holds its openings and two sides; a side reads its texture frame first and
 * then its material, which newer files give as a reference and older ones spell out inline. Inline
 * materials are compared with those in TheMaterialContainer, and a new record is inserted when no
 * equal one turns up. The order of reads is the file layout itself, so even dropped values must be
 * consumed, and the archive's state is tested before results are used. At display time a kind-3
 * material is exchanged for a kind-1 counterpart.
 */
#include "world/model/face_textures.h"

#include "core/math/matrix.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_nodes.h"
#include "world/model/portal_shape.h"
#include "world/model/shape_file.h"

#include <wx/image.h>

#include <cmath>

namespace tarvik {

// While set, materials made from old files get kind 3 instead of 1, and matching kind-3 ones are
// used directly rather than through a copy.
bool g_MaterialKindSwitch = false;

namespace {

// Consulted by both Write and Read of a side, so that the two agree on whether a material
// reference is in the stream. False when no shape is being saved.
bool ShapeSkipsMaterialRefs()
{
    return g_ShapeBeingSaved && g_ShapeBeingSaved->noMaterialRefs;
}

// Old files keep the stretch as a whole number around 0, which means no stretch. 200 gives (1000 +
// 1000) * 0.001 = 2, and -100 gives 1000 / 2400, about 0.417. The result stays positive for
// negative numbers too, since their divisor is above 1000.
float StretchFromLong(int32_t n)
{
    if (n < 0)
        return 1000.0f / (1000.0f - 14.0f * static_cast<float>(n));
    return (5.0f * static_cast<float>(n) + 1000.0f) * 0.001f;
}

// Degrees from an old radian value, truncated.
int32_t DegreesFromRadians(float radians)
{
    // One radian gives 57.29 and so 57.
    const double degrees = static_cast<double>(radians) * 180.0 / 3.1415;
    // Converting a float outside the integer's range is undefined, so such values and NaN become
    // 0.
    if (!std::isfinite(degrees) || degrees > 2147483647.0 || degrees < -2147483648.0)
        return 0;
    return static_cast<int32_t>(degrees);
}

bool SameTextureName(const Material& a, const Material& b)
{
    return a.fileName == b.fileName;
}

bool SameColours(const Material& a, const Material& b)
{
    // Two materials without colours count as equal; one with and one without do not.
    if (!a.parameters || !b.parameters)
        return !a.parameters && !b.parameters;
    return a.parameters->Matches(*b.parameters);
}

// The kind-3 material drawn through a kind-1 copy: placements without a
// linked texture name the copy.
MaterialId ThroughCounterpart(const MaterialId& id, Material& match)
{
    if (match.kind != 3 || g_MaterialKindSwitch)
        return id;
    // derivedId is read after MakeDrawCopy, which is relied on to have filled it in.
    TheMaterialContainer.MakeDrawCopy(match);
    return MaterialId::FromId(match.derivedId);
}

// The container takes ownership; callers go on with the id alone.
MaterialId InsertNew(std::unique_ptr<Material> material)
{
    MaterialId id = MaterialId::New();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

// An old material: an equal one of the library when there is one, else the
// new record itself under a fresh id.
MaterialId AdoptOldMaterial(std::unique_ptr<Material> material, bool compareTexture, const std::string& name)
{
    // The first equal material wins, and the record passed in is then destroyed on return.
    for (const auto& [id, existing] : TheMaterialContainer) {
        if (!existing || !SameColours(*existing, *material))
            continue;
        // With compareTexture the file names must agree. Without it the new record has no texture,
        // so a candidate that holds a picture is passed over even when its colours are equal.
        if (compareTexture ? !SameTextureName(*existing, *material)
                           : (existing->image && !existing->image->IsEmpty()))
            continue;
        return ThroughCounterpart(id, *existing);
    }
    // The name is made unique only once the record is sure to be inserted.
    if (!name.empty())
        material->name = TheMaterialContainer.MakeUniqueName(name);
    return InsertNew(std::move(material));
}

// Replaces the whole parameter block, so references into the previous one are dead afterwards. Old
// files carry a single colour, which serves as both diffuse and ambient.
void NewColourBlock(Material& material, float emissive, const Vec4& colour)
{
    material.parameters = std::make_unique<MaterialParameters>();
    material.parameters->diffuse = colour;
    material.parameters->ambient = colour;
    material.parameters->specular = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    material.parameters->emissive = Vec4(emissive, emissive, emissive, 1.0f);
    material.parameters->power = 0.0f;
}

std::unique_ptr<Material> NewOldMaterial()
{
    return std::make_unique<Material>(g_MaterialKindSwitch ? 3 : 1);
}

} // namespace

// Copies the placement, then settles on a material of the kind this side needs: kind 3 in place of
// a kind-1 source when there is no linkedTexture, kind 1 when there is one. The link itself
// belongs to the side and is not copied. Missing counterparts are cloned into the library, so an
// assignment can add materials.
INT_EXT_FACE_TEX_INFO& INT_EXT_FACE_TEX_INFO::operator=(const INT_EXT_FACE_TEX_INFO& other)
{
    if (this == &other)
        return *this;
    origin = other.origin;
    uAxis = other.uAxis;
    vAxis = other.vAxis;
    rotation = other.rotation;
    shiftU = other.shiftU;
    shiftV = other.shiftV;
    lengthU = other.lengthU;
    lengthV = other.lengthV;
    Material* source = TheMaterialContainer.Find(other.material);
    // An empty id clears the material, while an id the library does not know is kept as it is.
    if (other.material.IsEmpty() || !source) {
        material = other.material.IsEmpty() ? MaterialId() : other.material;
        return *this;
    }
    if (!linkedTexture) {
        if (source->kind != 1) {
            material = other.material;
            return *this;
        }
        // Looking for an existing match first keeps repeated assignments from filling the library
        // with equal copies.
        MaterialId match = TheMaterialContainer.FindMatching(*source, true, 3);
        if (match.IsEmpty()) {
            std::unique_ptr<Material> copy = source->Clone(true, 3);
            if (!copy) {
                material = other.material;
                return *this;
            }
            // The copy remembers its kind-1 source, which is how DrawableMaterial finds the way
            // back.
            copy->derivedId = other.material.GetId();
            match = InsertNew(std::move(copy));
        }
        material = match;
        return *this;
    }
    if (source->kind == 1) {
        AssignMaterial(other.material);
        return *this;
    }
    // derivedId is -1 when no copy was made. A recorded copy is used again only if it still
    // matches, since either material may have changed in the meantime.
    Material* derived = source->derivedId != -1 ? TheMaterialContainer.GetById(source->derivedId) : nullptr;
    if (derived && derived->Matches(*source, true, derived->kind)) {
        AssignMaterial(MaterialId::FromId(source->derivedId));
        return *this;
    }
    std::unique_ptr<Material> copy = source->Clone(true, 1);
    if (!copy) {
        AssignMaterial(other.material);
        return *this;
    }
    MaterialId id = InsertNew(std::move(copy));
    // Recorded on the source so that the next assignment can take the branch above instead of
    // cloning again.
    source->derivedId = id.GetId();
    AssignMaterial(id);
    return *this;
}

void INT_EXT_FACE_TEX_INFO::SetFrame(const Vec3& newOrigin, const Vec3& u, const Vec3& v)
{
    origin = newOrigin;
    uAxis = u;
    vAxis = v;
}

// Changes of material on a side with a linkedTexture go through here so that the link hears of the
// new id. The record passed along is null when the library does not hold the id.
void INT_EXT_FACE_TEX_INFO::AssignMaterial(const MaterialId& handle)
{
    material = handle;
    if (linkedTexture)
        linkedTexture->TakeMaterial(handle, TheMaterialContainer.Find(handle));
}

// Returns the matrix from a point to texture coordinates, the inverse of the frame the picture
// lies in. One picture spans lengthU by lengthV: with no shift or rotation and a lengthU of 200, a
// point 50 units along uAxis gets u = 0.25. The axes must not be parallel and the lengths must not
// be zero, or there is no inverse.
Matrix4 INT_EXT_FACE_TEX_INFO::MappingFrame() const
{
    const Vec3 normal = uAxis.Cross(vAxis).Normalized();
    Matrix4 turn;
    turn.SetRotation(normal, DegreesToRadians(static_cast<float>(rotation)));
    const Vec3 u = uAxis.Normalized();
    const Vec3 v = vAxis.Normalized();
    const Vec3 frameU = TransformCoord(u * lengthU, turn.RotationPart());
    const Vec3 frameV = TransformCoord(v * lengthV, turn.RotationPart());
    // The shift runs along the unturned axes, so rotation spins the picture about the shifted
    // origin.
    const Vec3 frameOrigin = origin + u * shiftU + v * shiftV;
    Matrix4 frame;
    frame.FromAxes(frameOrigin, frameU, frameV, normal);
    return frame.Inverse();
}

// The field order has to stay the one that Read expects for its newest layout.
void INT_EXT_FACE_TEX_INFO::Write(Archive& archive)
{
    origin.Save(archive);
    uAxis.Save(archive);
    vAxis.Save(archive);
    archive.WriteFloat(shiftU);
    archive.WriteFloat(shiftV);
    archive.WriteLong(rotation);
    archive.WriteFloat(lengthU);
    archive.WriteFloat(lengthV);
    if (!ShapeSkipsMaterialRefs())
        TheMaterialContainer.WriteReference(material, archive);
}

// Splits the old shift vector into its parts along uAxis and vAxis; what points out of the face is
// lost. The axes must have been read already. The frame sits at zero because a shift is a
// direction, not a place.
void INT_EXT_FACE_TEX_INFO::ApplyOldShift(const Vec3& shift)
{
    Matrix4 frame;
    frame.FromAxes(Vec3(), uAxis, vAxis, uAxis.Cross(vAxis).Normalized());
    const Vec3 local = TransformCoord(shift, frame.Inverse());
    shiftU = local.x;
    shiftV = local.y;
}

// The turn is about the face normal through the coordinate zero point, so it moves origin itself
// and not just the axes.
void INT_EXT_FACE_TEX_INFO::TurnOriginByRotation()
{
    Matrix4 turn;
    turn.SetRotation(uAxis.Cross(vAxis).Normalized(), DegreesToRadians(static_cast<float>(rotation)));
    origin = TransformCoord(origin, turn);
}

// Handles several layouts, told apart by version. Below 2.113 the placement is stored as a shift
// vector, an angle in radians and stretch factors, and is converted while reading; from then on
// the fields are stored directly. Files above 2.105 end with a material reference, earlier ones
// with an inline material.
void INT_EXT_FACE_TEX_INFO::Read(Archive& archive, float v)
{
    origin.Load(archive);
    uAxis.Load(archive);
    vAxis.Load(archive);
    const bool old = VersionBelow(v, 2.113);
    if (old) {
        Vec3 dropped, shift;
        dropped.Load(archive);
        shift.Load(archive);
        ApplyOldShift(shift);
        TurnOriginByRotation();
        rotation = DegreesFromRadians(archive.ReadFloat());
        float stretchU = 1.0f, stretchV = 1.0f;
        // The stretch is a pair of floats from 2.081 on and a pair of whole numbers before.
        if (VersionAtLeast(v, 2.081)) {
            stretchU = archive.ReadFloat();
            stretchV = archive.ReadFloat();
        } else {
            stretchU = StretchFromLong(archive.ReadLong());
            stretchV = StretchFromLong(archive.ReadLong());
        }
        // Old files store a factor, not a length: an axis 200 long with a stretch of 1.5 becomes a
        // length of 300.
        lengthU = uAxis.Length() * stretchU;
        lengthV = vAxis.Length() * stretchV;
    } else {
        shiftU = archive.ReadFloat();
        shiftV = archive.ReadFloat();
        rotation = archive.ReadLong();
        lengthU = archive.ReadFloat();
        lengthV = archive.ReadFloat();
    }
    // These versions hold one more long here. It is not used, but skipping the read would shift
    // everything after it.
    if (VersionAbove(v, 2.035) && VersionBelow(v, 2.105))
        archive.ReadLong();
    // Stops before the material part, so a broken file adds nothing to the library.
    if (!archive.Good())
        return;
    if (VersionAbove(v, 2.105)) {
        if (!ShapeSkipsMaterialRefs())
            AssignMaterial(TheMaterialContainer.ReadReference(archive, v));
        return;
    }
    // The old inline material.
    std::unique_ptr<Material> fresh = NewOldMaterial();
    ReadMaterialColours(archive, v, *fresh);
    if (!archive.Good())
        return;
    if (!ShapeSkipsMaterialRefs()) {
        // The old texture reference: a long 1, the file name, a long.
        if (VersionAtMost(v, 1.788)) {
            if (ReadOldEmbeddedTexture(archive, *fresh)) {
                // Copied out first because the same call moves fresh away, and the order in which
                // arguments are set up is not fixed.
                const std::string name = fresh->name;
                AssignMaterial(AdoptOldMaterial(std::move(fresh), true, name));
                return;
            }
            if (g_ShapeReadFlag)
                fresh->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        } else if (archive.ReadLong() == 1 && archive.Good()) {
            const std::string file = archive.ReadStringObject();
            // The whitening has to come before the search below, which compares colours.
            if (g_ShapeReadFlag && !file.empty())
                fresh->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
            // Only a second long of 1 allows an existing material to be shared. Otherwise, or when
            // nothing matches, a new one is inserted under a unique name.
            if (archive.ReadLong() == 1) {
                fresh->fileName = file;
                for (const auto& [id, existing] : TheMaterialContainer)
                    if (existing && SameColours(*existing, *fresh) && existing->fileName == file) {
                        AssignMaterial(ThroughCounterpart(id, *existing));
                        return;
                    }
            }
            fresh->name = TheMaterialContainer.MakeUniqueName(file);
            fresh->fileName = file;
            AssignMaterial(InsertNew(std::move(fresh)));
            return;
        }
    }
    if (!archive.Good())
        return;
    // Reached when no texture was read, so colours alone decide, among library materials that hold
    // no picture.
    AssignMaterial(AdoptOldMaterial(std::move(fresh), false, std::string()));
}

// Reads the chunk-based layout, opened by chunk 0 and closed by chunk 1. The colours go into
// materialOut and no material is assigned here: the caller may still have a texture to add before
// the record can be compared with the library.
bool INT_EXT_FACE_TEX_INFO::ReadOldFormat(Archive& archive, Material& materialOut)
{
    if (ReadChunkHeader(archive, 0, nullptr) != 0)
        return false;
    ReadBlockVec3(archive, origin);
    ReadBlockVec3(archive, uAxis);
    ReadBlockVec3(archive, vAxis);
    Vec3 dropped, shift;
    ReadBlockVec3(archive, dropped);
    ReadBlockVec3(archive, shift);
    ApplyOldShift(shift);
    float radians = 0.0f;
    ReadBlockFloat(archive, radians);
    rotation = DegreesFromRadians(radians);
    int32_t su = 0, sv = 0;
    ReadBlockInt32(archive, su);
    ReadBlockInt32(archive, sv);
    TurnOriginByRotation();
    lengthU = uAxis.Length() * StretchFromLong(su);
    lengthV = vAxis.Length() * StretchFromLong(sv);
    FACE_COLOR_INFO colours;
    if (!colours.ReadOldFormat(archive, materialOut))
        return false;
    ReadChunkHeader(archive, 1, nullptr);
    return archive.Good();
}

bool FACE_COLOR_INFO::ReadOldFormat(Archive& archive, Material& material)
{
    if (ReadChunkHeader(archive, 32, nullptr) != 0)
        return false;
    float e = 0.0f;
    ReadBlockFloat(archive, e);
    // The value is read first and discarded afterwards, so the filter does not change the position
    // in the stream.
    if (GetShapeLoadSwitches().filterEmissive)
        e = 0.0f;
    uint8_t rgba[16];
    ReadBlockBytes(archive, rgba, sizeof rgba);
    float c[4];
    // The 16 bytes are four floats; memcpy reinterprets them without breaking alignment or
    // aliasing rules.
    std::memcpy(c, rgba, sizeof c);
    float dropped = 0.0f;
    ReadBlockFloat(archive, dropped);
    ReadChunkHeader(archive, 33, nullptr);
    NewColourBlock(material, e, Vec4(c[0], c[1], c[2], c[3]));
    return archive.Good();
}

// Files below 1.789 hold one emissive strength and one colour, later ones separate diffuse,
// specular and emissive colours and a power. In both cases the material ends up with a fresh
// parameter block.
void ReadMaterialColours(Archive& archive, float v, Material& material)
{
    material.parameters = std::make_unique<MaterialParameters>();
    MaterialParameters& p = *material.parameters;
    const bool filter = GetShapeLoadSwitches().filterEmissive;
    if (VersionBelow(v, 1.789)) {
        float e = archive.ReadFloat();
        const float r = archive.ReadFloat();
        const float g = archive.ReadFloat();
        const float b = archive.ReadFloat();
        const float a = archive.ReadFloat();
        archive.ReadFloat();
        if (filter)
            e = 0.0f;
        NewColourBlock(material, e, Vec4(r, g, b, a));
    } else {
        p.diffuse.Load(archive);
        p.specular.Load(archive);
        p.emissive.Load(archive);
        p.power = archive.ReadFloat();
        p.ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        if (filter) {
            p.emissive = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
            p.power = 0.0f;
        }
    }
    // Fetched again because NewColourBlock replaces the block in the older branch, which leaves p
    // pointing at freed memory.
    MaterialParameters& q = *material.parameters;
    // Whatever alpha the file held is overwritten, so these colours load fully opaque.
    q.diffuse.w = q.ambient.w = q.specular.w = q.emissive.w = 1.0f;
}

// Returns true only if a picture was read. False can also mean that the block holds none, which is
// no error, so callers have to look at the archive's state to tell the two apart.
bool ReadOldEmbeddedTexture(Archive& archive, Material& material)
{
    if (ReadChunkHeader(archive, 22, nullptr) != 0)
        return false;
    uint8_t present = 0;
    ReadBlockByte(archive, present);
    bool read = false;
    if (present) {
        int32_t n = 0;
        ReadBlockInt32(archive, n);
        if (n > 0) {
            std::optional<std::string> name = archive.ReadLongBinaryString();
            if (!name)
                return false;
            std::string text(name->c_str()); // up to its terminator
            material.name = text;
            // The suffix is part of the name that SameTextureName compares, so this material does
            // not match one carrying the plain file name.
            material.fileName = text + "<*OLD_FILE*>";
        }
        int32_t width = 0, height = 0, dropped = 0;
        ReadBlockInt32(archive, width);
        ReadBlockInt32(archive, height);
        ReadBlockInt32(archive, dropped);
        std::optional<std::string> pixels = archive.ReadLongBinaryString();
        if (!pixels || !archive.Good())
            return false;
        // The block must hold exactly the pixels its header names, and no more
        // than a texture can use.
        const int64_t count = int64_t{width} * int64_t{height};
        // The count is 64 bits wide because 65536 by 65536 would already overflow 32. The limit is
        // tested before the count is multiplied by 4.
        if (width <= 0 || height <= 0 || count > MaxEmbeddedTexturePixels ||
            static_cast<int64_t>(pixels->size()) != count * 4) {
            archive.MarkFailed();
            return false;
        }
        material.textureSize = width;
        // The image is left uncleared, as the loop below writes each pixel.
        wxImage image(width, height, false);
        unsigned char* rgb = image.GetData();
        const auto* src = reinterpret_cast<const uint8_t*>(pixels->data());
        for (int64_t i = 0; i < count; ++i) {
            // Assembled byte by byte, so the result does not depend on the machine's byte order.
            // The file has blue first: bytes 10, 20, 30, 40 become red 30, green 20, blue 10, and
            // the fourth is dropped.
            const uint32_t c = uint32_t{src[4 * i]} | uint32_t{src[4 * i + 1]} << 8 |
                               uint32_t{src[4 * i + 2]} << 16 | uint32_t{src[4 * i + 3]} << 24;
            rgb[3 * i] = static_cast<unsigned char>((c >> 16) & 0xff);
            rgb[3 * i + 1] = static_cast<unsigned char>((c >> 8) & 0xff);
            rgb[3 * i + 2] = static_cast<unsigned char>(c & 0xff);
        }
        material.image = std::make_unique<MaterialImage>();
        material.image->SetFromPicture(image);
        read = true;
    }
    // The closing chunk is consumed even when there was no picture, so the next reader starts in
    // the right place.
    ReadChunkHeader(archive, 23, nullptr);
    return read && archive.Good();
}

void LocalConnection::Write(Archive& archive)
{
    archive.WriteLong(static_cast<int32_t>(points.size()));
    for (const Vec2& p : points)
        p.Save(archive);
    archive.WriteLong(value);
}

// From 2.159 on an opening is a counted list of points. Earlier files give two opposite corners,
// which are expanded to four points in order round the rectangle, the order the wall generator
// needs to split it into two triangles.
void LocalConnection::Read(Archive& archive, float v)
{
    points.clear();
    if (VersionAtLeast(v, 2.159)) {
        const int32_t n = archive.ReadLong();
        if (n < 0) {
            archive.MarkFailed();
            return;
        }
        // Testing the archive on each pass ends the loop when the data runs out, however large the
        // stored count is.
        for (int32_t i = 0; i < n && archive.Good(); ++i) {
            Vec2 p;
            p.Load(archive);
            if (archive.Good())
                points.push_back(p);
        }
    } else {
        const float x0 = archive.ReadFloat();
        const float y0 = archive.ReadFloat();
        const float x1 = archive.ReadFloat();
        const float y1 = archive.ReadFloat();
        points = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    }
    value = archive.ReadLong();
}

void FACE_TEX_INFO::Write(Archive& archive)
{
    archive.WriteLong(static_cast<int32_t>(connections.size()));
    for (LocalConnection& c : connections)
        c.Write(archive);
    archive.WriteLong(value);
    interior.Write(archive);
    exterior.Write(archive);
}

// Openings are appended to those already present, so the object should start without any. A
// negative count marks the archive as failed.
void FACE_TEX_INFO::Read(Archive& archive, float v)
{
    const int32_t n = archive.ReadLong();
    if (n < 0) {
        archive.MarkFailed();
        return;
    }
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        LocalConnection c;
        c.Read(archive, v);
        if (archive.Good())
            connections.push_back(std::move(c));
    }
    value = archive.ReadLong();
    if (!archive.Good())
        return;
    interior.Read(archive, v);
    if (archive.Good())
        exterior.Read(archive, v);
}

bool FACE_TEX_INFO::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 4, nullptr) != 0)
        return false;
    int32_t n = 0;
    ReadBlockInt32(archive, n);
    if (n < 0) {
        archive.MarkFailed();
        return false;
    }
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        uint8_t corners[16];
        ReadBlockBytes(archive, corners, 8);
        ReadBlockBytes(archive, corners + 8, 8);
        float xy[4];
        std::memcpy(xy, corners, sizeof xy);
        LocalConnection c;
        ReadBlockInt32(archive, c.value);
        // The same expansion as for versioned files: corners (0,0) and (1,2) give (0,0), (0,2),
        // (1,2), (1,0).
        c.points = {{xy[0], xy[1]}, {xy[0], xy[3]}, {xy[2], xy[3]}, {xy[2], xy[1]}};
        if (archive.Good())
            connections.push_back(std::move(c));
    }
    ReadBlockInt32(archive, value);
    for (INT_EXT_FACE_TEX_INFO* side : {&interior, &exterior}) {
        if (!archive.Good())
            return false;
        std::unique_ptr<Material> fresh = NewOldMaterial();
        if (!side->ReadOldFormat(archive, *fresh))
            return false;
        // The result is ignored because a side without a texture is valid; the archive's state
        // shows a real failure. The texture must be in before AdoptOldMaterial compares file
        // names.
        ReadOldEmbeddedTexture(archive, *fresh);
        if (!archive.Good())
            return false;
        side->AssignMaterial(AdoptOldMaterial(std::move(fresh), true, "old file material"));
    }
    ReadChunkHeader(archive, 5, nullptr);
    return archive.Good();
}

MaterialId DrawableMaterial(const MaterialId& id)
{
    Material* held = TheMaterialContainer.Find(id);
    if (!held || held->kind != 3)
        return id;
    // The kind is checked because derivedId need not lead to a kind-1 record.
    if (const Material* source = TheMaterialContainer.GetById(held->derivedId); source && source->kind == 1)
        return MaterialId::FromId(held->derivedId);
    MaterialId match = TheMaterialContainer.FindMatching(*held, true, 1);
    if (!match.IsEmpty())
        return match;
    std::unique_ptr<Material> copy = held->Clone(true, 1);
    if (!copy)
        return id;
    return InsertNew(std::move(copy));
}

// Does nothing without a group, without an id, or when the group's material is not an
// ObjectMaterial.
void ShowMaterialOn(MaterialGroup* group, const MaterialId& id)
{
    if (!group || id.IsEmpty())
        return;
    auto* shown = dynamic_cast<ObjectMaterial*>(group->material.get());
    if (!shown)
        return;
    // A group already showing a record of kind -1 keeps it.
    if (const Material* current = shown->GetPrimaryRecord(); current && current->kind == -1)
        return;
    shown->SetPrimary(DrawableMaterial(id));
}

} // namespace tarvik
