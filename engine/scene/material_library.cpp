// The material library: the materials with their textures, previews and
// swatches, the container that shares them by id and counts their uses, and
// the library's services to the rest of the program. Reading and writing the
// records and references is in material_records.cpp.
#include "engine/scene/material_library.h"
#include "engine/scene/material_parts.h"

#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "core/base/float_to_int.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/texture.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/object_material.h"
#include "language/eval/resource_lookup.h"
#include "simulation/runtime/message_log.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace tarvik {

using material_parts::Checkerboard;
using material_parts::DeviceRuns;

MaterialContainer TheMaterialContainer;

namespace {

// Taken by each material when it is constructed; a later change leaves existing materials as they
// are.
int preferredTextureSize = 512;
// Set by the container's destructor and read by Release, which must not call into the container
// after that.
bool containerGone = false;

// The one table of material uses. It is never destroyed, so that ids held by
// objects that outlive the library at exit still release into it.
class MaterialUseCounts final : public MaterialUseTracker {
public:
    void Register(int32_t id) override { ++counts[id]; }
    // Tells the container when two uses or one are left, because the library holds uses itself:
    // the key in `materials` is one, and an entry in `byName` or `kind3` is another. For kinds 2
    // and 3 a count of two therefore means that nobody outside holds the material; for the other
    // kinds that count is one.
    void Release(int32_t id) override
    {
        auto it = counts.find(id);
        // An id without an entry is ignored, so a count never goes below zero.
        if (it == counts.end() || it->second < 1)
            return;
        int32_t left = --it->second;
        if (left < 1) {
            counts.erase(it);
            return;
        }
        // Suspension drops only the reaction; the count above is already lowered. A count that
        // falls to one or two meanwhile is not reported afterwards.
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
    // The map is ordered by id and drops entries at zero, so its last key is the largest id still
    // in use.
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

// Folds the letters a to z only; the bytes of accented letters stay as they are, so names that
// differ in the case of such letters remain different.
std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}


} // namespace

bool material_parts::DeviceRuns()
{
    return TheObjectFactory && TheObjectFactory->GetOwner() && TheObjectFactory->GetOwner()->GetOwnTexture();
}

wxImage material_parts::Checkerboard()
{
    constexpr int Edge = 16;
    wxImage picture(Edge, Edge);
    unsigned char* rgb = picture.GetData();
    for (int y = 0; y < Edge; ++y)
        for (int x = 0; x < Edge; ++x) {
            // Squares are 4 pixels wide: x = 3, y = 0 gives 0 and black, x = 4, y = 0 gives 1 and
            // white, x = 4, y = 4 gives 2 and black again.
            unsigned char v = ((x / 4 + y / 4) % 2) ? 255 : 0;
            std::memset(rgb + (y * Edge + x) * 3, v, 3);
        }
    return picture;
}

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
    // Colours are compared in packed form, so differences lost in packing do not count. The power
    // may differ by up to 1: 10 matches 11 and 11 matches 12, but 10 does not match 12, so
    // matching must not be treated as transitive.
    return PackColorARGB(diffuse) == PackColorARGB(other.diffuse) &&
           PackColorARGB(ambient) == PackColorARGB(other.ambient) &&
           PackColorARGB(specular) == PackColorARGB(other.specular) &&
           PackColorARGB(emissive) == PackColorARGB(other.emissive) && std::abs(power - other.power) <= 1.0f &&
           unlit == other.unlit;
}

// --- Material

Material::Material(int materialKind) : kind(materialKind), textureSize(preferredTextureSize) {}

Material::~Material() = default;

// Returns null for kind 2, so callers must test the result. A `newKind` of -1 keeps the kind.
// Parameters and picture are copied deeply, while the texture and the preview are left for the
// copy to make when first asked.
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

// Replaces the contents but not the kind, so the container's filing by kind stays right.
void Material::CopyFrom(const Material& other)
{
    // Copying a material onto itself would change no value, yet throw away its preview and
    // texture.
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
    // Preview and texture show the old picture. When the copy brought no picture, MarkTextureDirty
    // returns early, and GetTexture then answers null for want of an image.
    previewValid = false;
    MarkTextureDirty();
}

