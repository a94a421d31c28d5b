#include "samples/plant_scene.h"

#include "engine/scene/exclusion_zones.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure_kinds.h"
#include "language/values/location_values.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_preferences.h"
#include "world/model/portal_area.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_walk.h"

#include <wx/image.h>

#include <memory>
#include <vector>

namespace tarvik {

namespace {

using Names = SamplePlantSceneNames;
using Measures = SamplePlantSceneMeasures;
using Colours = SamplePlantSceneColours;

// A library material of one colour, drawn as it is.
MaterialId SolidMaterial(const std::string& name, unsigned rgb)
{
    auto material = std::make_unique<Material>(1);
    material->name = name;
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
    const MaterialId id = MaterialId::New();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

void Paint(FACE_TEX_INFO& face, const MaterialId& inside, const MaterialId& outside)
{
    face.interior.AssignMaterial(inside);
    face.exterior.AssignMaterial(outside);
}

ProcessArea* MakeArea(SimulationObjectSystem& system, const std::string& name, ProcessArea* within)
{
    auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
    area->SetName(name);
    area->SetProcessArea(within);
    return area;
}

ShapeContext Within(SimObjBase* object, PortalShape* parent)
{
    ShapeContext context;
    // Outside every area a shape hangs below the world root, as a loaded one does.
    context.parentSlot = parent ? parent->GetSlot() : TheSceneEngine.GetWorldRoot();
    context.simObject = object;
    return context;
}

template <class Shape>
Shape* Anchor(SimObjBase* object, std::unique_ptr<Shape> shape)
{
    Shape* held = shape.get();
    object->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(shape));
    return held;
}

// A door in wall 0 of the shape (the wall along -z), centred on x = 0, from
// below the wall's foot up to the door's height over floorY. Openings are in
// the wall's own frame: x from 0 to 1 along the edge, y from 0 at the top
// ring down to -1 at the bottom ring.
void CutDoor(PolygonalPortalShape& shape, float floorY)
{
    const PolygonVertex a = shape.polygons.front().GetVertex(0), b = shape.polygons.front().GetVertex(1);
    const float bottom = shape.polygons.front().vertices[0].position.y;
    const float top = shape.polygons.back().vertices[0].position.y;
    const float edge = b.position.x - a.position.x;
    const float x0 = (-Measures::DoorWidth / 2.0f - a.position.x) / edge;
    const float x1 = (Measures::DoorWidth / 2.0f - a.position.x) / edge;
    const float y1 = (floorY + Measures::DoorHeight - top) / (top - bottom);
    LocalConnection door;
    door.points = {{x0, -1.05f}, {x1, -1.05f}, {x1, y1}, {x0, y1}};
    shape.wallTextures.at(0).connections.push_back(door);
}

// A transition zone over the rectangle of the shape's coordinates.
ExclusionZone Passage(float x0, float z0, float x1, float z1, int32_t kind)
{
    ExclusionZone zone;
    zone.name = "Door";
    zone.points = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    zone.fromLayer = 0;
    zone.toLayer = 0;
    zone.toKind = kind;
    return zone;
}

// The shapes of the plant's items, parents before children.
std::vector<PortalShape*> PlantShapes(SimulationObjectSystem& system)
{
    std::vector<PortalShape*> shapes;
    for (const auto& [id, item] : system.Items())
        if (PortalShape* shape = ShapeOfItem(item.get()))
            shapes.push_back(shape);
    return shapes;
}

// The operator display's way into the 3D world: a push button on the feed
// pump's drawing that opens the walk view inside the door of the pump house,
// looking into the ground floor. The button shows the launch's answer
// (0 when the walk view opened).
void AddWalkButton(SimulationObjectSystem& system, ProcessArea* groundFloor, const PortalShape& groundShape,
                   const Vec3& standAt)
{
    auto* pump = static_cast<SimObj*>(system.FindItemByName(SamplePlantDisplayNames::Pump, 0));
    if (!pump)
        return;
    auto* door = static_cast<NumObjLocation3D*>(pump->staticVariables.AddLocation3D(SamplePlantDisplayNames::Door));
    // Locations are kept in the area shape's own frame.
    const Vec3 local = TransformCoord(standAt, groundShape.GetWorldMatrix().Inverse());
    door->Location() = Location3D{local.x, local.y, local.z, groundFloor->id, 0.0f, 0.0f};
    pump->dynamicVariables.AddLocalFloat(SamplePlantDisplayNames::WalkAnswer)->SetFloat(-1.0f);

    const auto element = [&](int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height) {
        NODrawingData* e = pump->drawing.AddElement();
        e->BindVariable(pump->FindVariable(SamplePlantDisplayNames::WalkAnswer), x, y);
        e->SetDisplayKind(kind, &system);
        e->width = width;
        e->height = height;
        e->SetForeground(20, 30, 60);
        return e;
    };
    NODrawingData* caption = element(3, 640, 265, 200, 18);
    caption->label = "3D world";
    caption->SetBackground(210, 215, 225);
    NODrawingData* walk = element(4, 640, 290, 200, 30);
    walk->label = SamplePlantDisplayNames::WalkButton;
    walk->SetBackground(235, 240, 248);
    walk->format.state |= 0x800; // clickable while the plant runs
    walk->handlers.FindOrCreate(ProcedureKind::LeftClick2D, &system)
        ->SetText(std::string(SamplePlantDisplayNames::WalkAnswer) + " = _Launch3DWindow(static." +
                  SamplePlantDisplayNames::Door + ");\n");
    pump->MarkChangedAndRecompile();
}

} // namespace

PortalShape* SamplePlantShape(SimulationObjectSystem& system, const std::string& itemName)
{
    return ShapeOfItem(system.FindItemByName(itemName, 0));
}

bool BuildSamplePlantScene(SimulationExecutive& executive)
{
    if (!TheSceneEngine.GetWorldRoot() || !GetItemShapeServices())
        return false;
    SimulationObjectSystem& system = executive.system;
    const MaterialId plaster = SolidMaterial("Plaster", Colours::InnerWalls);
    const MaterialId shaded = SolidMaterial("Plaster, shaded", Colours::SideWalls);
    const MaterialId brick = SolidMaterial("Brick", Colours::OuterWalls);
    const MaterialId concrete = SolidMaterial("Concrete", Colours::Floor);
    const MaterialId ceiling = SolidMaterial("Ceiling", Colours::Ceiling);
    const MaterialId yellow = SolidMaterial("Safety yellow", Colours::Stairs);
    const MaterialId grass = SolidMaterial("Grass", Colours::Ground);

    // The site's ground, and the pump house standing on it.
    ProcessArea* site = MakeArea(system, Names::Site, nullptr);
    auto* ground = Anchor(site, std::make_unique<PortalGround>(Within(site, nullptr), Measures::GroundSize,
                                                               Measures::GroundSize, true));
    Paint(ground->surfaceTextures, grass, grass);
    // The site is the anchor of everything on it: a viewer in any of its
    // walking areas is drawn the whole site, the other storey through the
    // stairway's opening and the yard through the door.
    ground->SetAnchor(true);

    ProcessArea* house = MakeArea(system, Names::House, site);
    auto* building = Anchor(house, std::make_unique<PortalProcessArea>(Within(house, ground), true));
    building->walkable = true;
    building->polygons.push_back(OnePolygon(building));
    building->polygons.back().MakeSquare(Measures::HouseSize, 0.0f);
    building->polygons.push_back(OnePolygon(building));
    building->polygons.back().MakeSquare(Measures::HouseSize, 100.0f);

    ProcessArea* lowerArea = MakeArea(system, Names::GroundFloor, house);
    ProcessArea* upperArea = MakeArea(system, Names::UpperFloor, house);
    auto* lower = Anchor(lowerArea, std::make_unique<PortalProcessArea>(Within(lowerArea, building), true));
    auto* upper = Anchor(upperArea, std::make_unique<PortalProcessArea>(Within(upperArea, building), true));
    // The editor's measures: storeys of 360 with 45 between them, walls of 75.
    const EditorPreferences kept = TheEditorPreferences;
    TheEditorPreferences = EditorPreferences();
    building->DivideIntoStoreys(2);
    TheEditorPreferences = kept;

    for (PortalProcessArea* area : {building, lower, upper}) {
        area->SyncFaceTextures();
        Paint(area->floorTextures, concrete, concrete);
        Paint(area->ceilingTextures, ceiling, brick);
        // The side walls a shade darker, so that the room's corners show.
        for (size_t i = 0; i < area->wallTextures.size(); ++i)
            Paint(area->wallTextures[i], i % 2 == 0 ? plaster : shaded, brick);
    }
    const float lowerFloor = lower->GetFloorPoint(true).y;
    CutDoor(*building, lowerFloor);
    CutDoor(*lower, lowerFloor);

    // A single flight along the ground floor's back wall, climbing towards
    // -x up to the upper floor.
    SimObj* stairsItem = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    stairsItem->SetName(Names::Stairway);
    stairsItem->SetProcessArea(lowerArea);
    auto* stairs = Anchor(stairsItem, std::make_unique<PortalStairway>(Within(stairsItem, lower), true));
    OnePolygon footprint(stairs);
    footprint.MakeSquare(200.0f, 0.0f);
    for (PolygonVertex& v : footprint.vertices) {
        v.position.x = v.position.x * 1.8f + 120.0f; // -60 to 300
        v.position.z = v.position.z * 0.9f + 310.0f; // 220 to 400
    }
    stairs->polygons.push_back(footprint);
    stairs->singleFlight = true;
    stairs->stepCount = 16;
    stairs->width = 1.0f;
    for (int32_t surface = 0; surface < StairwaySurfaceCount; ++surface)
        stairs->AssignSurfaceMaterial(surface, yellow);

    // The feed line: up from the floor by the stairway, along the back wall
    // and the left wall, and up through the ceiling.
    SimObj* lineItem = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    lineItem->SetName(Names::FeedLine);
    lineItem->SetProcessArea(lowerArea);
    auto* line = Anchor(lineItem, std::make_unique<PortalPipe>(Within(lineItem, lower)));
    const float ceilingY = lower->GetCeilingPoint(true).y, pipeY = lowerFloor + 240.0f;
    line->path.clear();
    for (const Vec3& p : {Vec3(-110.0f, lowerFloor, 385.0f), Vec3(-110.0f, pipeY, 385.0f), Vec3(-385.0f, pipeY, 385.0f),
                          Vec3(-385.0f, pipeY, -150.0f), Vec3(-385.0f, ceilingY, -150.0f)})
        line->path.push_back(PipePoint{p, 12.0f});
    line->pipeTextures.exterior.AssignMaterial(SolidMaterial("Pipe blue", Colours::Pipe));

    // A concrete apron before the door.
    SimObj* apronItem = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    apronItem->SetName(Names::Apron);
    apronItem->SetProcessArea(site);
    auto* apron = Anchor(apronItem, std::make_unique<PortalArea>(Within(apronItem, ground)));
    apron->polygons.push_back(OnePolygon(apron));
    apron->polygons.back().MakeRectangle(400.0f, 400.0f);
    for (PolygonVertex& v : apron->polygons.back().vertices)
        v.position += Vec3(0.0f, 1.0f, -Measures::HouseSize / 2.0f - 200.0f);
    apron->SyncFaceTextures();
    const MaterialId paving = SolidMaterial("Paving", Colours::Apron);
    Paint(apron->floorTextures, paving, paving);

    // The door joins the ground floor to the yard, the ground two shapes up.
    const float half = Measures::HouseSize / 2.0f;
    ExclusionZones& zones = lower->GetWalkData()->GetZones();
    zones.layers[static_cast<size_t>(zones.CrossPATransitionsLayerIndex())].zones.push_back(
        Passage(-Measures::DoorWidth / 2.0f + 10.0f, -half - 100.0f, Measures::DoorWidth / 2.0f - 10.0f,
                -half + 140.0f, ZoneTargetGrandparent));

    PrepareSamplePlantScene(system);

    // The walking areas by name, and the place inside the door.
    // Where the viewer enters each area, looking along +z: in the yard on the
    // apron before the door, inside the door, and on the upper floor beside
    // the stairway's opening.
    const struct {
        PortalShape* shape;
        const char* name;
        Vec3 enterAt;
    } named[] = {
        {ground, Names::Yard, Vec3(0.0f, 0.0f, -half - 380.0f)},
        {lower, Names::GroundFloor, Vec3(0.0f, lowerFloor, -half + 150.0f)},
        {upper, Names::UpperFloor, Vec3(-250.0f, upper->GetFloorPoint(true).y, -250.0f)},
    };
    for (const auto& [shape, name, enterAt] : named) {
        WalkingArea* area = shape->GetShapeWalkingArea();
        area->SetName(name);
        area->placement.position = enterAt;
        TheSceneEngine.GetWalkingAreas().push_back(WalkingAreaReference(area));
    }
    auto* entrance = new LocationVariable;
    entrance->name = Names::Entrance;
    Placement inside; // looking into the room
    inside.position = Vec3(0.0f, lowerFloor, -half + 150.0f);
    // Assigning a location takes its links and area, not its placement.
    entrance->location = ItemLocation(WalkingAreaReference(lower->GetShapeWalkingArea()));
    entrance->location.placement = inside;
    TheSceneEngine.GetVariables().push_back(VariableReference(entrance));
    return true;
}

bool AddSamplePlantWalkButton(SimulationExecutive& executive)
{
    SimulationObjectSystem& system = executive.system;
    auto* lowerArea = dynamic_cast<ProcessArea*>(system.FindItemByName(Names::GroundFloor, 0));
    PortalShape* lower = SamplePlantShape(system, Names::GroundFloor);
    if (!lowerArea || !lower || !system.FindItemByName(SamplePlantDisplayNames::Pump, 0))
        return false;
    // Inside the door, where the entrance stands.
    const Vec3 inside(0.0f, lower->GetFloorPoint(true).y, -Measures::HouseSize / 2.0f + 150.0f);
    AddWalkButton(system, lowerArea, *lower, inside);
    return true;
}

void PrepareSamplePlantScene(SimulationObjectSystem& system)
{
    const std::vector<PortalShape*> shapes = PlantShapes(system);
    for (PortalShape* shape : shapes)
        if (shape->IsStairway())
            shape->Refresh();
    for (PortalShape* shape : shapes)
        if (!shape->IsStairway())
            shape->Refresh();
    for (PortalShape* shape : shapes)
        BuildShapeWalkGraph(*shape);
    BuildWalkDataForScene(TheSceneEngine.GetWorldRoot());
}

} // namespace tarvik
