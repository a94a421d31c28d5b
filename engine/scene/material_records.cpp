// The material library's records in an archive: a material's parameters,
// its record with the image, the older bitmap and legacy records, and the
// references by which every user of a material stores it once per file
// (nested references in a record end after a few levels).
#include "engine/scene/material_library.h"
#include "engine/scene/material_parts.h"

#include "core/archive/archive.h"
#include "engine/scene/version_gate.h"

#include <wx/image.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarvik {

using material_parts::Checkerboard;
using material_parts::DeviceRuns;

namespace {

// Nested references inside a material record: a file can chain them; a few
// levels are all any writer produces.
constexpr int MaxNestedReferences = 8;

// The copy through memcpy works at unaligned offsets. The caller must ensure that at + 4 bytes
// exist, as there is no bounds check here.
uint32_t LoadU32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

uint16_t LoadU16(const std::string& bytes, size_t at)
{
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

// A bitmap of the older records: the info header and palette, then the
// pixels. Empty when anything does not add up.
std::optional<wxImage> DecodeBitmap(int32_t offset, const std::string& info, const std::string& pixels)
{
    constexpr int32_t FileHeader = 14;
    constexpr int32_t InfoHeader = 40;
    constexpr int32_t MaxEdge = 8192;
    // The offset counts from the start of a bitmap file, whose 14-byte header is not part of info.
    // With 8 bits and 256 colours it is 14 + 40 + 1024 = 1078, so info must hold 1064 bytes.
    // Passing this test also guarantees the 40 bytes that the fixed-position loads below read.
    if (offset < FileHeader + InfoHeader || info.size() != static_cast<size_t>(offset - FileHeader))
        return std::nullopt;
    uint32_t headerSize = LoadU32(info, 0);
    int32_t width = static_cast<int32_t>(LoadU32(info, 4));
    int32_t height = static_cast<int32_t>(LoadU32(info, 8));
    uint16_t bits = LoadU16(info, 14);
    uint32_t sizeImage = LoadU32(info, 20);
    uint32_t coloursUsed = LoadU32(info, 32);
    // A header longer than 40 bytes is accepted and the palette then starts after it. The upper
    // limit keeps the subtraction for paletteBytes from wrapping.
    if (headerSize < static_cast<uint32_t>(InfoHeader) || headerSize > info.size())
        return std::nullopt;
    // A positive height means the rows are stored from the bottom up, a negative one from the top
    // down. The height is widened before it is negated, because the smallest 32-bit value has no
    // positive counterpart.
    bool bottomUp = height > 0;
    int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || rows <= 0 || width > MaxEdge || rows > MaxEdge)
        return std::nullopt;
    if (bits != 4 && bits != 8 && bits != 24)
        return std::nullopt;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    int64_t stride = (static_cast<int64_t>(width) * bits + 31) / 32 * 4;
    int64_t needed = stride * rows;
    // A stored image size of 0 means the size follows from the dimensions. Otherwise it must equal
    // the bytes present and cover all rows; surplus bytes at the end are ignored.
    int64_t declared = sizeImage != 0 ? static_cast<int64_t>(sizeImage) : needed;
    if (static_cast<int64_t>(pixels.size()) != declared || declared < needed)
        return std::nullopt;
    size_t paletteBytes = info.size() - headerSize;
    size_t paletteEntries = paletteBytes / 4;
    // The usable entries are the smaller of what info holds and what the header asks for, where 0
    // colours used means the full 16 or 256. Pixel indices are checked against this number.
    if (bits <= 8) {
        size_t wanted = coloursUsed != 0 ? coloursUsed : (size_t{1} << bits);
        paletteEntries = std::min(paletteEntries, wanted);
    }
    // The pixels are left uninitialised, since the loop fills each one or the picture is dropped.
    wxImage picture(width, static_cast<int>(rows), false);
    unsigned char* out = picture.GetData();
    const unsigned char* palette = reinterpret_cast<const unsigned char*>(info.data()) + headerSize;
    const unsigned char* source = reinterpret_cast<const unsigned char*>(pixels.data());
    for (int64_t row = 0; row < rows; ++row) {
        const unsigned char* line = source + row * stride;
        // With 3 rows stored bottom up, stored row 0 goes to picture row 2.
        int64_t target = bottomUp ? rows - 1 - row : row;
        unsigned char* dest = out + target * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            // Pixels and palette entries are stored blue, green, red, while wxImage wants red,
            // green, blue.
            if (bits == 24) {
                dest[x * 3 + 0] = line[x * 3 + 2];
                dest[x * 3 + 1] = line[x * 3 + 1];
                dest[x * 3 + 2] = line[x * 3 + 0];
                continue;
            }
            // With 4 bits the left pixel is in the high half of the byte: 0x3A gives index 3 at
            // even x and 10 at odd x.
            size_t index = bits == 8 ? line[x] : ((x % 2 == 0) ? line[x / 2] >> 4 : line[x / 2] & 0x0f);
            // An index past the palette would read beyond info, so one such pixel rejects the
            // whole bitmap.
            if (index >= paletteEntries)
                return std::nullopt;
            const unsigned char* entry = palette + index * 4;
            dest[x * 3 + 0] = entry[2];
            dest[x * 3 + 1] = entry[1];
            dest[x * 3 + 2] = entry[0];
        }
    }
    return picture;
}

} // namespace

