/*
 * Turns a tree of engine slots into one VRML 2.0 text file and a folder of PNG textures beside it.
 * Export resets the name tables, then WriteNode descends the tree and appends nested Transforms
 * and Shapes to the member string text. Free functions do the conversions: points, matrices and
 * rotations into VRML's axes, names into legal ones, vertices into indexed lists. Naming a texture
 * in the text also records it in textures, so WriteTextures has to run after the text is complete.
 * Files are saved through a staged file, and failures are shown to the user.
 */
#include "world/export/vrml_exporter.h"

#include "core/base/staged_file.h"
#include "core/base/user_notice.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_image.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"
#include "simulation/objects/simobj_base.h"
#include "world/meshgen/mesh_generator.h"
#include "world/model/portal_shape.h"
#include "world/model/world_units.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace tarvik {

VRMLExporter TheVRMLExporter;

namespace {

// Serves both as the distance below which two coordinates count as one and as the limit under
// which a turn or a shift is left out of a Transform.
constexpr float Tolerance = 1e-8f;
constexpr const char* NoticeCaption = "VRML export";

// Compared by range rather than with std::isalpha, so the locale has no say and the bytes of a
// UTF-8 character outside ASCII are not taken for letters.
bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Names a reader would take for the language's own words.
constexpr const char* Keywords[] = {"DEF",   "EXTERNPROTO", "FALSE", "IS",      "NULL",     "PROTO",        "ROUTE",
                                    "TO",    "TRUE",        "USE",   "eventIn", "eventOut", "exposedField", "field"};

// The cast to unsigned char is needed because std::tolower is undefined for a negative char, which
// a non-ASCII byte can be.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A colour part or shininess as VRML takes it: within 0 to 1 (NaN as 0).
float UnitRange(float x)
{
    return x >= 0.0f ? std::min(x, 1.0f) : 0.0f;
}

// The steps run in order and stop at the first that fails, so Publish is not reached after a
// failed write. The error text is set on failure alone; a success leaves the caller's string as it
// was.
bool SaveStaged(const std::string& path, const void* data, size_t size, std::string& error)
{
    StagedFile file(path);
    if (!file.ok() || !file.Write(data, size) || !file.Finish() || !file.Publish()) {
        error = file.error().empty() ? "the file could not be written" : file.error();
        return false;
    }
    return true;
}

} // namespace

// The test is strict, so coordinates exactly one tolerance apart are different; Less uses >= at
// the same limit to agree with it. NaN equals nothing here, not even itself.
bool VRMLPointKey::Equals(const Vec3& a, const Vec3& b)
{
    return std::fabs(a.x - b.x) < Tolerance && std::fabs(a.y - b.y) < Tolerance && std::fabs(a.z - b.z) < Tolerance;
}

// Compares x, then y, then z, going on to the next coordinate when the earlier ones lie within the
// tolerance. Values that Equals accepts are neither less nor greater, which is how the search
// recognises a duplicate.
bool VRMLPointKey::Less(const Vec3& a, const Vec3& b)
{
    if (Equals(a, b))
        return false;
    if (a.x < b.x)
        return true;
    if (std::fabs(a.x - b.x) >= Tolerance)
        return false;
    if (a.y < b.y)
        return true;
    if (std::fabs(a.y - b.y) >= Tolerance)
        return false;
    return a.z < b.z;
}

namespace {

// The lists for values that the plain order cannot take: a sorted list that
// each value is filed into by binary search with the tolerance order, unless
// one that order cannot tell from it is there already, and each vertex looked
// up alike (0 when none is found). Where the tolerance order is an order this
// is what an ordered map with it gives; where it is not (values closer than
// the tolerance without being equal, NaN), a map's search may step outside
// its tree, and this one stays within its list.
void NumberPointsBySearch(const std::vector<Vec3>& keys, std::vector<Vec3>& values, std::vector<int32_t>& numbers)
{
    values.clear();
    for (const Vec3& key : keys) {
        const auto at = std::lower_bound(values.begin(), values.end(), key, VRMLPointKey::Less);
        if (at == values.end() || VRMLPointKey::Less(key, *at))
            values.insert(at, key);
    }
    // The numbers need a second pass: an insertion in the first one shifts the index of the values
    // behind it, so no index is final until all keys are filed.
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto at = std::lower_bound(values.begin(), values.end(), keys[i], VRMLPointKey::Less);
        numbers[i] = at == values.end() || VRMLPointKey::Less(keys[i], *at) ? 0 : static_cast<int32_t>(at - values.begin());
    }
}

} // namespace

