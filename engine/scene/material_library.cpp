#include "engine/scene/material_library.h"

#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "core/base/float_to_int.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/texture.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/object_material.h"
#include "engine/scene/version_gate.h"
#include "language/eval/resource_lookup.h"
#include "simulation/runtime/message_log.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace tarvik {

MaterialContainer TheMaterialContainer;

namespace {

int preferredTextureSize = 512;
bool containerGone = false;

// The one table of material uses. It is never destroyed, so that ids held by
// objects that outlive the library at exit still release into it.
class MaterialUseCounts final : public MaterialUseTracker {
public:
    void Register(int32_t id) override { ++counts[id]; }
    void Release(int32_t id) override
    {
        auto it = counts.find(id);
        if (it == counts.end() || it->second < 1)
            return;
        int32_t left = --it->second;
        if (left < 1) {
            counts.erase(it);
            return;
        }
        if (containerGone || TheMaterialContainer.IsSuspended())
            return;
        if (left == 2)
            TheMaterialContainer.OnDownToTwoUses(id);
        else if (left == 1)
            TheMaterialContainer.OnDownToOneUse(id);
    }
    int32_t UseCount(int32_t id) const override
    {
        auto it = counts.find(id);
        return it == counts.end() ? 0 : it->second;
    }
    int32_t LargestId() const { return counts.empty() ? 0 : counts.rbegin()->first; }
    bool Empty() const { return counts.empty(); }

private:
    std::map<int32_t, int32_t> counts;
};

MaterialUseCounts& UseTable()
{
    static MaterialUseCounts* table = new MaterialUseCounts;
    return *table;
}

// A graphics device runs: a factory whose back end has started.
bool DeviceRuns()
{
    return TheObjectFactory && TheObjectFactory->GetOwner() && TheObjectFactory->GetOwner()->GetOwnTexture();
}

// Nested references inside a material record: a file can chain them; a few
// levels are all any writer produces.
constexpr int MaxNestedReferences = 8;

std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

wxImage Checkerboard()
{
    constexpr int Edge = 16;
    wxImage picture(Edge, Edge);
    unsigned char* rgb = picture.GetData();
    for (int y = 0; y < Edge; ++y)
        for (int x = 0; x < Edge; ++x) {
            unsigned char v = ((x / 4 + y / 4) % 2) ? 255 : 0;
            std::memset(rgb + (y * Edge + x) * 3, v, 3);
        }
    return picture;
}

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
    if (offset < FileHeader + InfoHeader || info.size() != static_cast<size_t>(offset - FileHeader))
        return std::nullopt;
    uint32_t headerSize = LoadU32(info, 0);
    int32_t width = static_cast<int32_t>(LoadU32(info, 4));
    int32_t height = static_cast<int32_t>(LoadU32(info, 8));
    uint16_t bits = LoadU16(info, 14);
    uint32_t sizeImage = LoadU32(info, 20);
    uint32_t coloursUsed = LoadU32(info, 32);
    if (headerSize < static_cast<uint32_t>(InfoHeader) || headerSize > info.size())
        return std::nullopt;
    bool bottomUp = height > 0;
    int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || rows <= 0 || width > MaxEdge || rows > MaxEdge)
        return std::nullopt;
    if (bits != 4 && bits != 8 && bits != 24)
        return std::nullopt;
    int64_t stride = (static_cast<int64_t>(width) * bits + 31) / 32 * 4;
    int64_t needed = stride * rows;
    int64_t declared = sizeImage != 0 ? static_cast<int64_t>(sizeImage) : needed;
    if (static_cast<int64_t>(pixels.size()) != declared || declared < needed)
        return std::nullopt;
    size_t paletteBytes = info.size() - headerSize;
    size_t paletteEntries = paletteBytes / 4;
    if (bits <= 8) {
        size_t wanted = coloursUsed != 0 ? coloursUsed : (size_t{1} << bits);
        paletteEntries = std::min(paletteEntries, wanted);
    }
    wxImage picture(width, static_cast<int>(rows), false);
    unsigned char* out = picture.GetData();
    const unsigned char* palette = reinterpret_cast<const unsigned char*>(info.data()) + headerSize;
    const unsigned char* source = reinterpret_cast<const unsigned char*>(pixels.data());
    for (int64_t row = 0; row < rows; ++row) {
        const unsigned char* line = source + row * stride;
        int64_t target = bottomUp ? rows - 1 - row : row;
        unsigned char* dest = out + target * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 24) {
                dest[x * 3 + 0] = line[x * 3 + 2];
                dest[x * 3 + 1] = line[x * 3 + 1];
                dest[x * 3 + 2] = line[x * 3 + 0];
                continue;
            }
            size_t index = bits == 8 ? line[x] : ((x % 2 == 0) ? line[x / 2] >> 4 : line[x / 2] & 0x0f);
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