// Builds the texture on first demand and refills it when dirty. Null is an ordinary answer:
// without an image, without a factory, when creation fails, or for a kind 3 material that has no
// clean texture.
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
    // With a limit of 512, a size of 1000 becomes 512 and a size of 2 becomes 4. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    int edge = std::clamp(textureSize, 4, std::max(4, std::min(maxWidth, maxHeight)));
    // 512 becomes 256, while 4 stays 4. The stored `textureSize` is not touched, so turning low
    // detail off brings the full size back at the next rebuild.
    if (TheMaterialContainer.lowDetailTextures)
        edge = std::max(4, edge / 2);
    texture->Create(edge, edge, 4);
    FillTexels(*texture, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    texture->UploadFromStaging(false);
    textureDirty = false;
    return texture.get();
}

// Keeps the texture object, so pointers handed out by GetTexture stay valid and the same object is
// filled again later. DeleteTexture destroys the object, and such pointers with it.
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

// Halves the size while both picture edges still fit, and takes back a halving that went too far.
// From 512, a 100 x 60 picture goes through 256 and 128 to 64, which is under 100, and ends at
// 128. A 300 x 20 picture stays at 512. The size never grows, and without a picture it falls to 4.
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

// A `kindOverride` other than -1 is compared with this material's kind in place of the other's.
// Names are never compared, so materials under different names can match. The pictures come last
// because comparing them may mean decoding both.
bool Material::Matches(const Material& other, bool compareFileNames, int kindOverride) const
{
    if (compareFileNames && fileName != other.fileName)
        return false;
    if (kind != (kindOverride == -1 ? other.kind : kindOverride))
        return false;
    // The negations turn the pointers into booleans: both materials must have parameters, or
    // neither.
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
        // The pitch is in bytes and a texel takes four, so a pitch of 512 sets rows 128 texels
        // apart even when the texture is only 100 wide.
        uint32_t* row = texels + static_cast<size_t>(y) * static_cast<size_t>(pitch / 4);
        for (int x = 0; x < columns; ++x) {
            Vec4 colour = defaultColour;
            if (picture.IsOk()) {
                const unsigned char* p = picture.GetData() + (static_cast<size_t>(y) * width + x) * 3;
                colour = Vec4(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
                if (colourKeyEnabled && p[0] == colourKeyRed && p[1] == colourKeyGreen && p[2] == colourKeyBlue)
                    colour.w = 0.0f;
            } else {
                // Without a picture the default colour is used, but opaque whatever its own alpha
                // says.
                colour.w = 1.0f;
            }
            // The alpha picture's red channel replaces the alpha set so far, including the zero
            // given by the colour key.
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
        // Set before the picture is tested, so that one that does not decode is tried once and not
        // at every drawing. CopyFrom resets the flag.
        previewValid = true;
        wxImage picture = image ? image->GetPicture() : wxImage();
        if (!picture.IsOk())
            return nullptr;
        const unsigned char* corner = picture.GetData();
        // The top left pixel gives the mask colour: when drawn with `useMask`, every pixel of that
        // colour is left out, wherever it lies.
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
        // The inner scope ends the memory DC before the canvas is read or drawn; a bitmap should
        // not be used elsewhere while a DC still has it selected.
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
                // A power of 50 gives 0.5, 5 is raised to 0.1 and 300 is cut to 1. On a swatch 80
                // wide, power 50 makes a highlight of radius 19 * 0.5, truncated to 9.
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
        // Multiplies the picture into the colour: a white picture pixel leaves the swatch
        // unchanged, a black one blackens it, and 200 with 128 gives 100.
        for (size_t i = 0, n = static_cast<size_t>(w) * h * 3; i < n; ++i)
            s[i] = static_cast<unsigned char>(s[i] * p[i] / 255);
        canvas = wxBitmap(swatch);
    }
    dc.DrawBitmap(canvas, rect.GetX(), rect.GetY(), false);
}

// --- Container

MaterialContainer::~MaterialContainer()
{
    // The materials go first, while the container can still be called; the flag then covers ids
    // that other objects release later.
    Clear();
    containerGone = true;
}

Material* MaterialContainer::GetById(int32_t id) const
{
    if (id == 0)
        return nullptr;
    // The key is untracked, so that a lookup does not count as a use.
    auto it = materials.find(MaterialId::Untracked(id));
    return it == materials.end() ? nullptr : it->second.get();
}

// Takes ownership. If the id is already present, the earlier material stays and the new one is
// destroyed; an empty id or a null material is ignored.
void MaterialContainer::Insert(const MaterialId& id, std::unique_ptr<Material> material)
{
    if (id.IsEmpty() || !material)
        return;
    // The ids built below can pass through counts of one or two as they come and go. Without the
    // suspension such a count could remove the material that is just being added.
    Suspend quiet(*this);
    auto [it, inserted] = materials.try_emplace(MaterialId::FromId(id.GetId()), std::move(material));
    if (!inserted)
        return;
    NoteChanged();
    // The indexes hold plain pointers into `materials`, so an index entry must go before its
    // material does. Only kind 2 is found by name, and only kind 1 gets its texture at once, when
    // the device runs.
    Material* added = it->second.get();
    if (added->kind == 2)
        byName[added->name].emplace_back(MaterialId::FromId(id.GetId()), added);
    else if (added->kind == 3)
        kind3.try_emplace(MaterialId::FromId(id.GetId()), added);
    else if (added->kind == 1 && DeviceRuns())
        added->GetTexture();
}

// Several materials may share a name; the first one listed answers. Case matters here, unlike in
// MakeUniqueName. With `create`, an unknown name gets a black 16 x 16 picture under a new id.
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
    // Paths are compared as plain text, so two spellings of one file give two materials. The
    // search comes before the file is looked for, so a picture already loaded is still found after
    // its file has gone, and a changed file is not read again.
    for (const auto& [id, material] : materials)
        if (material->kind == 0 && material->fileName == path)
            return id;
    if (checkExistence && !FileExists(path))
        return {};
    auto picture = std::make_unique<MaterialImage>();
    std::string problem;
    if (!picture->LoadFile(path, false, &problem)) {
        // `problem` stays empty when the image library itself fails to decode the file; the caller
        // then gets an empty id and no message.
        if (!problem.empty())
            GetMessageLog().PostText("The picture file \"" + path + "\" is not opened: " + problem + ".");
        return {};
    }
    auto material = std::make_unique<Material>(0);
    // Either separator counts: "pics/wall.png" is named "wall.png", and a path without one is used
    // whole.
    size_t slash = path.find_last_of("\\/");
    material->name = slash == std::string::npos ? path : path.substr(slash + 1);
    material->fileName = path;
    material->image = std::move(picture);
    // Must follow the line that sets the image, since the size is fitted to that picture.
    material->FitTextureSize();
    MaterialId id = MaterialId::New();
    Insert(id, std::move(material));
    return id;
}