// Fills values with the distinct keys in sorted order and numbers with the index of each key's
// value, parallel to keys. For keys B, A, B with A before B, values becomes A, B and numbers
// becomes 1, 0, 1. Empty keys leave both lists empty.
void VRMLNumberPoints(const std::vector<Vec3>& keys, std::vector<Vec3>& values, std::vector<int32_t>& numbers)
{
    values.clear();
    // Sized before either path is taken, since NumberPointsBySearch writes numbers by index and
    // does not resize it.
    numbers.resize(keys.size());
    // Every value with the place it came from, sorted plainly: x, then y,
    // then z, and equal values by that place, so that the first of them
    // leads, as the map keeps the first inserted.
    struct Entry {
        float x, y, z;
        uint32_t at;
    };
    std::vector<Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const Vec3& k = keys[i];
        // NaN has no place in a plain order and would break std::sort's requirements, so such
        // input goes to the search. An index above UINT32_MAX would not fit the entry's 32-bit
        // place.
        if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z) || i > UINT32_MAX)
            return NumberPointsBySearch(keys, values, numbers);
        entries[i] = {k.x, k.y, k.z, static_cast<uint32_t>(i)};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        if (a.z != b.z)
            return a.z < b.z;
        return a.at < b.at;
    });
    // Neighbours in this order that differ do so by at least the tolerance
    // in the first coordinate where they differ: then any two values that
    // differ do so in their first differing coordinate (the steps between
    // them add up to it), the tolerance order is this order, and equal
    // values are exactly equal. Otherwise the map decides.
    int32_t number = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i > 0) {
            const Entry& p = entries[i - 1];
            // The difference in the first coordinate that differs. It is zero when all three are
            // equal, which marks a duplicate of the entry before.
            const float step = p.x != e.x ? e.x - p.x : p.y != e.y ? e.y - p.y : e.z - p.z;
            // Giving up halfway is harmless to the result, because the search clears values and
            // writes all numbers anew.
            if (step != 0.0f && !(std::fabs(step) >= Tolerance))
                return NumberPointsBySearch(keys, values, numbers);
            if (step == 0.0f) {
                numbers[e.at] = number;
                continue;
            }
        }
        values.push_back(keys[e.at]);
        // Incremented before it is stored, so the number is the index of the value just pushed;
        // duplicates that follow reuse it.
        numbers[e.at] = ++number;
    }
}

// Makes a legal VRML node name, not yet a unique one: "Pump 1" becomes "Pump_1", "1A" becomes
// "T_1A" and an empty name becomes "T_". A multi-byte character gives one underscore per byte.
std::string VRMLDefName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_')
            c = '_';
    // Keywords are matched without regard to case, which is wider than VRML's own case-sensitive
    // rule: "Use" becomes "T_Use" just as "USE" becomes "T_USE".
    const std::string lower = Lower(out);
    bool keyword = false;
    for (const char* word : Keywords)
        keyword = keyword || lower == Lower(word);
    if (out.empty() || !IsAsciiLetter(out.front()) || keyword)
        out.insert(0, "T_");
    return out;
}

// Makes a file name without its extension from a material name: "../a b" first becomes ".._a_b",
// then loses its leading dots and ends as "_a_b". Path separators become underscores, so the stem
// cannot name another folder.
std::string VRMLTextureStem(const std::string& materialName, size_t maxLength)
{
    std::string out;
    out.reserve(materialName.size());
    for (const char c : materialName)
        out.push_back(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '.' || c == '-' ? c : '_');
    // For a name of nothing but dots the search returns npos, which erases the whole string and
    // leads to "NoName" below.
    out.erase(0, out.find_first_not_of('.'));
    if (out.empty())
        out = "NoName";
    // All characters are ASCII by now, so the cut cannot split a multi-byte character. At least
    // one character is kept even for a maxLength of 0.
    out.resize(std::min(out.size(), std::max<size_t>(maxLength, 1)));
    return out;
}