void MaterialParameters::Write(Archive& archive) const
{
    diffuse.Save(archive);
    ambient.Save(archive);
    specular.Save(archive);
    emissive.Save(archive);
    archive.WriteFloat(power);
    archive.WriteBool(unlit);
}

void MaterialParameters::Read(Archive& archive, float version)
{
    diffuse.Load(archive);
    ambient.Load(archive);
    specular.Load(archive);
    emissive.Load(archive);
    power = archive.ReadFloat();
    // Older files have no such field; reading it regardless would shift everything after it. The
    // flag then keeps its present value.
    if (VersionAbove(version, 2.109))
        unlit = archive.ReadLong() == 1;
}


// Shared last step of both older record readers. The size is fitted before GetTexture so that an
// eager kind 1 texture is built at its final size; without a running device the dirty mark leaves
// the building for later.
void Material::AfterImageRead()
{
    previewValid = false;
    FitTextureSize();
    textureDirty = true;
    if (kind == 1 && DeviceRuns())
        GetTexture();
}

bool Material::ReadBitmapRecord(Archive& archive)
{
    int16_t present = archive.ReadShort();
    // A zero read from a failed archive is not taken for a missing bitmap; it falls through and
    // ends as an incomplete record.
    if (present == 0 && archive.Good())
        return true;
    // These five reads step through a 14-byte bitmap file header, of which the pixel offset alone
    // is kept.
    archive.ReadShort();
    archive.ReadLong();
    archive.ReadShort();
    archive.ReadShort();
    int32_t offset = archive.ReadLong();
    std::optional<std::string> info = archive.ReadLongBinaryString();
    std::optional<std::string> pixels = archive.ReadLongBinaryString();
    bool complete = archive.Good() && info && pixels;
    std::optional<wxImage> picture;
    if (complete)
        picture = DecodeBitmap(offset, *info, *pixels);
    image = std::make_unique<MaterialImage>();
    image->SetFromPicture(picture ? *picture : Checkerboard());
    AfterImageRead();
    // The result tells whether the record was complete, not whether the bitmap could be decoded,
    // so a caller can read on after a checkerboard was put in.
    return complete;
}

bool Material::ReadLegacyRecord(Archive& archive, float version)
{
    fileName = archive.ReadStringObject();
    int32_t size = 0;
    // Six longs are consumed and the last one becomes the texture size.
    for (int i = 0; i < 6; ++i)
        size = archive.ReadLong();
    textureSize = size;
    auto read = std::make_unique<MaterialImage>();
    bool good = read->Read(archive, version);
    // A failed or empty image leaves the material's present image in place.
    if (good && !read->IsEmpty())
        image = std::move(read);
    if (VersionAtLeast(version, 2.006)) {
        int32_t count = archive.ReadLong();
        // Each dropped string costs bytes, so the count ends with the data.
        for (int32_t i = 0; i < count && archive.Good(); ++i)
            archive.ReadStringObject();
    }
    AfterImageRead();
    return good && archive.Good();
}

