/*
 * Moves a PortalShape to and from an archive. Writing puts a header with the type code before the
 * body; reading accepts a current and an older header, looks the code up in a table of makers, and
 * lets the new shape fill itself from the body. Makers must therefore be registered before the
 * first read. Body values carry no names, so writer and reader have to walk them in the same
 * order, and a value that stops the read leaves the archive failed. ShapeRecordServices ties this
 * to simulation objects by choosing a parent slot and wrapping the shape in a handle.
 */
#include "world/model/shape_file.h"

#include "core/exception_code.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_stream.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/object_system.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_walk.h"

#include <cstring>
#include <map>

namespace tarvik {

namespace {

std::map<int32_t, ShapeMaker>& Makers()
{
    // Built on the first call, so a maker can be registered during static initialization, whatever
    // order the source files are initialized in.
    static std::map<int32_t, ShapeMaker> makers;
    return makers;
}

// A stored mesh larger than this is taken as damage, not as a mesh.
constexpr int64_t MaxStoredMeshBytes = int64_t{256} << 20;

// Reads a count that must not be negative. There is no upper limit here, so a caller has to bound
// its own loop or allocation; on false, n may hold a negative value and must not be used.
bool ReadCount(Archive& archive, int32_t& n)
{
    n = archive.ReadLong();
    if (!archive.Good())
        return false;
    if (n < 0) {
        archive.MarkFailed();
        return false;
    }
    return true;
}

// One stored mesh: into the node when the shape has one, else into the cache.
// dropped is set for a mesh that was there but did not fit.
void ReadStoredMesh(Archive& archive, ShapeNodeRecord* nodes, bool interior, StoredMesh& cache, bool& meshFromFile,
                    bool& dropped)
{
    // Any first long but 1 means that no mesh follows: nothing more is read and dropped stays
    // false.
    if (archive.ReadLong() != 1 || !archive.Good())
        return;
    // Set this early so that every return before the checks are passed counts as a dropped mesh.
    dropped = true;
    archive.ReadLong();
    int32_t groups = 0;
    if (!ReadCount(archive, groups))
        return;
    // Filled locally, so the cache keeps its old content until the mesh has passed every check.
    StoredMesh mesh;
    // The count reserves no memory: a count far beyond the data ends at the first failed read.
    for (int32_t i = 0; i < groups && archive.Good(); ++i) {
        const int32_t first = archive.ReadLong();
        const int32_t count = archive.ReadLong();
        if (archive.Good())
            mesh.faceGroups.emplace_back(first, count);
    }
    mesh.format = archive.ReadLong();
    mesh.stride = archive.ReadLong();
    mesh.count = archive.ReadLong();
    // The block is read before anything is judged, so a mesh that merely does not fit leaves the
    // archive good and at the value after it.
    std::optional<std::string> block = archive.ReadLongBinaryString();
    if (!archive.Good() || !block)
        return;
    // Only a mesh whose bytes fit its format and count is kept; any other is
    // dropped, and the next refresh builds it again from the shape.
    const int64_t expected = int64_t{mesh.stride} * int64_t{mesh.count};
    // Three vertices of stride 32 need a block of exactly 96 bytes. The product is taken in 64
    // bits, because 200,000,000 such vertices would already overflow 32.
    if (mesh.count <= 0 || mesh.stride != StoredMeshStride(mesh.format) || expected > MaxStoredMeshBytes ||
        static_cast<int64_t>(block->size()) != expected)
        return;
    // A group may end exactly at the last vertex: with 12 vertices, first 6 and count 6 pass,
    // first 7 and count 6 do not. The 64-bit sum keeps two large values from wrapping to a small
    // one.
    for (const auto& [first, count] : mesh.faceGroups)
        if (first < 0 || count < 0 || int64_t{first} + count > mesh.count)
            return;
    dropped = false;
    meshFromFile = true;
    if (nodes) {
        SceneNode* node = interior ? nodes->interiorNode.get() : nodes->exteriorNode.get();
        auto* tri = dynamic_cast<SceneNodeTriMesh*>(node);
        if (!tri)
            return; // read and dropped
        auto& target = tri->Groups();
        size_t i = 0;
        for (const auto& [first, count] : mesh.faceGroups) {
            // Groups the node already has are reused and only their range changes; new ones are
            // made just for the entries beyond them.
            if (i >= target.size())
                target.push_back(std::make_unique<MaterialGroup>());
            target[i]->first = first;
            target[i]->count = count;
            ++i;
        }
        // Format and count go in before the stream is sized and locked, since the copy below
        // writes stride times count bytes into it.
        tri->SetFormat(mesh.format, mesh.count, false);
        tri->primitiveKind = mesh.format == MeshFormatPosition ? 2 : 1;
        if (VertexStream* stream = tri->FindStream(0, true)) {
            stream->EnsureSize();
            if (void* bytes = stream->LockVertices()) {
                std::memcpy(bytes, block->data(), block->size());
                stream->UnlockVertices();
                tri->RebuildBatches();
                return;
            }
        }
        // No engine to take the vertices: keep them with the shape instead.
    }
    // Reached without nodes, and also when the node's stream is absent or gives no memory to write
    // to.
    mesh.bytes.assign(block->begin(), block->end());
    mesh.present = true;
    cache = std::move(mesh);
}

} // namespace

// Sizes follow from 4-byte parts: a position is 3 floats (12), a colour adds 4 (16), while a
// normal and a texture pair add 12 and 8 to the position (32). A new format needs its case here
// before ReadStoredMesh can accept its vertices.
int32_t StoredMeshStride(int32_t format)
{
    switch (format) {
    case MeshFormatPosition: return 12;
    case MeshFormatPositionColour: return 16;
    case MeshFormatPositionNormalTexture: return 32;
    default: return 0;
    }
}

// Handing the returned maker back to this function restores the earlier state, also when there was
// none: the empty result then removes the entry.
ShapeMaker RegisterShapeMaker(int32_t code, ShapeMaker maker)
{
    ShapeMaker previous;
    auto found = Makers().find(code);
    // Taken out before the entry is overwritten or erased, as either would destroy the old maker.
    if (found != Makers().end())
        previous = std::move(found->second);
    if (maker)
        Makers()[code] = std::move(maker);
    else
        Makers().erase(code);
    return previous;
}

int32_t ShapeFileTypeCode(const PortalShape& shape)
{
    return shape.ShapeTypeCode();
}

std::unique_ptr<PortalShape> CreateShapeOfType(int32_t code, const ShapeContext& context)
{
    auto found = Makers().find(code);
    if (found == Makers().end() || !found->second)
        return nullptr;
    // The code is passed along, so one maker can serve several codes.
    return found->second(code, context);
}

// ReadShapeFileHeader takes these three values back in this order and reports form 2. The old form
// is never written.
void WriteShapeFileHeader(Archive& archive, const PortalShape& shape)
{
    archive.Write(ShapeFileMagic);
    archive.Write(1.0f);
    archive.WriteLong(ShapeFileTypeCode(shape));
}

bool WriteShapeFile(Archive& archive, PortalShape& shape)
{
    WriteShapeFileHeader(archive, shape);
    shape.Write(archive);
    return true;
}

// Tells the two forms apart by their first string and leaves the archive at the first value of the
// body. An unknown string returns 0 with the archive possibly still good, so the caller has to
// mark the failure.
int ReadShapeFileHeader(Archive& archive, float archiveVersion, int32_t& type, float& version)
{
    // Stays 0 for the old form, which has no version of its own.
    version = 0.0f;
    std::string text;
    if (VersionAtLeast(archiveVersion, 1.785)) {
        std::optional<std::string> read = archive.ReadString();
        if (!read)
            return 0;
        // The cut cannot turn a longer text into a match, since both magics are shorter than 31
        // characters.
        text = read->substr(0, 31);
    } else {
        char buffer[32] = {};
        archive.ReadLongBinaryString(buffer, sizeof buffer);
        // strnlen stops at the buffer's end, so a text that fills all 32 bytes without a
        // terminator is not read past.
        text.assign(buffer, strnlen(buffer, sizeof buffer));
    }
    if (!archive.Good())
        return 0;
    // Compared with the magic's full length: a text that merely starts with it does not count.
    if (text == OldShapeFileMagic) {
        // The old form must go on with 2 and then a value of 0 or less before its type code;
        // anything else is refused.
        if (archive.ReadLong() != 2 || !archive.Good())
            return 0;
        if (archive.ReadLong() > 0 || !archive.Good())
            return 0;
        type = archive.ReadLong();
        return archive.Good() ? 1 : 0;
    }
    if (text == ShapeFileMagic) {
        version = archive.ReadFloat();
        type = archive.ReadLong();
        return archive.Good() ? 2 : 0;
    }
    return 0;
}

bool ReadShapeFile(Archive& archive, float archiveVersion, std::unique_ptr<PortalShape>& out,
                   const ShapeContext& context)
{
    // Emptied first, so the caller never finds an earlier shape in out after a failed read.
    out.reset();
    // Whatever stops the read leaves the archive failed: the body that would
    // have followed cannot be skipped, so nothing after it can be read in step.
    try {
        int32_t type = 0;
        float version = 0.0f;
        const int form = ReadShapeFileHeader(archive, archiveVersion, type, version);
        // Form 0 and a code without a maker end the same way, with no shape to read the body into.
        std::unique_ptr<PortalShape> shape = form != 0 ? CreateShapeOfType(type, context) : nullptr;
        if (!shape) {
            archive.MarkFailed();
            return false;
        }
        bool ok = true;
        if (form == 1)
            ok = shape->ReadOldFormat(archive);
        else
            shape->Read(archive, archiveVersion);
        // ReadOldFormat can return false while the archive is still good, for example on a wrong
        // chunk id, so the failure is marked here for both forms.
        if (!ok || !archive.Good()) {
            archive.MarkFailed();
            return false;
        }
        // Handed over only once the whole body is read; on the earlier returns the local pointer
        // deletes the half-filled shape.
        out = std::move(shape);
        return true;
    } catch (const ExceptionCode&) {
        // Only ExceptionCode ends as a failed read; an exception of another type passes on to the
        // caller.
        archive.MarkFailed();
        return false;
    }
}

// On result 2 the archive is still good but stands between the id and the 4-byte block: with 6
// expected and 7 found, that block has not been read.
int ReadChunkHeader(Archive& archive, int32_t expected, int32_t* idOut)
{
    if (archive.ReadLong() != 187 || !archive.Good())
        return 1;
    const int32_t id = archive.ReadLong();
    if (!archive.Good())
        return 1;
    if (idOut)
        *idOut = id;
    else if (id != expected)
        return 2;
    int32_t ignored;
    ReadBlockInt32(archive, ignored);
    return archive.Good() ? 0 : 1;
}

// A short block is no failure: bytes 05 01 read into four give 05 01 00 00, which ReadBlockInt32
// turns into 261. A longer block is consumed whole and its surplus ignored, so the next read
// starts at the next value. out must have room for n bytes.
bool ReadBlockBytes(Archive& archive, void* out, size_t n)
{
    // Cleared before the read, so a caller that ignores the result works with zeros and not with
    // undefined bytes.
    std::memset(out, 0, n);
    std::optional<std::string> block = archive.ReadLongBinaryString();
    if (!block || !archive.Good())
        return false;
    std::memcpy(out, block->data(), std::min(n, block->size()));
    return true;
}

namespace {

uint32_t LittleEndian32(const uint8_t* b)
{
    // Put together byte by byte, so the result is the same on any host byte order. Each byte is
    // widened to unsigned before its shift, as a high byte moved by 24 would not fit a signed int.
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

} // namespace

bool ReadBlockInt32(Archive& archive, int32_t& out)
{
    uint8_t b[4];
    const bool ok = ReadBlockBytes(archive, b, sizeof b);
    out = static_cast<int32_t>(LittleEndian32(b));
    return ok;
}

bool ReadBlockByte(Archive& archive, uint8_t& out)
{
    return ReadBlockBytes(archive, &out, 1);
}

bool ReadBlockFloat(Archive& archive, float& out)
{
    uint8_t b[4];
    const bool ok = ReadBlockBytes(archive, b, sizeof b);
    const uint32_t bits = LittleEndian32(b);
    // Copies the bit pattern and does not convert the number: bytes 00 00 80 3F become 1.0.
    std::memcpy(&out, &bits, sizeof out);
    return ok;
}

// The three floats share one 12-byte block, so three ReadBlockFloat calls would not read the same
// data. A block of 8 bytes leaves z at 0.
bool ReadBlockVec3(Archive& archive, Vec3& out)
{
    uint8_t b[12];
    const bool ok = ReadBlockBytes(archive, b, sizeof b);
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t bits = LittleEndian32(b + 4 * i);
        std::memcpy(&v[i], &bits, sizeof(float));
    }
    out = Vec3(v[0], v[1], v[2]);
    return ok;
}

// With a node the mesh comes from its vertex stream 0, without one from the cache. Both ways write
// the same sequence of values, which ReadStoredMesh expects.
void WriteStoredMesh(Archive& archive, const SceneNode* node, const StoredMesh* cache)
{
    if (node) {
        auto* tri = dynamic_cast<const SceneNodeTriMesh*>(node);
        if (!tri) {
            archive.WriteLong(0);
            return;
        }
        // The vertices as the stream holds them (none without a buffer).
        std::string bytes;
        const int64_t size = int64_t{tri->GetVertexSize()} * tri->GetVertexCount();
        auto found = tri->GetStreams().find(0);
        if (size > 0 && found != tri->GetStreams().end()) {
            VertexStream* stream = found->second.get();
            // The locked memory is copied before the unlock, after which the pointer must no
            // longer be used.
            if (const void* data = stream->LockVertices()) {
                bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
                stream->UnlockVertices();
            }
        }
        // Without vertex bytes the count is written as 0, which matches the empty block.
        // ReadStoredMesh drops such a mesh, so the shape is built again after loading.
        const int32_t count = bytes.empty() ? 0 : static_cast<int32_t>(tri->GetVertexCount());
        archive.WriteLong(1);
        archive.WriteLong(1);
        archive.WriteLong(static_cast<int32_t>(tri->GetGroups().size()));
        for (const auto& group : tri->GetGroups()) {
            archive.WriteLong(group->first);
            archive.WriteLong(group->count);
        }
        archive.WriteLong(tri->GetVertexFormat());
        archive.WriteLong(static_cast<int32_t>(tri->GetVertexSize()));
        archive.WriteLong(count);
        archive.WriteBinary(bytes.data(), static_cast<int32_t>(bytes.size()));
        return;
    }
    if (!cache || !cache->present) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    archive.WriteLong(1);
    archive.WriteLong(static_cast<int32_t>(cache->faceGroups.size()));
    for (const auto& [first, count] : cache->faceGroups) {
        archive.WriteLong(first);
        archive.WriteLong(count);
    }
    archive.WriteLong(cache->format);
    archive.WriteLong(cache->stride);
    archive.WriteLong(cache->count);
    archive.WriteBinary(cache->bytes.data(), static_cast<int32_t>(cache->bytes.size()));
}

// Only the light record carries data; the four longs and the zero vector hold places that
// ReadLight skips.
void WriteLight(Archive& archive, const LightParameters& light)
{
    archive.WriteLong(1);
    archive.WriteLong(1);
    archive.WriteLong(1);
    archive.WriteLong(0);
    Vec3().Save(archive);
    light.Save(archive);
}

// Failure shows only after the last value, when light may already be partly overwritten, so a
// caller should keep it only on true.
bool ReadLight(Archive& archive, float version, LightParameters& light)
{
    for (int i = 0; i < 4; ++i)
        archive.ReadLong();
    Vec3 ignored;
    ignored.Load(archive);
    light.Load(archive, version);
    return archive.Good();
}

void PortalShape::Write(Archive& archive)
{
    WriteBaseBody(archive);
}

void PortalShape::Read(Archive& archive, float version)
{
    ReadBaseBody(archive, version);
}

// Writes every value without a version gate. ReadBaseBody takes the same path only for a version
// above 2.097, so a new value belongs at the matching place in both, behind a new gate in the
// reader.
void PortalShape::WriteBaseBody(Archive& archive)
{
    g_ShapeBeingSaved = this;
    WriteStoredMesh(archive, nodes ? nodes->interiorNode.get() : nullptr, &interiorMesh);
    WriteStoredMesh(archive, nodes ? nodes->exteriorNode.get() : nullptr, &exteriorMesh);
    // Interior before exterior, as in the reader; nothing in the data tells the two lists apart.
    for (const std::vector<LightParameters>* list : {&interiorLights, &exteriorLights}) {
        archive.WriteLong(static_cast<int32_t>(list->size()));
        for (const LightParameters& light : *list)
            WriteLight(archive, light);
    }
    archive.WriteLong(tesselationU);
    archive.WriteLong(tesselationV);
    archive.WriteLong(tesselationTB);
    archive.WriteBool(wireframe);
    archive.WriteLong(0);
    archive.WriteLong(0);
    archive.WriteFloat(outlineInset);
    archive.WriteFloat(outlineOutset);
    archive.WriteBool(useParentLights);
    archive.WriteLong(0);
    archive.WriteFloat(0.0f);
    archive.WriteLong(depthBias);
    EngineSlot* slot = GetSlot();
    // Only the slot's first item stores the slot's two boxes, so shapes sharing a slot do not
    // repeat them. The flag written next tells the reader whether they follow.
    const bool first = slot && slot->GetItem() == this;
    archive.WriteBool(first);
    if (first) {
        slot->GetSubtreeBox().Save(archive);
        slot->GetItemsBox().Save(archive);
    }
    GetBox().Save(archive);
    // Read back as the value that raises g_ShapeReadFlag when it is 1, so a shape written here
    // leaves that flag down.
    archive.WriteLong(0);
    pivot.Save(archive);
    archive.WriteBool(IsAnchor());
    archive.WriteBool(IsFirstPass());
    archive.WriteBool(slot && slot->IsSuppressed());
}

// Each gate must consume exactly what a file of version v holds, because one value too many or too
// few shifts all that follow. A member whose gate is closed mostly keeps the value the shape was
// made with. Errors show in the archive's state, which ReadShapeFile checks afterwards.
void PortalShape::ReadBaseBody(Archive& archive, float v)
{
    // Lowered for each shape, so a 1 read for an earlier one does not carry over.
    g_ShapeReadFlag = false;
    g_ShapeBeingSaved = this;
    // Entries are appended below, so the lights the shape was made with have to go first.
    interiorLights.clear();
    exteriorLights.clear();
    if (VersionAbove(v, 2.071)) {
        bool droppedInside = false, droppedOutside = false;
        ReadStoredMesh(archive, nodes.get(), true, interiorMesh, meshFromFile, droppedInside);
        ReadStoredMesh(archive, nodes.get(), false, exteriorMesh, meshFromFile, droppedOutside);
        // A mesh that did not fit is built again, and with it the other one,
        // since one flag says whether the refresh builds.
        if (droppedInside || droppedOutside) {
            meshFromFile = false;
            interiorMesh.Clear();
            exteriorMesh.Clear();
        }
    }
    for (std::vector<LightParameters>* list : {&interiorLights, &exteriorLights}) {
        int32_t n = 0;
        if (!ReadCount(archive, n))
            return;
        // Each entry is read before it is kept: a count beyond the data ends
        // at the first failed read. Bodies without entries hold counts only,
        // so their count is held to the data that follows it.
        if (VersionAtLeast(v, 1.79)) {
            for (int32_t i = 0; i < n && archive.Good(); ++i) {
                // Starts from the default light, so any field that loading leaves alone has a
                // usable value.
                LightParameters light = DefaultShapeLight();
                if (ReadLight(archive, v, light))
                    list->push_back(light);
            }
        } else {
            // Here the lights are made without reading anything, so no failed read would stop a
            // huge count before its memory is claimed.
            if (n > 4096) {
                archive.MarkFailed();
                return;
            }
            list->assign(static_cast<size_t>(n), DefaultShapeLight());
        }
    }
    // Stops before the plain members are overwritten with values from a failed archive.
    if (!archive.Good())
        return;
    tesselationU = archive.ReadLong();
    tesselationV = archive.ReadLong();
    tesselationTB = archive.ReadLong();
    wireframe = archive.ReadBool();
    archive.ReadLong();
    archive.ReadLong();
    if (VersionBelow(v, 1.8)) {
        int32_t k = 0;
        if (!ReadCount(archive, k))
            return;
        for (int32_t i = 0; i < k && archive.Good(); ++i)
            archive.ReadLong();
    }
    if (VersionAtLeast(v, 1.798)) {
        outlineInset = archive.ReadFloat();
        outlineOutset = archive.ReadFloat();
    }
    // Version 1.792 itself still asks for default lights, although light entries are read from
    // 1.79 on.
    needsDefaultLights = VersionAtMost(v, 1.792);
    useParentLights = VersionAtLeast(v, 2.014) ? archive.ReadBool() : false;
    // Overrides the stored value for poly objects; the value above is read all the same to stay in
    // step.
    if (GetShapeLoadSwitches().forceParentLights && IsPolyObject())
        useParentLights = true;
    if (VersionAtLeast(v, 2.02))
        archive.ReadLong();
    if (VersionAtLeast(v, 2.022))
        archive.ReadFloat();
    if (VersionAbove(v, 2.051))
        SetDepthBias(archive.ReadLong());
    EngineSlot* slot = GetSlot();
    if (VersionAbove(v, 2.065)) {
        const bool first = archive.ReadBool();
        // Read into locals first: the boxes have to be consumed even when they are not wanted or
        // the shape has no slot.
        OrientedBox subtree, items, own;
        if (first) {
            subtree.Load(archive, v);
            items.Load(archive, v);
        }
        own.Load(archive, v);
        if (g_ShapeBoxesFromFile && archive.Good()) {
            if (first && slot) {
                slot->SubtreeBox() = subtree;
                slot->ItemsBox() = items;
            }
            SetBox(own);
        }
    }
    // The version test comes first, so older files do not lose a long here. With v = 2.08 this
    // value, the pivot and the anchor flag are read, but the first-pass flag is not.
    if (VersionAbove(v, 2.075) && archive.ReadLong() == 1)
        g_ShapeReadFlag = true;
    if (VersionAbove(v, 2.077))
        pivot.Load(archive);
    if (VersionAbove(v, 2.079))
        SetAnchor(archive.ReadBool());
    if (VersionAbove(v, 2.097)) {
        // Both flags are read before either is used, so a shape without a slot still consumes the
        // second.
        const bool firstPassFlag = archive.ReadBool();
        const bool slotFlag = archive.ReadBool();
        SetFirstPass(firstPassFlag);
        if (slot) {
            slot->SetFirstPass(firstPassFlag);
            slot->SetSuppressed(slotFlag);
        }
    } else if (simObject) {
        const std::string& name = simObject->GetName();
        // Older files have no flag, so the name decides: "Floor 2" is taken out of the first pass,
        // "floor 2" is not, as the prefix is case-sensitive. Other names leave the flag as it was.
        if (name.starts_with("Floor") || name.starts_with("Platform")) {
            SetFirstPass(false);
            if (slot)
                slot->SetFirstPass(false);
        }
    }
}

// The base values stand in chunk 6 as single blocks, and the header of chunk 7 is consumed at the
// end, so a class that reads on starts behind it.
bool PortalShape::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 6, nullptr) != 0)
        return false;
    int32_t inside = 0, outside = 0;
    ReadBlockInt32(archive, inside);
    ReadBlockInt32(archive, outside);
    // The old form keeps counts only; a count is bounded as the lights it makes are.
    if (inside < 0 || outside < 0 || inside > 4096 || outside > 4096) {
        archive.MarkFailed();
        return false;
    }
    // The lights themselves are not stored, so the counts are filled with defaults.
    interiorLights.assign(static_cast<size_t>(inside), DefaultShapeLight());
    exteriorLights.assign(static_cast<size_t>(outside), DefaultShapeLight());
    ReadBlockInt32(archive, tesselationU);
    ReadBlockInt32(archive, tesselationV);
    int32_t n = 0;
    ReadBlockInt32(archive, n);
    archive.ReadLongBinaryString(); // the name, dropped
    uint8_t byte = 0;
    ReadBlockByte(archive, byte);
    wireframe = byte != 0;
    int32_t ignored = 0;
    ReadBlockInt32(archive, ignored);
    ReadBlockByte(archive, byte);
    ReadBlockInt32(archive, n);
    if (n < 0) {
        archive.MarkFailed();
        return false;
    }
    // The codes are appended one by one, and reading into a used shape would otherwise mix two
    // sets.
    childTypeCodes.clear();
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        int32_t code = 0;
        if (ReadBlockInt32(archive, code))
            childTypeCodes.push_back(code);
    }
    ReadBlockByte(archive, byte);
    ReadBlockInt32(archive, ignored);
    // Two counted lists with no use here, read only to reach the data behind them.
    for (int list = 0; list < 2 && archive.Good(); ++list) {
        ReadBlockInt32(archive, n);
        if (n < 0) {
            archive.MarkFailed();
            return false;
        }
        for (int32_t i = 0; i < n && archive.Good(); ++i)
            ReadBlockInt32(archive, ignored);
    }
    if (!archive.Good())
        return false;
    ReadChunkHeader(archive, 7, nullptr);
    // The old form stores no such value, so the load switch alone decides.
    useParentLights = GetShapeLoadSwitches().forceParentLights && IsPolyObject();
    return true;
}