// Either form mirrors space: (1, 2, 3) becomes (1, 3, 2) with the switch and (1, 2, -3) without
// it. The winding of the exported faces depends on that one mirroring, and VRMLMatrix must use the
// same mapping.
Vec3 VRMLPoint(const Vec3& v, bool switchYZ)
{
    return switchYZ ? Vec3(v.x, v.z, v.y) : Vec3(v.x, v.y, -v.z);
}

// S is its own inverse, so this is a change of axes: converting a moved point gives the same as
// moving the converted point by the result. Without the switch, element (0, 2) changes sign while
// (2, 2) has two sign changes and keeps its own.
Matrix4 VRMLMatrix(const Matrix4& m, bool switchYZ)
{
    // S . m . S with S a permutation with signs: element (i, j) comes from
    // (p(i), p(j)) with the signs of both.
    const int p[4] = {0, switchYZ ? 2 : 1, switchYZ ? 1 : 2, 3};
    const float sign[4] = {1.0f, 1.0f, switchYZ ? 1.0f : -1.0f, 1.0f};
    Matrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = sign[i] * sign[j] * m.m[p[i]][p[j]];
    return out;
}

// Gives the unit axis and the angle in radians, from 0 to pi, of the matrix's upper 3x3 part. That
// part must be a pure rotation, since a scale in it would distort the trace and so the angle.
void VRMLRotation(const Matrix4& m, bool switchYZ, Vec3& axis, float& angle)
{
    // The engine's matrices act on row vectors (p . M); a VRML rotation acts
    // on column vectors, so its matrix is the transpose of the one in
    // VRML's frame.
    const Matrix4 c = VRMLMatrix(m, switchYZ);
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = c.m[j][i];
    // The trace of a rotation is 1 + 2 cos(angle): a quarter turn has trace 1, so k is 0 and the
    // angle pi/2. The clamp is there because rounding can push k just past 1, where acos returns
    // NaN.
    const float k = std::clamp((r[0][0] + r[1][1] + r[2][2] - 1.0f) / 2.0f, -1.0f, 1.0f);
    angle = std::acos(k);
    // Without a turn the axis is undefined and the difference formula below would normalise a zero
    // vector, so a fixed unit axis is returned.
    if (std::fabs(angle) < Tolerance) {
        axis = Vec3(1.0f, 0.0f, 0.0f);
        return;
    }
    // The differences across the diagonal are the axis times 2 sin(angle). Near pi the sine
    // vanishes and they are mostly rounding error, so half turns take the branches below.
    if (std::fabs(angle) < 3.1415f) {
        axis = Vec3(r[2][1] - r[1][2], r[0][2] - r[2][0], r[1][0] - r[0][1]).Normalized();
        return;
    }
    // At a half turn the matrix is 2aa^T - I, so the diagonal yields the axis. Starting from the
    // largest diagonal element keeps the divisor well away from zero. For a half turn about x the
    // diagonal is 1, -1, -1, which gives x = sqrt(4) / 2 = 1.
    if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        const float x = std::sqrt(r[0][0] - r[1][1] - r[2][2] + 1.0f) / 2.0f;
        axis = Vec3(x, r[1][0] / (2.0f * x), r[2][0] / (2.0f * x));
    } else if (r[1][1] >= r[0][0] && r[1][1] >= r[2][2]) {
        const float y = std::sqrt(r[1][1] - r[0][0] - r[2][2] + 1.0f) / 2.0f;
        axis = Vec3(r[1][0] / (2.0f * y), y, r[2][1] / (2.0f * y));
    } else {
        const float z = std::sqrt(r[2][2] - r[0][0] - r[1][1] + 1.0f) / 2.0f;
        axis = Vec3(r[2][0] / (2.0f * z), r[2][1] / (2.0f * z), z);
    }
}