// The order must match ReadRecord field by field, with the kind taken earlier by
// ReferenceReader::Read. The alpha flag and the closing long are written unconditionally, which
// fits a reader working at a version above 2.137.
void Material::WriteRecord(Archive& archive) const
{
    archive.WriteLong(kind);
    archive.WriteBool(parameters != nullptr);
    if (parameters)
        parameters->Write(archive);
    archive.WriteBool(image != nullptr);
    if (image)
        image->Write(archive);
    archive.WriteString(name);
    archive.WriteString(fileName);
    archive.WriteFloat(faceMappingU);
    archive.WriteFloat(faceMappingV);
    archive.WriteLong(textureSize);
    archive.WriteLong(addressMode);
    archive.WriteBool(colourKeyEnabled);
    archive.WriteChar(static_cast<char>(colourKeyRed));
    archive.WriteChar(static_cast<char>(colourKeyGreen));
    archive.WriteChar(static_cast<char>(colourKeyBlue));
    archive.WriteBool(alphaImage != nullptr);
    if (alphaImage)
        alphaImage->Write(archive);
    archive.WriteLong(0);
}


// Must run before each archive is written. A mark left from an earlier archive would make
// WriteReference store a bare id whose record the new archive lacks.
void MaterialContainer::BeginWrite()
{
    for (auto& [id, material] : materials)
        material->written = false;
}

void MaterialContainer::BeginRead(bool foldCodes)
{
    NoteChanged();
    // Ids from the file are shifted past the last id in use: with a last id of 40, file id 3 gets
    // the key 43. The offset must stay the same for the whole archive, or later bare ids would
    // miss their remap entries.
    idOffset = MaterialId::GetLastId();
    fold = foldCodes;
    merge = false;
    remap.clear();
}

// As for a read, but with merge set a full record is first compared with the materials already
// held, and an equal one is used in its place.
void MaterialContainer::BeginMerge()
{
    idOffset = MaterialId::GetLastId();
    fold = false;
    merge = true;
    remap.clear();
}

void MaterialContainer::WriteReference(const MaterialId& id, Archive& archive)
{
    Material* material = Find(id);
    // An id the library does not hold is stored like an empty reference.
    if (!material) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    if (material->kind == 2) {
        archive.WriteLong(1);
        archive.WriteString(material->name);
        return;
    }
    archive.WriteLong(0);
    // The first use of id 7 writes 1, 0, 1, 7 and the record, the next one 1, 0, 0, 7.
    int32_t code = material->written ? 0 : 1;
    archive.WriteLong(code);
    archive.WriteLong(id.GetId());
    if (code == 0)
        return;
    material->written = true;
    material->WriteRecord(archive);
}

namespace {

// The reader of one reference; `depth` counts the nested references of
// material records.
class ReferenceReader {
public:
    // The remap table is held by reference because a reader lives for one outer reference, while
    // the table must last for the whole archive.
    ReferenceReader(MaterialContainer& library, std::map<int64_t, int32_t>& remapTable, int32_t offset, bool foldCodes,
                    bool mergeRecords)
        : container(library), remap(remapTable), idOffset(offset), fold(foldCodes), merge(mergeRecords)
    {
    }

