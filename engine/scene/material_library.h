#pragma once
// The one material library, `TheMaterialContainer`: every material of the
// program by id, its image(s), lighting parameters, texture settings and,
// once built, its device texture; and the material reference form that every
// archive of the program uses (the full record once per archive, later uses
// as a bare id). Uses are counted through `MaterialId`; when a count falls the
// library drops textures nobody draws and materials only it still holds.
//
// Material reference (tagged longs unless said otherwise):
//   0                                   no material
//   1, 1, string name                   a named (kind 2) material
//   1, 0, code, id [, full record]      code 1: the full record follows (the
//                                       first use in this archive), 0: id only
// Full record: long kind; long 1 and the parameters or long 0; long 1 and the
// image or long 0; string name; string file name; float, float face mapping;
// long texture size; long address mode; long colour key (1/0); char red,
// green, blue; long 1 and the alpha image or long 0 (files above 2.129); long
// 0, or 1 and a nested reference that is dropped (files above 2.137).
// Parameters: four Vec4 colours (diffuse, ambient, specular, emissive), float
// power, long unlit (files above 2.109).
#include "core/math/vector.h"
#include "engine/scene/material_image.h"
#include "language/values/scene_links.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxDC;
class wxBitmap;
class wxRect;

namespace tarvik {

class Archive;
class ObjectTexture;

struct MaterialParameters {
    Vec4 diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    bool unlit = false;

    // The colours packed to 8 bits, power within 1, unlit alike.
    bool Matches(const MaterialParameters& other) const;
    void Write(Archive& archive) const;
    void Read(Archive& archive, float version);
};

// The user's preferred initial texture size (the image properties dialog's setting).
int GetPreferredTextureSize();
void SetPreferredTextureSize(int edge);

class Material {
public:
    // Kinds: 0 from an image file, 1 texture built eagerly, 2 named, 3 drawn
    // through a kind-1 copy, -1 a scene object's private material.
    explicit Material(int kind);
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Null for a named material. The alpha image, the colour key and the
    // remove flag are not copied; kind -1 keeps this one's kind.
    std::unique_ptr<Material> Clone(bool keepName, int newKind) const;
    // Everything but the kind, the alpha image and the remove flag.
    void CopyFrom(const Material& other);

    // The device texture, built or refilled when needed; null without an
    // image, for kind 3 and without a factory.
    ObjectTexture* GetTexture();
    void MarkTextureDirty();
    void DeleteTexture();
    // Halves the texture size while both image edges stay below it (never
    // below 4, never below an edge).
    void FitTextureSize();
    bool Matches(const Material& other, bool compareFileNames, int kindOverride) const;

    // Fills the staging image of a texture of the given size with this
    // material's texels (also used by cube textures); nothing without a
    // started device.
    void FillTexels(ObjectTexture& texture, const Vec4& defaultColour) const;

    // The image as a bitmap masked by its top-left pixel, drawn at a position.
    void DrawPreview(wxDC& dc, int x, int y, bool useMask);
    // The material panel's swatch: diffuse fill, specular highlight, the
    // image modulating both.
    void DrawSwatch(wxDC& dc, const wxRect& rect) const;
    const wxBitmap* GetPreviewBitmap();

    // Older image records of procedure libraries and plant-shape files. A
    // bitmap that cannot be read safely becomes a black and white
    // checkerboard; false when the record itself is cut short.
    bool ReadBitmapRecord(Archive& archive);
    bool ReadLegacyRecord(Archive& archive, float version);

    // The full record of the reference form, its kind first.
    void WriteRecord(Archive& archive) const;

    bool written = false;
    bool textureDirty = true;
    int derivedId = -1;
    std::unique_ptr<MaterialParameters> parameters;
    std::unique_ptr<MaterialImage> image;
    std::unique_ptr<MaterialImage> alphaImage;
    std::string name;
    std::string fileName;
    int kind;
    float faceMappingU = 100.0f;
    float faceMappingV = 100.0f;
    int textureSize;
    int addressMode = 1;
    bool colourKeyEnabled = false;
    unsigned char colourKeyRed = 0;
    unsigned char colourKeyGreen = 0;
    unsigned char colourKeyBlue = 0;
    bool removeWhenUnreferenced = false;