MaterialId MaterialContainer::FindMatching(const Material& material, bool compareFileNames, int kindOverride) const
{
    // Kinds 2 and 3 are searched in their own indexes, other kinds in the whole table. The first
    // match wins, which for kind 2 means the first in order of name.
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

// When "Wood" is taken, "Wood 0" is tried, then "Wood 1" and so on; an empty base becomes
// "NoName". The answer is not reserved: two calls before the first material is inserted return the
// same name.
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

// A change of `lowDetailTextures` reaches a finished texture only this way, because GetTexture
// returns a clean one without looking at the setting.
void MaterialContainer::MarkAllTexturesDirty()
{
    for (auto& [id, material] : materials)
        material->MarkTextureDirty();
}

void MaterialContainer::MakeDrawCopy(Material& material)
{
    // -1 means that no copy was made yet, so calling again makes no second one. Kind 2 never gets
    // one, since Clone returns null for it.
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
    // The one use left must be the key in `materials`. A kind 2 or kind 3 material still listed in
    // its index has two, so it has to be taken out there first.
    if (UseTable().UseCount(id) != 1)
        return;
    auto it = materials.find(MaterialId::Untracked(id));
    if (it == materials.end())
        return;
    // Unlinked first: the id's release may call back into the library.
    auto node = materials.extract(it);
    // The node ends with the function, and its key gives up the last use. Release then erases the
    // count and calls nothing back.
    NoteChanged();
}

void MaterialContainer::OnDownToOneUse(int32_t id)
{
    Material* material = GetById(id);
    if (!material)
        return;
    // The texture goes but the material stays, and a later GetTexture builds it anew.
    if (material->kind == 1 && UseTable().UseCount(id) == 1)
        material->DeleteTexture();
    // Nothing may read `material` after this call, which can destroy it.
    if (material->removeWhenUnreferenced)
        RemoveIfUnreferenced(id);
}

void MaterialContainer::OnDownToTwoUses(int32_t id)
{
    Material* material = GetById(id);
    if (!material)
        return;
    // Two uses here are the key in `materials` and the entry in `byName`, so no object holds the
    // material. Kinds 0 and 1 have no index entry, so at two uses someone still holds them and
    // nothing is done.
    if (material->kind == 2) {
        {
            // Carries one use across the erasure. The count goes from 2 to 3 with the assignment,
            // back to 2 when the entry is erased in silence, and to 1 when `taken` ends, which the
            // library hears as OnDownToOneUse. That may already remove the material; the call
            // after the block then finds no use and returns.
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
                    // Leaving the loop is required, not just quicker: once the name is erased,
                    // `named` is no longer a valid iterator to advance.
                    break;
                }
            }
        } // `taken` goes here, with the library listening again
        RemoveIfUnreferenced(id);
    } else if (material->kind == 3) {
        // The extracted node ends with the inner block and lowers the count to one, which may
        // already remove the material through OnDownToOneUse. Only the id is used from then on.
        auto it = kind3.find(MaterialId::Untracked(id));
        if (it != kind3.end()) {
            auto node = kind3.extract(it);
        }
        RemoveIfUnreferenced(id);
    }
}