// Returns true when the VRML file and the textures have been saved. A null root exports the whole
// world. The working state is members, so a second export must not start while one is running.
bool VRMLExporter::Export(const std::string& folder, const std::string& fileName, EngineSlot* root)
{
    textures.clear();
    textureNames.clear();
    defNames.clear();
    defSuffix.clear();
    textureSuffix.clear();
    text.clear();
    if (!root)
        root = TheSceneEngine.GetWorldRoot();
    const std::string path = (std::filesystem::path(folder) / fileName).string();
    baseFolder = folder;
    // pathconf returns -1 on an error or when there is no limit; 255 is used then. An empty folder
    // means the current one, which pathconf needs spelled out.
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    nameLimit = limit > 0 ? static_cast<size_t>(limit) : 255;
    // WriteNode and WriteShape do nothing unless this is set, so it brackets the one pass that
    // builds the text.
    writing = true;
    text += "#VRML V2.0 utf8\n\nWorldInfo {\n\ttitle \"VRML Export\"\n}\n\n";
    WriteNode(0, root, root);
    writing = false;
    std::string error;
    // Textures are tried only once the VRML file is in place, so a failure here leaves no texture
    // files behind. WriteTextures shows its own notices.
    bool ok = SaveStaged(path, text.data(), text.size(), error);
    if (!ok)
        GetUserNotice().Show("The VRML file \"" + path + "\" could not be written: " + error + ".", NoticeCaption);
    else
        ok = WriteTextures();
    text.clear();
    // clear() keeps the capacity; this asks for the memory of a possibly very large text to be
    // given back.
    text.shrink_to_fit();
    textures.clear();
    textureNames.clear();
    defNames.clear();
    defSuffix.clear();
    textureSuffix.clear();
    return ok;
}

// Counts slots in the subtree whose item is a shape with an interior or exterior mesh; one with
// both counts once. WriteNode needs only to know whether the result is zero.
int32_t VRMLExporter::CountMeshShapes(const EngineSlot* slot)
{
    if (!slot)
        return 0;
    int32_t n = 0;
    if (auto* shape = dynamic_cast<PortalShape*>(slot->GetItem()))
        if (shape->InteriorMesh() || shape->ExteriorMesh())
            ++n;
    for (const EngineSlot* child : slot->GetChildren())
        n += CountMeshShapes(child);
    return n;
}

// Two spaces per level. A negative level counts as 0, since cast to size_t it would become an
// enormous length.
void VRMLExporter::WriteIndent(int level)
{
    text.append(static_cast<size_t>(2 * std::max(level, 0)), ' ');
}

void VRMLExporter::WriteFixed(float value, int decimals)
{
    // A number VRML cannot read would spoil the whole file.
    if (!std::isfinite(value))
        value = 0.0f;
    // Room enough for the largest float: a sign, 39 digits, the point and the 5 decimals used here
    // make 46 characters. to_chars also ignores the locale, so the decimal sign is a point
    // everywhere.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        text += "0";
        return;
    }
    // No "-0.00" for a zero that had a sign or a tiny negative.
    char* start = buffer;
    if (*start == '-' && std::all_of(start + 1, result.ptr, [](char c) { return c == '0' || c == '.'; }))
        ++start;
    text.append(start, result.ptr);
}

void VRMLExporter::WriteVec3(const Vec3& v)
{
    WriteFixed(v.x, 2);
    text += ' ';
    WriteFixed(v.y, 2);
    text += ' ';
    WriteFixed(v.z, 2);
}

// A name already used gets a number: a second "Pump" becomes "Pump_2", a third "Pump_3". A number
// whose name is taken by an item really called that is passed over.
std::string VRMLExporter::UniqueDefName(const std::string& name)
{
    const std::string base = VRMLDefName(name);
    std::string out = base;
    if (defNames.contains(out)) {
        // The next number is remembered for each base name, so many items of one name do not
        // search from 2 again. try_emplace leaves an existing count alone.
        int& suffix = defSuffix.try_emplace(base, 2).first->second;
        do
            out = base + "_" + std::to_string(suffix++);
        while (defNames.contains(out));
    }
    defNames.insert(out);
    return out;
}

