#pragma once
// A small plant for the output window's tests, built with the world's own
// classes below the scene's world root: a 2000 x 2000 ground in one plain
// colour and, off its centre, a 600 x 600 process area one storey high in
// another, both drawn without lighting so that their colours are exact.
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "simulation/objects/process_area.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygon.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_process_area.h"

#include <wx/image.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik::testing {

struct OutputTestPlant {
    static constexpr uint32_t GroundColour = 0x20A040; // green
    static constexpr uint32_t AreaColour = 0xD02020;   // red
    static constexpr float GroundSize = 2000.0f;
    static constexpr float AreaSize = 600.0f;
    // The area's floor ring lies a little above the ground, its ceiling a storey higher.
    static constexpr float AreaFloor = 20.0f;
    static constexpr float AreaCeiling = 300.0f;
    static Vec3 AreaCentre() { return Vec3(500.0f, 0.0f, 400.0f); }

    OutputTestPlant()
    {
        EngineSlot* root = TheSceneEngine.GetWorldRoot();
        ShapeContext groundContext;
        groundContext.parentSlot = root;
        ground = std::make_unique<PortalGround>(groundContext, GroundSize, GroundSize, false);
        ground->SetName("Ground");
        ground->Refresh();

        ShapeContext areaContext;
        areaContext.parentSlot = root;
        areaContext.simObject = &areaObject;
        area = std::make_unique<PortalProcessArea>(areaContext, true);
        area->SetName("Area");
        for (float y : {AreaFloor, AreaCeiling}) {
            OnePolygon ring(area.get());
            ring.MakeSquare(AreaSize, y);
            for (PolygonVertex& v : ring.vertices)
                v.position += AreaCentre();
            area->polygons.push_back(ring);
        }
        area->SyncFaceTextures();
        area->Refresh();
        Paint(ground.get(), Solid(GroundColour));
        Paint(area.get(), Solid(AreaColour));
        if (root)
            root->Refresh(true);
    }
    ~OutputTestPlant()
    {
        area.reset();
        ground.reset();
        ids.clear();
        DestroyMeshGenerators();
    }

    // The area's outline in the world, at its floor.
    std::vector<Vec3> AreaCorners() const
    {
        const float h = AreaSize * 0.5f;
        const Vec3 c = AreaCentre();
        return {c + Vec3(-h, AreaFloor, -h), c + Vec3(h, AreaFloor, -h), c + Vec3(h, AreaFloor, h),
                c + Vec3(-h, AreaFloor, h)};
    }

    std::unique_ptr<PortalGround> ground;
    std::unique_ptr<PortalProcessArea> area;
    ProcessArea areaObject;
    std::vector<MaterialId> ids;

private:
    MaterialId Solid(uint32_t rgb)
    {
        auto material = std::make_unique<Material>(-1);
        material->image = std::make_unique<MaterialImage>();
        wxImage picture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.SetRGB(x, y, static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                               static_cast<unsigned char>(rgb));
        material->image->SetFromPicture(picture);
        material->textureSize = 8;
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->unlit = true;
        material->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        ids.push_back(MaterialId::New());
        TheMaterialContainer.Insert(ids.back(), std::move(material));
        return ids.back();
    }
    static void Paint(PortalShape* shape, const MaterialId& id)
    {
        for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            if (!node)
                continue;
            for (const auto& group : node->GetGroups())
                if (auto* material = dynamic_cast<ObjectMaterial*>(group->material.get()))
                    material->SetPrimary(id);
            node->RebuildBatches();
        }
    }
};

} // namespace tarvik::testing
