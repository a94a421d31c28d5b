// What the item templates need of the scene's material library: their
// pictures, stored with them as images, and the material marks around a
// template block.
#include "app/template_scene_services.h"

#include "engine/scene/material_library.h"
#include "libraries/library_entry.h"

namespace tarvik {

namespace {

// Lets template code test, store, load, look up and copy the pictures held in
// TheMaterialContainer, with material ids as handles. SaveImage writes a picture to the caller's
// archive, and LoadImage turns stored bytes into a new material under a fresh id. The class has no
// state of its own, so one static instance serves the program once it is registered.
class LibraryTemplateServices final : public TemplateSceneServices {
public:
    bool HasImage(const MaterialId& material) override
    {
        Material* record = TheMaterialContainer.Find(material);
        return record && record->image && !record->image->IsEmpty();
    }
    void SaveImage(const MaterialId& material, Archive& archive) override
    {
        // Writes nothing for an unknown id or a material without a picture; HasImage tells the
        // caller beforehand.
        if (Material* record = TheMaterialContainer.Find(material); record && record->image)
            record->image->Write(archive);
    }
    MaterialId LoadImage(Archive& archive, float version, bool imageForm, const std::string& name) override
    {
        auto material = std::make_unique<Material>(2);
        if (imageForm) {
            auto image = std::make_unique<MaterialImage>();
            if (image->Read(archive, version) && !image->IsEmpty())
                material->image = std::move(image);
        } else {
            material->ReadLegacyRecord(archive, version);
        }
        // Failed reads and empty pictures both end here with an empty id, before anything is
        // inserted.
        if (!material->image || material->image->IsEmpty())
            return {};
        material->name = name;
        MaterialId id = MaterialId::New();
        TheMaterialContainer.Insert(id, std::move(material));
        return id;
    }
    MaterialId FindByName(const std::string& name, bool create) override
    {
        return TheMaterialContainer.GetByName(name, create);
    }
    bool Exists(const MaterialId& material) override { return TheMaterialContainer.Find(material) != nullptr; }
    void CopyMaterial(const MaterialId& source, const MaterialId& target, const std::string& name) override
    {
        Material* from = TheMaterialContainer.Find(source);
        Material* to = TheMaterialContainer.Find(target);
        if (!from || !to || from == to)
            return;
        // The name is set after CopyFrom, so the target ends with the given name and not the
        // source's.
        to->CopyFrom(*from);
        to->name = name;
    }
    // The plant shapes are not in this program yet: every 3D item counts as real.
    bool IsEmptyShape(const ItemShape&) override { return false; }
    void ResetWrittenMarks() override { TheMaterialContainer.BeginWrite(); }
    void ResetReadState(bool libraryData) override { TheMaterialContainer.BeginRead(libraryData); }
};

} // namespace

void InstallTemplateSceneServices()
{
    // Static because only its address is registered.
    static LibraryTemplateServices services;
    SetTemplateSceneServices(&services);
}

} // namespace tarvik