// Null for no item, for an item without a 3D shape, and for one whose shape is not held by a
// ShapeHandle. The handle keeps ownership, so the pointer must not outlive it.
PortalShape* ShapeOfItem(const SimObjBase* item)
{
    if (!item)
        return nullptr;
    auto* handle = dynamic_cast<const ShapeHandle*>(item->drawing.shape3D.get());
    return handle ? handle->Get() : nullptr;
}

// The area's shape must already have its slot when this is called; otherwise the item ends up
// below the world root, like an item without an area.
EngineSlot* ShapeParentSlotFor(const SimObjBase* item)
{
    const SimObjBase* area = item ? item->processArea : nullptr;
    if (!area && item && item->processAreaId != 0 && item->ownerSystem)
        area = item->ownerSystem->FindItem(item->processAreaId);
    // An item that names itself as its area would otherwise be hung below its own slot.
    if (area && area != item)
        if (PortalShape* anchor = ShapeOfItem(area))
            if (EngineSlot* slot = anchor->GetSlot())
                return slot;
    return TheSceneEngine.GetWorldRoot();
}

// Has to run before the first record is read, since ReadShapeFile fails on a code without a maker.
void RegisterShapeClasses()
{
    RegisterAreaShape();
    RegisterEmptyShape();
    RegisterGroundShape();
    RegisterPipeShape();
    RegisterPolyObjectShape();
    RegisterProcessAreaShape();
    RegisterStairwayShape();
    // The scene's walking areas on a shape's floor walk the shape's graph.
    InstallShapeWalkGraphs();
}