int GetPreferredTextureSize()
{
    return preferredTextureSize;
}

void SetPreferredTextureSize(int edge)
{
    preferredTextureSize = edge;
}

// --- Parameters

bool MaterialParameters::Matches(const MaterialParameters& other) const
{
    return PackColorARGB(diffuse) == PackColorARGB(other.diffuse) &&
           PackColorARGB(ambient) == PackColorARGB(other.ambient) &&
           PackColorARGB(specular) == PackColorARGB(other.specular) &&
           PackColorARGB(emissive) == PackColorARGB(other.emissive) && std::abs(power - other.power) <= 1.0f &&
           unlit == other.unlit;
}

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
    if (VersionAbove(version, 2.109))
        unlit = archive.ReadLong() == 1;
}

// --- Material

Material::Material(int materialKind) : kind(materialKind), textureSize(preferredTextureSize) {}

Material::~Material() = default;

std::unique_ptr<Material> Material::Clone(bool keepName, int newKind) const
{
    if (kind == 2)
        return nullptr;
    auto copy = std::make_unique<Material>(newKind == -1 ? kind : newKind);
    copy->name = keepName ? name : TheMaterialContainer.MakeUniqueName(name);
    copy->fileName = fileName;
    copy->faceMappingU = faceMappingU;
    copy->faceMappingV = faceMappingV;
    copy->textureSize = textureSize;
    copy->addressMode = addressMode;
    if (parameters)
        copy->parameters = std::make_unique<MaterialParameters>(*parameters);
    if (image)
        copy->image = std::make_unique<MaterialImage>(*image);
    return copy;
}

void Material::CopyFrom(const Material& other)
{
    if (&other == this)
        return;
    name = other.name;
    fileName = other.fileName;
    faceMappingU = other.faceMappingU;
    faceMappingV = other.faceMappingV;
    textureSize = other.textureSize;
    addressMode = other.addressMode;
    colourKeyEnabled = other.colourKeyEnabled;
    colourKeyRed = other.colourKeyRed;
    colourKeyGreen = other.colourKeyGreen;
    colourKeyBlue = other.colourKeyBlue;
    parameters = other.parameters ? std::make_unique<MaterialParameters>(*other.parameters) : nullptr;
    image = other.image ? std::make_unique<MaterialImage>(*other.image) : nullptr;
    previewValid = false;
    MarkTextureDirty();
}