void MaterialContainer::Purge()
{
    // The ids are gathered first, because removing entries inside a loop over `materials` would
    // invalidate its iterator. Kinds 2 and 3 are not gathered; they are dealt with in
    // OnDownToTwoUses.
    std::vector<int32_t> candidates;
    for (const auto& [id, material] : materials)
        if (material->kind == 0 || material->kind == 1)
            candidates.push_back(id.GetId());
    for (int32_t id : candidates)
        RemoveIfUnreferenced(id);
    remap.clear();
    // New ids go on from the largest one still held, by anyone or by the
    // library alone; with none held they start again as in a new process, so
    // that a configuration opened after another reads back under its own ids
    // and saves unchanged.
    int32_t largest = UseTable().LargestId();
    if (!materials.empty())
        largest = std::max(largest, materials.rbegin()->first.GetId());
    // With ids 3 and 7 left this passes 7; with none left it passes 0.
    MaterialId::SetLastId(largest);
}

void MaterialContainer::Clear()
{
    // The counts fall while the maps are being emptied; an answer to them would change those same
    // maps. The indexes are cleared first because their pointers lead into `materials`.
    Suspend quiet(*this);
    byName.clear();
    kind3.clear();
    materials.clear();
    NoteChanged();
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
    // Never creates: an unknown name gives an empty id, not a blank material.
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
        // Looks for a kind 2 material with the same picture, ignoring both file name and name. The
        // material returned may therefore bear another name than `materialName`.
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
        // The path is completed first because FromImageFile compares paths as text; a relative and
        // a full spelling then meet in one material.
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
        // The size was kept when the picture was set, so unlike GetPixels this needs no decoding.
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
        // Three bytes a pixel, row after row without padding: a 2 x 2 picture gives 12 bytes. On
        // failure the outputs keep their former values.
        rgb.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        return true;
    }
    uint64_t GetRevision() const override { return TheMaterialContainer.GetRevision(); }

private:
    static const MaterialImage* ImageOf(const MaterialId& id)
    {
        Material* material = TheMaterialContainer.Find(id);
        // An unknown id, a material without an image and an empty image all give the same answer,
        // so callers need a single null test.
        if (!material || !material->image || material->image->IsEmpty())
            return nullptr;
        return material->image.get();
    }
};

} // namespace

void InstallMaterialLibrary()
{
    // Static because the setters below receive plain pointers: the objects must live on after this
    // function returns.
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