void VRMLExporter::WriteNode(int level, EngineSlot* slot, EngineSlot* root)
{
    // A subtree without any mesh writes nothing, which keeps empty Transforms out of the file.
    if (!writing || !slot || CountMeshShapes(slot) == 0)
        return;
    // A slot that passes may still be hidden itself. Its Transform is then written for the sake of
    // its children, which are placed relative to it, and the IsVisible test further down leaves
    // out its own shapes.
    if (skipInvisible && !slot->IsSubtreeVisible())
        return;
    Matrix4 m;
    for (EngineItem* item : slot->GetItems()) {
        auto* shape = dynamic_cast<PortalShape*>(item);
        if (shape)
            m = shape->GetWorldMatrix();
        Matrix4 parent;
        if (EngineSlot* up = slot->GetParent())
            if (EngineItem* first = up->GetItem())
                parent = first->GetWorldMatrix();
        // With row vectors world = local * parent, so the parent's inverse goes on the right.
        // Without turns, a shape at x = 12 under a parent at x = 10 gets a local shift of 2.
        const Matrix4 local = m * parent.Inverse();
        // Only the root scales: world units to metres, its own offset with them.
        const float scale = slot == root ? MetresPerWorldUnit : 1.0f;

        std::string name;
        if (slot == root)
            name = "Root";
        else if (shape && shape->GetSimObject())
            name = shape->GetSimObject()->GetName();
        else if (shape)
            name = item->GetName();
        else
            name = "unnamed";

        Vec3 axis;
        float angle = 0.0f;
        VRMLRotation(local, switchYZ, axis, angle);
        WriteIndent(level);
        text += "DEF " + UniqueDefName(name) + " Transform {\n";
        if (std::fabs(angle) > Tolerance) {
            WriteIndent(level + 1);
            text += "rotation ";
            WriteFixed(axis.x, 5);
            text += ' ';
            WriteFixed(axis.y, 5);
            text += ' ';
            WriteFixed(axis.z, 5);
            text += ' ';
            WriteFixed(angle, 5);
            text += '\n';
        }
        // VRML applies a Transform's scale before its translation, so the root's own offset is not
        // scaled by its node and has to be converted here. Offsets further down lie inside the
        // root's scale and stay in world units.
        const Vec3 t = VRMLPoint(local.Translation(), switchYZ) * scale;
        if (std::fabs(t.x) + std::fabs(t.y) + std::fabs(t.z) >= 3 * Tolerance) {
            WriteIndent(level + 1);
            text += "translation ";
            WriteFixed(t.x, 5);
            text += ' ';
            WriteFixed(t.y, 5);
            text += ' ';
            WriteFixed(t.z, 5);
            text += '\n';
        }
        // An exact comparison works, as the value is either the literal 1 or the unit constant. A
        // left-out scale defaults to 1 in VRML, as left-out rotation and translation default to
        // none.
        if (scale != 1.0f) {
            WriteIndent(level + 1);
            text += "scale ";
            for (int i = 0; i < 3; ++i) {
                WriteFixed(scale, 5);
                text += i < 2 ? ' ' : '\n';
            }
        }
        WriteIndent(level + 1);
        text += "children [\n";
        if ((!skipInvisible || slot->IsVisible()) && shape)
            WriteShapes(level + 2, *shape);
        for (EngineSlot* child : slot->GetChildren())
            WriteNode(level + 2, child, root);
        WriteIndent(level + 1);
        text += "]\n";
        WriteIndent(level);
        text += "}\n";
    }
}

void VRMLExporter::WriteShapes(int level, PortalShape& shape)
{
    if (!shape.GetNodes())
        return;
    if (SceneNodeTriMesh* node = shape.InteriorMesh())
        WriteShape(level, node, true);
    if (SceneNodeTriMesh* node = shape.ExteriorMesh())
        WriteShape(level, node, false);
}