ObjectTexture* Material::GetTexture()
{
    if (!image)
        return nullptr;
    if (texture && !textureDirty)
        return texture.get();
    if (kind == 3)
        return nullptr;
    if (!texture) {
        if (!TheObjectFactory)
            return nullptr;
        texture = TheObjectFactory->CreateTexture();
        if (!texture)
            return nullptr;
        if (kind == -1)
            texture->poolKind = 1;
    }
    // A size from a file is only a wish: the texture is made within the
    // device's limits and filled as made.
    int maxWidth = 0, maxHeight = 0;
    EnsureMaxTextureSize(maxWidth, maxHeight);
    int edge = std::clamp(textureSize, 4, std::max(4, std::min(maxWidth, maxHeight)));
    if (TheMaterialContainer.lowDetailTextures)
        edge = std::max(4, edge / 2);
    texture->Create(edge, edge, 4);
    FillTexels(*texture, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    texture->UploadFromStaging(false);
    textureDirty = false;
    return texture.get();
}

void Material::MarkTextureDirty()
{
    if (!image)
        return;
    if (texture)
        texture->Release();
    textureDirty = true;
}

void Material::DeleteTexture()
{
    texture.reset();
    textureDirty = true;
}

void Material::FitTextureSize()
{
    int w = image ? image->GetWidth() : 0;
    int h = image ? image->GetHeight() : 0;
    int s = textureSize;
    while (s > 4) {
        if (w >= s || h >= s)
            break;
        s /= 2;
        if (s < 4 || s < w || s < h) {
            s *= 2;
            break;
        }
    }
    textureSize = s;
}

bool Material::Matches(const Material& other, bool compareFileNames, int kindOverride) const
{
    if (compareFileNames && fileName != other.fileName)
        return false;
    if (kind != (kindOverride == -1 ? other.kind : kindOverride))
        return false;
    if (!parameters != !other.parameters)
        return false;
    if (parameters && !parameters->Matches(*other.parameters))
        return false;
    if (!image != !other.image)
        return false;
    if (image) {
        if (image->GetWidth() != other.image->GetWidth() || image->GetHeight() != other.image->GetHeight())
            return false;
        if (!image->Equals(*other.image))
            return false;
    }
    return true;
}

void Material::FillTexels(ObjectTexture& target, const Vec4& defaultColour) const
{
    if (!DeviceRuns())
        return;
    int width = target.GetWidth();
    int height = target.GetHeight();
    if (width <= 0 || height <= 0)
        return;
    wxImage picture;
    if (image) {
        picture = image->GetPicture();
        if (picture.IsOk())
            picture.Rescale(width, height);
    }
    wxImage alpha;
    if (alphaImage) {
        alpha = alphaImage->GetPicture();
        // Scaled to the texture's own size, so that every row has its alpha.
        if (alpha.IsOk())
            alpha.Rescale(width, height);
    }
    int pitch = 0;
    auto* texels = static_cast<uint32_t*>(target.LockStaging(pitch));
    if (!texels)
        return;
    // The staging image is as wide as its pitch says, whatever the texture claims.
    int columns = std::min(width, pitch / 4);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = texels + static_cast<size_t>(y) * static_cast<size_t>(pitch / 4);
        for (int x = 0; x < columns; ++x) {
            Vec4 colour = defaultColour;
            if (picture.IsOk()) {
                const unsigned char* p = picture.GetData() + (static_cast<size_t>(y) * width + x) * 3;
                colour = Vec4(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
                if (colourKeyEnabled && p[0] == colourKeyRed && p[1] == colourKeyGreen && p[2] == colourKeyBlue)
                    colour.w = 0.0f;
            } else {
                colour.w = 1.0f;
            }
            if (alpha.IsOk())
                colour.w = alpha.GetData()[(static_cast<size_t>(y) * width + x) * 3] / 255.0f;
            row[x] = PackColorARGB(colour);
        }
    }
    target.UnlockStaging();
}

const wxBitmap* Material::GetPreviewBitmap()
{
    if (!previewValid) {
        previewBitmap.reset();
        previewValid = true;
        wxImage picture = image ? image->GetPicture() : wxImage();
        if (!picture.IsOk())
            return nullptr;
        const unsigned char* corner = picture.GetData();
        picture.SetMaskColour(corner[0], corner[1], corner[2]);
        previewBitmap = std::make_unique<wxBitmap>(picture);
    }
    return previewBitmap.get();
}

void Material::DrawPreview(wxDC& dc, int x, int y, bool useMask)
{
    if (const wxBitmap* bitmap = GetPreviewBitmap())
        dc.DrawBitmap(*bitmap, x, y, useMask);
}

void Material::DrawSwatch(wxDC& dc, const wxRect& rect) const
{
    int w = rect.GetWidth();
    int h = rect.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    wxBitmap canvas(w, h, 24);
    {
        wxMemoryDC memory(canvas);
        if (parameters) {
            auto colour = [](const Vec4& c) {
                Vec4 clamped = c;
                clamped.ClampRGB();
                // A stored NaN survives the clamp; the checked truncation turns it into 0.
                auto channel = [](float v) { return static_cast<unsigned char>(TruncateToInt32(v * 255.0) & 0xFF); };
                return wxColour(channel(clamped.x), channel(clamped.y), channel(clamped.z));
            };
            memory.SetPen(*wxTRANSPARENT_PEN);
            memory.SetBrush(wxBrush(colour(parameters->diffuse)));
            memory.DrawRectangle(0, 0, w, h);
            if (parameters->power > 0) {
                double factor = std::clamp(parameters->power * 0.01, 0.1, 1.0);
                int radius = static_cast<int>((w / 4 - 1) * factor);
                memory.SetBrush(wxBrush(colour(parameters->specular)));
                memory.DrawCircle(w / 4, h / 4, radius);
            }
        } else {
            memory.SetPen(*wxBLACK_PEN);
            memory.SetBrush(*wxWHITE_BRUSH);
            memory.DrawRectangle(0, 0, w, h);
        }
    }
    wxImage picture = image ? image->GetPicture() : wxImage();
    if (picture.IsOk()) {
        wxImage swatch = canvas.ConvertToImage();
        picture.Rescale(w, h);
        unsigned char* s = swatch.GetData();
        const unsigned char* p = picture.GetData();
        for (size_t i = 0, n = static_cast<size_t>(w) * h * 3; i < n; ++i)
            s[i] = static_cast<unsigned char>(s[i] * p[i] / 255);
        canvas = wxBitmap(swatch);
    }
    dc.DrawBitmap(canvas, rect.GetX(), rect.GetY(), false);
}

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
    if (present == 0 && archive.Good())
        return true;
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
    return complete;
}