    ObjectTexture* PeekTexture() const { return texture.get(); }

private:
    void AfterImageRead();

    std::unique_ptr<ObjectTexture> texture;
    std::unique_ptr<wxBitmap> previewBitmap;
    bool previewValid = false;
};

// Ordering of ids for maps keyed by them.
struct MaterialIdLess {
    bool operator()(const MaterialId& a, const MaterialId& b) const { return a.IsLess(b); }
};

class MaterialContainer {
public:
    using MaterialMap = std::map<MaterialId, std::unique_ptr<Material>, MaterialIdLess>;

    MaterialContainer() = default;
    ~MaterialContainer();
    MaterialContainer(const MaterialContainer&) = delete;
    MaterialContainer& operator=(const MaterialContainer&) = delete;

    Material* Find(const MaterialId& id) const { return GetById(id.GetId()); }
    Material* GetById(int32_t id) const;
    // Takes the material over; an id already present keeps its material.
    void Insert(const MaterialId& id, std::unique_ptr<Material> material);
    // The first named material of the name; with create, a new named
    // material with a 16 x 16 image when none has it.
    MaterialId GetByName(const std::string& name, bool create);
    MaterialId FromImageFile(const std::string& path, bool checkExistence);
    MaterialId FindMatching(const Material& material, bool compareFileNames, int kindOverride) const;
    std::string MakeUniqueName(const std::string& base) const;
    std::string NewMaterialName() const { return MakeUniqueName("New material"); }
    MaterialId IdIfUsed(int32_t id) const;
    void MarkAllTexturesDirty();
    // Textures are built at half their edge (never below 4) while it is set;
    // mark them dirty after a change.
    bool lowDetailTextures = false;
    // A kind-1 copy of a kind-3 material, made once, with its texture built.
    void MakeDrawCopy(Material& material);
    // Removes the image and colour materials nobody else holds and lowers
    // the id counter to the largest id still held.
    void Purge();
    void Clear();
    // Counts the changes of what the library holds: materials added or
    // removed, a read begun (ids come back with other images). Whoever
    // changes a held material's image in place calls NoteChanged.
    uint64_t GetRevision() const { return revision; }
    void NoteChanged() { ++revision; }

    MaterialMap::const_iterator begin() const { return materials.begin(); }
    MaterialMap::const_iterator end() const { return materials.end(); }
    size_t size() const { return materials.size(); }

    void BeginWrite();
    void BeginRead(bool fold);
    void BeginMerge();
    void WriteReference(const MaterialId& id, Archive& archive);
    MaterialId ReadReference(Archive& archive, float version);

    // The use-count reactions; the use table calls them unless suspended.
    void OnDownToOneUse(int32_t id);
    void OnDownToTwoUses(int32_t id);
    bool IsSuspended() const { return suspended; }
    // The suspend flag for a scope (inserting, clearing).
    class Suspend {
    public:
        explicit Suspend(MaterialContainer& container) : owner(container), previous(container.suspended)
        {
            owner.suspended = true;
        }
        ~Suspend() { owner.suspended = previous; }
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;

    private:
        MaterialContainer& owner;
        bool previous;
    };

private:
    void RemoveIfUnreferenced(int32_t id);

    MaterialMap materials;
    std::map<std::string, std::vector<std::pair<MaterialId, Material*>>> byName;
    std::map<MaterialId, Material*, MaterialIdLess> kind3;
    std::map<int64_t, int32_t> remap; // id as read plus the offset -> library id
    int32_t idOffset = 0;
    bool fold = false;
    bool merge = false;
    bool suspended = false;
    uint64_t revision = 0;
};

extern MaterialContainer TheMaterialContainer;

// Installs the library's use table, its services for values, the obsolete
// texture look-up and the pictures' images; done once at start-up (tests
// install it too).
void InstallMaterialLibrary();

} // namespace tarvik