// Rounding happens here, after the duplicates were merged on the full values, so two entries may
// print alike and still keep separate indices.
void VRMLExporter::WritePoints(const std::vector<Vec3>& points, bool texture)
{
    bool first = true;
    for (const Vec3& value : points) {
        if (!first)
            text += ", ";
        first = false;
        if (texture) {
            WriteFixed(value.x, 2);
            text += ' ';
            // VRML counts the second texture coordinate from the bottom edge of the image, so it
            // is flipped: 0.25 is written as 0.75.
            WriteFixed(1.0f - value.y, 2);
        } else {
            WriteVec3(value);
        }
    }
}

// Writes one Shape for each usable triangle group of the mesh, since a VRML Shape carries a single
// appearance.
void VRMLExporter::WriteShape(int n, SceneNodeTriMesh* node, bool interior)
{
    if (!writing || !node || node->GetGroups().empty())
        return;
    auto stream = node->GetStreams().find(0);
    // The stream is read as an array of MeshVertex below, so a node with any other vertex format
    // is left out rather than misread.
    if (stream == node->GetStreams().end() || !stream->second || node->GetVertexFormat() != 274)
        return;
    // The vertices stay locked until after the loop. A return added inside the loop would have to
    // unlock them first.
    const auto* vertices = static_cast<const MeshVertex*>(stream->second->LockVertices());
    if (!vertices)
        return;
    const int64_t total = node->GetVertexCount();
    for (const auto& group : node->GetGroups()) {
        // Whole triangles only; a group without one writes no Shape.
        const int64_t first = group->first, count = group->count - group->count % 3;
        // A count of 8 was cut to 6 above, and a count of 2 to 0, which is skipped here. The last
        // test keeps a group from reading beyond the stream; the sums are 64-bit so that they do
        // not wrap.
        if (first < 0 || count < 3 || first + count > total)
            continue;
        const auto* objectMaterial = dynamic_cast<const ObjectMaterial*>(group->material.get());
        Material* material = objectMaterial ? TheMaterialContainer.Find(objectMaterial->GetPrimary()) : nullptr;
        // True only when objectMaterial was found, so the texture branch below can use it without
        // another null test.
        const bool textured = material && material->image && !material->image->IsEmpty();
        WriteIndent(n);
        text += interior ? "Shape {\t#interior\n" : "Shape {\t#exterior\n";
        WriteIndent(n + 1);
        text += "appearance Appearance {\n";
        WriteIndent(n + 2);
        // An unlit material as the engine draws it: a textured one without a
        // Material, which VRML draws unlit from its texture; an untextured
        // one all emissive, from its diffuse colour.
        const bool unlit = material && material->parameters && material->parameters->unlit;
        if (material && material->parameters && !(unlit && textured)) {
            const MaterialParameters& p = *material->parameters;
            const Vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
            text += "material Material {\n";
            const std::pair<const char*, const Vec4*> colours[] = {{"diffuseColor ", unlit ? &black : &p.diffuse},
                                                                   {"emissiveColor ", unlit ? &p.diffuse : &p.emissive},
                                                                   {"specularColor ", unlit ? &black : &p.specular}};
            for (const auto& [label, colour] : colours) {
                WriteIndent(n + 3);
                text += label;
                WriteVec3(Vec3(UnitRange(colour->x), UnitRange(colour->y), UnitRange(colour->z)));
                text += '\n';
            }
            // VRML's shininess is the specular power over 128.
            WriteIndent(n + 3);
            text += "shininess ";
            // A power of 32 is written as 0.25, and powers above 128 are held at 1.
            WriteFixed(unlit ? 0.0f : UnitRange(p.power / 128.0f), 2);
            text += '\n';
            WriteIndent(n + 2);
            text += "}\n";
        } else {
            text += "material NULL\n";
        }
        WriteIndent(n + 2);
        if (textured) {
            text += "texture ImageTexture {\n";
            WriteIndent(n + 3);
            // Asking for the URL also enters the texture in textures, which is the list
            // WriteTextures saves from.
            text += "url \"" + GetTextureUrl(objectMaterial->GetPrimary()) + "\"\n";
            WriteIndent(n + 2);
            text += "}\n";
        } else {
            text += "texture NULL\n";
        }
        WriteIndent(n + 1);
        text += "}\n";
        WriteIndent(n + 1);
        text += "geometry IndexedFaceSet {\n";
        // The lists are members so that their storage is reused from group to group. Resizing to
        // this group's count drops entries left by a larger one.
        for (std::vector<Vec3>& keys : lists_.keys)
            keys.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            const MeshVertex& v = vertices[first + i];
            lists_.keys[0][static_cast<size_t>(i)] = VRMLPoint(v.position, switchYZ);
            // Normals can go through the point conversion because it merely swaps or negates axes,
            // which keeps lengths and right angles.
            lists_.keys[1][static_cast<size_t>(i)] = VRMLPoint(v.normal, switchYZ);
            // The third part is a constant 0, so texture coordinates can be numbered by the same
            // three-part function.
            lists_.keys[2][static_cast<size_t>(i)] = Vec3(v.uv.x, v.uv.y, 0.0f);
        }
        // Positions, normals and texture coordinates are numbered apart, as VRML allows an index
        // list for each. A corner shared by two faces can then keep one position with two normals.
        for (int list = 0; list < 3; ++list)
            VRMLNumberPoints(lists_.keys[list], lists_.values[list], lists_.numbers[list]);
        const char* labels[] = {"coord Coordinate {\n", "normal Normal {\n", "texCoord TextureCoordinate {\n"};
        WriteIndent(n + 2);
        // Solid faces may be drawn from the front alone, so the corner order has to be right or
        // surfaces disappear in a viewer.
        text += "solid TRUE\n";
        WriteIndent(n + 2);
        text += "ccw TRUE\n";
        for (int list = 0; list < 3; ++list) {
            WriteIndent(n + 2);
            text += labels[list];
            WriteIndent(n + 3);
            text += list == 1 ? "vector [ " : "point [ ";
            WritePoints(lists_.values[list], list == 2);
            text += " ]\n";
            WriteIndent(n + 2);
            text += "}\n";
        }
        // The stored vertex order: the flip of one axis already turns the
        // engine's clockwise faces into VRML's counter-clockwise ones.
        const char* indexLabels[] = {"coordIndex [ ", "normalIndex [ ", "texCoordIndex [ "};
        for (int list = 0; list < 3; ++list) {
            WriteIndent(n + 2);
            text += indexLabels[list];
            const std::vector<int32_t>& numbers = lists_.numbers[list];
            // Each triangle ends with -1, and the last one has no comma after it: two triangles
            // come out as "0, 1, 2, -1, 2, 1, 3, -1".
            for (int64_t i = 0; i < count; ++i) {
                char buffer[16];
                const auto end = std::to_chars(buffer, buffer + sizeof buffer, numbers[static_cast<size_t>(i)]);
                text.append(buffer, end.ptr);
                text += ", ";
                if (i % 3 == 2) {
                    text += "-1";
                    if (i + 1 < count)
                        text += ", ";
                }
            }
            text += " ]\n";
        }
        WriteIndent(n + 1);
        text += "}\n";
        WriteIndent(n);
        text += "}\n";
    }
    stream->second->UnlockVertices();
}