bool Material::ReadLegacyRecord(Archive& archive, float version)
{
    fileName = archive.ReadStringObject();
    int32_t size = 0;
    for (int i = 0; i < 6; ++i)
        size = archive.ReadLong();
    textureSize = size;
    auto read = std::make_unique<MaterialImage>();
    bool good = read->Read(archive, version);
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

// --- Container

MaterialContainer::~MaterialContainer()
{
    Clear();
    containerGone = true;
}

Material* MaterialContainer::GetById(int32_t id) const
{
    if (id == 0)
        return nullptr;
    auto it = materials.find(MaterialId::Untracked(id));
    return it == materials.end() ? nullptr : it->second.get();
}

void MaterialContainer::Insert(const MaterialId& id, std::unique_ptr<Material> material)
{
    if (id.IsEmpty() || !material)
        return;
    Suspend quiet(*this);
    auto [it, inserted] = materials.try_emplace(MaterialId::FromId(id.GetId()), std::move(material));
    if (!inserted)
        return;
    NoteChanged();
    Material* added = it->second.get();
    if (added->kind == 2)
        byName[added->name].emplace_back(MaterialId::FromId(id.GetId()), added);
    else if (added->kind == 3)
        kind3.try_emplace(MaterialId::FromId(id.GetId()), added);
    else if (added->kind == 1 && DeviceRuns())
        added->GetTexture();
}

MaterialId MaterialContainer::GetByName(const std::string& name, bool create)
{
    auto it = byName.find(name);
    if (it != byName.end() && !it->second.empty())
        return it->second.front().first;
    if (!create)
        return {};
    auto material = std::make_unique<Material>(2);
    material->name = name;
    material->image = std::make_unique<MaterialImage>();
    wxImage blank(16, 16);
    material->image->SetFromPicture(blank);
    MaterialId id = MaterialId::New();
    Insert(id, std::move(material));
    return id;
}

MaterialId MaterialContainer::FromImageFile(const std::string& path, bool checkExistence)
{
    if (path.empty())
        return {};
    for (const auto& [id, material] : materials)
        if (material->kind == 0 && material->fileName == path)
            return id;
    if (checkExistence && !FileExists(path))
        return {};
    auto picture = std::make_unique<MaterialImage>();
    std::string problem;
    if (!picture->LoadFile(path, false, &problem)) {
        if (!problem.empty())
            GetMessageLog().PostText("The picture file \"" + path + "\" is not opened: " + problem + ".");
        return {};
    }
    auto material = std::make_unique<Material>(0);
    size_t slash = path.find_last_of("\\/");
    material->name = slash == std::string::npos ? path : path.substr(slash + 1);
    material->fileName = path;
    material->image = std::move(picture);
    material->FitTextureSize();
    MaterialId id = MaterialId::New();
    Insert(id, std::move(material));
    return id;
}

MaterialId MaterialContainer::FindMatching(const Material& material, bool compareFileNames, int kindOverride) const
{
    int k = kindOverride == -1 ? material.kind : kindOverride;
    if (k == 2) {
        for (const auto& [name, list] : byName)
            for (const auto& [id, candidate] : list)
                if (candidate->Matches(material, compareFileNames, kindOverride))
                    return id;
        return {};
    }
    if (k == 3) {
        for (const auto& [id, candidate] : kind3)
            if (candidate->Matches(material, compareFileNames, kindOverride))
                return id;
        return {};
    }
    for (const auto& [id, candidate] : materials)
        if (candidate->Matches(material, compareFileNames, kindOverride))
            return id;
    return {};
}

std::string MaterialContainer::MakeUniqueName(const std::string& base) const
{
    std::string stem = base.empty() ? "NoName" : base;
    auto taken = [this](const std::string& candidate) {
        std::string upper = UpperCase(candidate);
        for (const auto& [id, material] : materials)
            if (UpperCase(material->name) == upper)
                return true;
        return false;
    };
    if (!taken(stem))
        return stem;
    for (int32_t n = 0; n < INT_MAX; ++n) {
        std::string candidate = stem + " " + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
    return stem;
}

MaterialId MaterialContainer::IdIfUsed(int32_t id) const
{
    return MaterialId::FromRegistered(id);
}

void MaterialContainer::MarkAllTexturesDirty()
{
    for (auto& [id, material] : materials)
        material->MarkTextureDirty();
}

void MaterialContainer::MakeDrawCopy(Material& material)
{
    if (material.derivedId != -1)
        return;
    std::unique_ptr<Material> copy = material.Clone(true, 1);
    if (!copy)
        return;
    MaterialId id = MaterialId::New();
    copy->GetTexture();
    material.derivedId = id.GetId();
    Insert(id, std::move(copy));
}

void MaterialContainer::RemoveIfUnreferenced(int32_t id)
{
    if (UseTable().UseCount(id) != 1)
        return;
    auto it = materials.find(MaterialId::Untracked(id));
    if (it == materials.end())
        return;
    // Unlinked first: the id's release may call back into the library.
    auto node = materials.extract(it);
    NoteChanged();
}

void MaterialContainer::OnDownToOneUse(int32_t id)
{
    Material* material = GetById(id);
    if (!material)
        return;
    if (material->kind == 1 && UseTable().UseCount(id) == 1)
        material->DeleteTexture();
    if (material->removeWhenUnreferenced)
        RemoveIfUnreferenced(id);
}

void MaterialContainer::OnDownToTwoUses(int32_t id)
{
    Material* material = GetById(id);
    if (!material)
        return;
    if (material->kind == 2) {
        {
            MaterialId taken;
            {
                // Erasing moves the later entries of the list up by assignment,
                // which releases and registers their ids in turn: the library
                // must not react to those passing counts (it would meet this
                // very entry again, still in the list, and recurse).
                Suspend quiet(*this);
                for (auto named = byName.begin(); named != byName.end(); ++named) {
                    auto& list = named->second;
                    auto entry = std::find_if(list.begin(), list.end(),
                                              [id](const auto& e) { return e.first.GetId() == id; });
                    if (entry == list.end())
                        continue;
                    taken.Assign(entry->first);
                    list.erase(entry);
                    if (list.empty())
                        byName.erase(named);
                    break;
                }
            }
        } // `taken` goes here, with the library listening again
        RemoveIfUnreferenced(id);
    } else if (material->kind == 3) {
        auto it = kind3.find(MaterialId::Untracked(id));
        if (it != kind3.end()) {
            auto node = kind3.extract(it);
        }
        RemoveIfUnreferenced(id);
    }
}

void MaterialContainer::Purge()
{
    std::vector<int32_t> candidates;
    for (const auto& [id, material] : materials)
        if (material->kind == 0 || material->kind == 1)
            candidates.push_back(id.GetId());
    for (int32_t id : candidates)
        RemoveIfUnreferenced(id);
    remap.clear();
    if (!UseTable().Empty())
        MaterialId::SetLastId(UseTable().LargestId());
}

void MaterialContainer::Clear()
{
    Suspend quiet(*this);
    byName.clear();
    kind3.clear();
    materials.clear();
    NoteChanged();
}

void MaterialContainer::BeginWrite()
{
    for (auto& [id, material] : materials)
        material->written = false;
}

void MaterialContainer::BeginRead(bool foldCodes)
{
    NoteChanged();
    idOffset = MaterialId::GetLastId();
    fold = foldCodes;
    merge = false;
    remap.clear();
}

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
        bool full = code == 1 || code == 3;
        if (fold && code > 2)
            code -= 2;
        int32_t id = archive.ReadLong();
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
        if (!ReadRecord(*record, archive, version, depth) || kind < -1 || kind > 3) {
            archive.MarkFailed();
            return {};
        }
        if (code == 3)
            return MaterialId::Untracked(id);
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

// --- The library's services to the rest of the program

namespace {

class LibraryValueMaterials final : public ValueMaterials {
public:
    void WriteReference(Archive& archive, const MaterialId& id) override
    {
        TheMaterialContainer.WriteReference(id, archive);
    }
    MaterialId ReadReference(Archive& archive, float version) override
    {
        return TheMaterialContainer.ReadReference(archive, version);
    }
    MaterialId FindByName(const std::string& name) override { return TheMaterialContainer.GetByName(name, false); }
    MaterialId MaterialFromImage(const std::string& materialName, const std::string& path) override
    {
        auto picture = std::make_unique<MaterialImage>();
        std::string problem;
        if (!FileExists(path) || !picture->LoadFile(path, false, &problem)) {
            // A stored picture that does not open shows as a checkerboard, so
            // that the author sees which one is missing.
            GetMessageLog().PostText("The picture file \"" + path + "\" can't be opened" +
                                     (problem.empty() ? std::string() : " (" + problem + ")") +
                                     "; a checkerboard stands in for it.");
            picture = std::make_unique<MaterialImage>();
            picture->SetFromPicture(Checkerboard());
        }
        auto material = std::make_unique<Material>(2);
        material->name = materialName;
        material->image = std::move(picture);
        material->FitTextureSize();
        MaterialId match = TheMaterialContainer.FindMatching(*material, false, -1);
        if (!match.IsEmpty())
            return match;
        MaterialId id = MaterialId::New();
        TheMaterialContainer.Insert(id, std::move(material));
        return id;
    }
};

class LibraryRegistryView final : public MaterialRegistryView {
public:
    MaterialHandle FindByPath(const std::string& path) override
    {
        return TheMaterialContainer.FromImageFile(MakeFullPath(path), true);
    }
};

class LibraryMaterialImages final : public MaterialImages {
public:
    bool GetImageSize(const MaterialId& id, int32_t& width, int32_t& height) override
    {
        const MaterialImage* image = ImageOf(id);
        if (!image)
            return false;
        width = image->GetWidth();
        height = image->GetHeight();
        return true;
    }
    std::string GetName(const MaterialId& id) override
    {
        Material* material = TheMaterialContainer.Find(id);
        return material ? material->name : std::string();
    }
    bool GetPixels(const MaterialId& id, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) override
    {
        const MaterialImage* image = ImageOf(id);
        if (!image)
            return false;
        wxImage picture = image->GetPicture();
        if (!picture.IsOk())
            return false;
        width = picture.GetWidth();
        height = picture.GetHeight();
        const unsigned char* data = picture.GetData();
        rgb.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        return true;
    }
    uint64_t GetRevision() const override { return TheMaterialContainer.GetRevision(); }

private:
    static const MaterialImage* ImageOf(const MaterialId& id)
    {
        Material* material = TheMaterialContainer.Find(id);
        if (!material || !material->image || material->image->IsEmpty())
            return nullptr;
        return material->image.get();
    }
};

} // namespace

void InstallMaterialLibrary()
{
    static LibraryValueMaterials values;
    static LibraryRegistryView registry;
    static LibraryMaterialImages images;
    SetMaterialUseTracker(&UseTable());
    SetValueMaterials(&values);
    SetMaterialRegistryView(&registry);
    SetMaterialImages(&images);
    InstallObjectMaterials();
    InstallCubeTextureIds();
}

} // namespace tarvik