// Only a poly object's text plane looks at the element that shows it.
void ShapeHandle::LinkElement(NODrawingData* element)
{
    if (auto* poly = dynamic_cast<PortalPolyObject*>(shape.get()))
        poly->SetLinkedElement(element);
}

// An empty handle, or a shape of another kind, puts nothing into the archive, not even a header.
void ShapeRecordServices::WriteItemShape(Archive& ar, const ItemShape& shape)
{
    auto* handle = dynamic_cast<const ShapeHandle*>(&shape);
    if (handle && handle->Get())
        WriteShapeFile(ar, *handle->Get());
}

std::unique_ptr<ItemShape> ShapeRecordServices::ReadItemShape(Archive& ar, float version, SimObjBase* owner)
{
    // A named local, so it lasts until the function returns and covers the maker that
    // ReadShapeFile runs.
    ShapeNodeSwitch nodeSwitch(createNodes);
    ShapeContext context;
    context.parentSlot = ShapeParentSlotFor(owner);
    context.simObject = owner;
    std::unique_ptr<PortalShape> shape;
    if (!ReadShapeFile(ar, version, shape, context))
        return nullptr;
    // Refitted only now, when the whole body has been read.
    shape->UpdateBoundingBox();
    return std::make_unique<ShapeHandle>(std::move(shape));
}

} // namespace tarvik