// Gives an id its file name on first use and the same name from then on, so groups that share a
// material share one file.
std::string VRMLExporter::GetTextureFileName(const MaterialId& id)
{
    if (const auto found = textures.find(id); found != textures.end())
        return found->second;
    const Material* material = TheMaterialContainer.Find(id);
    // Cut to the folder's name limit with the extension; a number that keeps
    // it unique cuts it further.
    const size_t room = std::max<size_t>(nameLimit, 32);
    const std::string stem = VRMLTextureStem(material ? material->name : std::string(), room - 4);
    std::string name = stem + ".png";
    // Compared in lower case because some file systems treat "Wall.png" and "wall.png" as one
    // file. Materials "Wall" and "wall" therefore get "Wall.png" and "wall_2.png".
    if (textureNames.contains(Lower(name))) {
        int& suffix = textureSuffix.try_emplace(Lower(stem), 2).first->second;
        do {
            const std::string number = "_" + std::to_string(suffix++);
            // The stem gives way to the number: with a limit of 255 it may have 251 characters,
            // and "_2" cuts it to 249 so that the whole name is 255 again.
            name = stem.substr(0, room - 4 - number.size()) + number + ".png";
        } while (textureNames.contains(Lower(name)));
    }
    textureNames.insert(Lower(name));
    textures.emplace(id, name);
    return name;
}