    MaterialId Read(Archive& archive, float version, int depth)
    {
        if (archive.ReadLong() == 0)
            return {};
        if (archive.ReadLong() == 1) {
            std::string name = archive.ReadStringObject();
            if (!archive.Good())
                return {};
            // Counted results for what the library may drop once unheld:
            // the caller takes them over before the temporary goes.
            return container.GetByName(name, true);
        }
        int32_t code = archive.ReadLong();
        // Taken from the code as read, before folding: 3 folds to 1 and 4 to 2, but a record
        // follows for 1 and 3 alone.
        bool full = code == 1 || code == 3;
        if (fold && code > 2)
            code -= 2;
        int32_t id = archive.ReadLong();
        // Added in 64 bits, so a large id in the file cannot overflow; the range check on found
        // comes before the value is narrowed again.
        int64_t key = static_cast<int64_t>(id) + idOffset;
        if (!archive.Good())
            return {};
        if (!full) {
            if (code == 2)
                return MaterialId::Untracked(id);
            auto mapped = remap.find(key);
            int64_t found = mapped != remap.end() ? mapped->second : key;
            if (found <= 0 || found > INT32_MAX)
                return {};
            Material* material = container.GetById(static_cast<int32_t>(found));
            if (!material)
                return {};
            if (material->kind == 1)
                material->GetTexture();
            return MaterialId::Untracked(static_cast<int32_t>(found));
        }
        int32_t kind = archive.ReadLong();
        auto record = std::make_unique<Material>(kind);
        // After a bad record or an unknown kind the position in the archive means nothing, so the
        // archive is marked failed and nothing is inserted.
        if (!ReadRecord(*record, archive, version, depth) || kind < -1 || kind > 3) {
            archive.MarkFailed();
            return {};
        }
        // An unfolded code 3 reads its record just to get past it, and gives back the id as
        // stored, without offset or remap.
        if (code == 3)
            return MaterialId::Untracked(id);
        // A merge compares file names too, whereas a kind 3 record in a plain read is matched
        // without them. If file id 3 with offset 40 matches material 12, remap[43] becomes 12 and
        // later bare uses of 3 lead there.
        if (merge || record->kind == 3) {
            MaterialId match = container.FindMatching(*record, merge, -1);
            if (!match.IsEmpty()) {
                remap[key] = match.GetId();
                return match;
            }
        }
        MaterialId fresh = MaterialId::New();
        remap[key] = fresh.GetId();
        container.Insert(fresh, std::move(record));
        return fresh;
    }

private:
    bool ReadRecord(Material& material, Archive& archive, float version, int depth)
    {
        if (archive.ReadLong() == 1) {
            material.parameters = std::make_unique<MaterialParameters>();
            material.parameters->Read(archive, version);
        }
        if (archive.ReadLong() == 1) {
            material.image = std::make_unique<MaterialImage>();
            if (!material.image->Read(archive, version))
                return false;
        }
        material.name = archive.ReadStringObject();
        material.fileName = archive.ReadStringObject();
        material.faceMappingU = archive.ReadFloat();
        material.faceMappingV = archive.ReadFloat();
        material.textureSize = archive.ReadLong();
        material.addressMode = archive.ReadLong();
        material.colourKeyEnabled = archive.ReadLong() == 1;
        material.colourKeyRed = static_cast<unsigned char>(archive.ReadChar());
        material.colourKeyGreen = static_cast<unsigned char>(archive.ReadChar());
        material.colourKeyBlue = static_cast<unsigned char>(archive.ReadChar());
        if (VersionAbove(version, 2.129) && archive.ReadLong() == 1) {
            material.alphaImage = std::make_unique<MaterialImage>();
            if (!material.alphaImage->Read(archive, version))
                return false;
        }
        if (VersionAbove(version, 2.137) && archive.ReadLong() == 1) {
            // The outer reference has depth 0, so eight nested levels pass and a ninth fails the
            // read.
            if (depth >= MaxNestedReferences)
                return false;
            (void)Read(archive, version, depth + 1);
        }
        return archive.Good();
    }

    MaterialContainer& container;
    std::map<int64_t, int32_t>& remap;
    int32_t idOffset;
    bool fold;
    bool merge;
};

} // namespace

MaterialId MaterialContainer::ReadReference(Archive& archive, float version)
{
    ReferenceReader reader(*this, remap, idOffset, fold, merge);
    return reader.Read(archive, version, 0);
}


} // namespace tarvik