// The URL is relative to the VRML file, which lies in the same base folder, so both can be moved
// together. The stem's restricted characters mean that the file name needs no escaping inside the
// quotes.
std::string VRMLExporter::GetTextureUrl(const MaterialId& id)
{
    return textureFolder + "/" + GetTextureFileName(id);
}

std::string VRMLExporter::GetTextureFolderPath() const
{
    return (std::filesystem::path(baseFolder) / textureFolder).string();
}

// An id that has no name yet is given one by this call, and so joins the textures to be saved.
std::string VRMLExporter::GetTextureFilePath(const MaterialId& id)
{
    return (std::filesystem::path(GetTextureFolderPath()) / GetTextureFileName(id)).string();
}

// A texture that fails is reported and makes the result false, but the remaining ones are still
// tried. A material that has no image or no valid picture any more is passed over without counting
// as a failure.
bool VRMLExporter::WriteTextures()
{
    if (textures.empty())
        return true;
    std::error_code ignored;
    // The result is ignored because an existing folder is fine, and a real failure shows when the
    // first file is saved into it.
    std::filesystem::create_directory(GetTextureFolderPath(), ignored);
    EnsureImageHandlers();
    // SaveFile needs a registered PNG handler. wxImage takes ownership of the one added, so it is
    // not deleted here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::filesystem::path folder = std::filesystem::path(GetTextureFolderPath()).lexically_normal();
    bool ok = true;
    for (const auto& [id, fileName] : textures) {
        const Material* material = TheMaterialContainer.Find(id);
        if (!material || !material->image)
            continue;
        wxImage picture = material->image->GetPicture();
        if (!picture.IsOk())
            continue;
        const int s = material->textureSize;
        // A positive size makes the picture square: with 256, a 300 by 200 image becomes 256 by
        // 256. If scaling fails, the unscaled picture is saved instead.
        if (s > 0 && (picture.GetWidth() != s || picture.GetHeight() != s)) {
            wxImage scaled = picture.Scale(s, s);
            if (scaled.IsOk())
                picture = scaled;
        }
        // Normalised like folder, so that the comparison of parents is meaningful: a ".." in the
        // name would be resolved and show up as a different parent.
        const std::filesystem::path path = (std::filesystem::path(GetTextureFolderPath()) / fileName).lexically_normal();
        // Names come from loaded files: what they make must stay in the folder.
        if (path.parent_path() != folder) {
            ok = false;
            GetUserNotice().Show("The texture \"" + material->name + "\" has no name that can be saved.",
                                 NoticeCaption);
            continue;
        }
        // The PNG is made in memory first, so a failed conversion does not touch a file already
        // there under that name.
        wxMemoryOutputStream bytes;
        // This text stands for a failed conversion; SaveStaged replaces it when the writing is
        // what fails.
        std::string error = "the image could not be made into a PNG";
        bool saved = picture.SaveFile(bytes, wxBITMAP_TYPE_PNG);
        if (saved) {
            std::string data(bytes.GetLength(), '\0');
            bytes.CopyTo(data.data(), data.size());
            saved = SaveStaged(path.string(), data.data(), data.size(), error);
        }
        if (!saved) {
            ok = false;
            GetUserNotice().Show("The texture file \"" + path.string() + "\" could not be written: " + error + ".",
                                 NoticeCaption);
        }
    }
    return ok;
}

} // namespace tarvik
