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
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/values/location_values.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/program_block.h"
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

#include "samples/plant_textures.h"
#include "sceneeditor/sim_item_links.h"
#include "simulation/objects/display_element.h"
#include "world/editor/primitives.h"
#include "world/model/portal_poly_object.h"

#include <wx/image.h>

#include <memory>
#include <vector>

namespace tarvik {

namespace {

using Names = SamplePlantSceneNames;
using Measures = SamplePlantSceneMeasures;
using Equipment = SamplePlantEquipmentNames;
using Places = SamplePlantEquipmentPlaces;

constexpr int TextureEdge = 128;
// The pump's change-over procedure, called by name from its 3D click.
constexpr const char* ChangeOver = "ChangeOver";
constexpr int32_t ChangeOverKind = 3;
// The level (m) over which the tank's lamp lights: the plant runs above it,
// and the level falls below it soon after the pump stops.
constexpr float HighLevelMark = 3.5f;
constexpr const char* SignText = "TARVIK SAMPLE PLANT";

// A lit library material showing one of the sample's pictures. The ambient
// share keeps faces turned from every lamp readable; the lamps shade the rest.
MaterialId TexturedMaterial(PlantTexture which, float ambient = 0.35f)
{
    auto material = std::make_unique<Material>(1);
    material->name = PlantTextureName(which);
    material->image = std::make_unique<MaterialImage>();
    material->image->SetFromPicture(MakePlantTexture(which, TextureEdge));
    material->textureSize = TextureEdge;
    material->parameters = std::make_unique<MaterialParameters>();
    material->parameters->unlit = false;
    material->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    material->parameters->ambient = Vec4(ambient, ambient, ambient, 1.0f);
    const MaterialId id = MaterialId::New();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

// A lit material of one colour (0xRRGGBB), for small parts.
MaterialId PaintMaterial(const std::string& name, unsigned rgb)
{
    auto material = std::make_unique<Material>(1);
    material->name = name;
    material->image = std::make_unique<MaterialImage>();
    wxImage picture(8, 8);
    picture.SetRGB(wxRect(0, 0, 8, 8), static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                   static_cast<unsigned char>(rgb));
    material->image->SetFromPicture(picture);
    material->textureSize = 8;
    material->parameters = std::make_unique<MaterialParameters>();
    material->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    material->parameters->ambient = Vec4(0.4f, 0.4f, 0.4f, 1.0f);
    const MaterialId id = MaterialId::New();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

MaterialId MaterialNamed(const std::string& name)
{
    for (const auto& [id, material] : TheMaterialContainer)
        if (material && material->name == name)
            return MaterialId::FromId(id.GetId());
    return {};
}

// Every face of the record shows the material at the given repeat length.
void PaintAll(FACE_TEX_INFO& face, const MaterialId& material, float repeat)
{
    face.interior.AssignMaterial(material);
    face.exterior.AssignMaterial(material);
    for (INT_EXT_FACE_TEX_INFO* side : {&face.interior, &face.exterior}) {
        side->lengthU = repeat;
        side->lengthV = repeat;
    }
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

// Every polygonal shape gets the lights that shade its walls, and each
// storey a lamp of its own under the ceiling, off the middle, so that walls
// facing different ways differ. The default lights are the same for every
// wall of a square room; a lamp on the room's diagonal would light the two
// walls of a corner alike, and a strong one would push every wall past full
// brightness, where the textures show flat at their own colour.
void LightSamplePlant(SimulationObjectSystem& system, PortalShape& lower, PortalShape& upper)
{
    for (PortalShape* shape : PlantShapes(system))
        if (shape->IsPolygonal() || shape->IsGround())
            shape->MakeDefaultLights();
    for (PortalShape* storey : {&lower, &upper}) {
        LightParameters lamp = DefaultShapeLight();
        lamp.diffuse = Vec4(0.6f, 0.6f, 0.6f, 1.0f);
        lamp.position = Vec3(-250.0f, storey->GetCeilingPoint(true).y - 40.0f, 150.0f);
        lamp.attenuation0 = 0.8f;
        lamp.attenuation1 = 1.0f / 600.0f;
        storey->interiorLights.push_back(lamp);
    }
    ApplyParentLightsInSlot(TheSceneEngine.GetWorldRoot());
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


// A new custom item of the plant in the process area.
SimObj* MakeItem(SimulationObjectSystem& system, const std::string& name, ProcessArea* area)
{
    auto* item = static_cast<SimObj*>(system.Add(kTypeCustom, true));
    item->SetName(name);
    item->SetProcessArea(area);
    return item;
}

// The pass programs are the block's own; the event handlers are in its list.
void SetProcedureText(SimObj* item, int32_t kind, const std::string& text)
{
    ProgramBlock& block = item->programBlocks->DefaultBlock();
    const bool pass = kind == ProcedureKind::Simulate || kind == ProcedureKind::Balance ||
                      kind == ProcedureKind::Init || kind == ProcedureKind::EndOfPass;
    (pass ? block.Get(kind) : block.list.FindOrCreate(kind, item->ownerSystem))->SetText(text);
    item->MarkChangedAndRecompile();
}

// The item's poly object of the primitive's rings, standing at the point
// (its foot's centre) in the parent's shape, all faces in the material.
PortalPolyObject* Equip(SimObjBase* item, PortalShape* parent, const PrimitiveRings& rings, const Vec3& at,
                        const MaterialId& material, float repeat)
{
    auto* poly = Anchor(item, std::make_unique<PortalPolyObject>(Within(item, parent)));
    ApplyPrimitive(*poly, rings);
    poly->position = at;
    for (FACE_TEX_INFO* face : {&poly->floorTextures, &poly->ceilingTextures, &poly->allWallsTextures})
        PaintAll(*face, material, repeat);
    for (FACE_TEX_INFO& wall : poly->wallTextures)
        PaintAll(wall, material, repeat);
    return poly;
}

// A text plane showing the element, facing -z: the rectangle from (x0, y0)
// to (x1, y1) at depth z, one unit thick.
void TextPlane(NODrawingData* element, SimObjBase* owner, PortalShape* parent, float x0, float y0, float x1, float y1,
               float z)
{
    ShapeContext context = Within(owner, parent);
    context.parent = element;
    auto plane = std::make_unique<PortalPolyObject>(context);
    plane->simplePlane = true;
    plane->noMaterialRefs = true;
    plane->wallTextureMode = 1;
    plane->textScale = 1.0f;
    plane->fitText = true;
    plane->textTextureSize = 256;
    for (float y : {y0, y1}) {
        OnePolygon ring(plane.get());
        for (const Vec3& p : {Vec3(x0, y, z), Vec3(x1, y, z), Vec3(x1, y, z + 1.0f), Vec3(x0, y, z + 1.0f)}) {
            PolygonVertex v;
            v.position = p;
            ring.vertices.push_back(v);
        }
        ring.closed = true;
        plane->polygons.push_back(ring);
    }
    plane->SyncFaceTextures();
    element->item3D = std::make_unique<ShapeHandle>(std::move(plane));
}

// The scene's item link on the walking area to the shape, linked to the
// plant's unit: its procedures reach the area's scene variables, and a click
// on the shape in the scene's walk window runs the unit's 3D click procedure.
void LinkToUnit(WalkingArea* area, const std::string& name, PortalShape* shape, SimObjBase* unit)
{
    ItemLink* link = area->AddLink(name);
    if (!link)
        return;
    link->Attach(shape);
    link->SetValue(unit->id);
    link->GetProcedure().objectId = unit->id;
    link->GetProcedure().procedureId = ProcedureKind::LeftClick3D;
    link->SetPickable(true);
}

// A display element of the item showing one of its variables.
NODrawingData* Show(SimObj* item, const std::string& variable, int32_t kind, int32_t width, int32_t height)
{
    NODrawingData* e = item->drawing.AddElement();
    e->BindVariable(item->FindVariable(variable), 20, 20);
    e->SetDisplayKind(kind, item->ownerSystem);
    e->width = width;
    e->height = height;
    e->fieldAfterLimits = 2;
    e->format.state |= NODrawingData::kStateVisible;
    return e;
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
    const MaterialId plaster = TexturedMaterial(PlantTexture::Plaster);
    const MaterialId brick = TexturedMaterial(PlantTexture::Brick);
    const MaterialId concrete = TexturedMaterial(PlantTexture::Concrete);
    const MaterialId grating = TexturedMaterial(PlantTexture::Grating);
    const MaterialId yellow = TexturedMaterial(PlantTexture::Yellow);
    const MaterialId grass = TexturedMaterial(PlantTexture::Grass, 0.5f);
    const MaterialId steel = TexturedMaterial(PlantTexture::Steel);
    TexturedMaterial(PlantTexture::Tank);

    // The site's ground, and the pump house standing on it.
    ProcessArea* site = MakeArea(system, Names::Site, nullptr);
    auto* ground = Anchor(site, std::make_unique<PortalGround>(Within(site, nullptr), Measures::GroundSize,
                                                               Measures::GroundSize, true));
    PaintAll(ground->surfaceTextures, grass, 400.0f);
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
        // The upper floor is a grating over the ground floor's plastered ceiling.
        Paint(area->floorTextures, area == upper ? grating : concrete, area == upper ? grating : concrete);
        Paint(area->ceilingTextures, plaster, brick);
        for (FACE_TEX_INFO& wall : area->wallTextures)
            Paint(wall, plaster, brick);
    }
    const float lowerFloor = lower->GetFloorPoint(true).y;
    CutDoor(*building, lowerFloor);
    CutDoor(*lower, lowerFloor);

    // A single flight along the ground floor's back wall, climbing towards
    // -x up to the upper floor.
    SimObj* stairsItem = static_cast<SimObj*>(system.Add(kTypeCustom, true));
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

    // The feed line: up from the pump's outlet, over to the tank and down
    // into its side, bent smoothly at every corner.
    SimObj* lineItem = static_cast<SimObj*>(system.Add(kTypeCustom, true));
    lineItem->SetName(Names::FeedLine);
    lineItem->SetProcessArea(lowerArea);
    auto* line = Anchor(lineItem, std::make_unique<PortalPipe>(Within(lineItem, lower)));
    const float pipeY = lowerFloor + 160.0f, tankSide = Places::TankX - Places::TankRadius;
    line->path.clear();
    for (const Vec3& p : {Vec3(Places::PumpX, lowerFloor + 80.0f, Places::PumpZ), Vec3(Places::PumpX, pipeY, Places::PumpZ),
                          Vec3(Places::PumpX, pipeY, Places::TankZ), Vec3(tankSide - 40.0f, pipeY, Places::TankZ),
                          Vec3(tankSide + 5.0f, pipeY - 30.0f, Places::TankZ)})
        line->path.push_back(PipePoint{p, 8.0f});
    line->smooth = true;
    line->complexity = 9;
    line->pipeTextures.exterior.AssignMaterial(steel);
    line->pipeTextures.exterior.lengthU = 60.0f;
    line->pipeTextures.exterior.lengthV = 60.0f;

    // A concrete apron before the door.
    SimObj* apronItem = static_cast<SimObj*>(system.Add(kTypeCustom, true));
    apronItem->SetName(Names::Apron);
    apronItem->SetProcessArea(site);
    auto* apron = Anchor(apronItem, std::make_unique<PortalArea>(Within(apronItem, ground)));
    apron->polygons.push_back(OnePolygon(apron));
    apron->polygons.back().MakeRectangle(400.0f, 400.0f);
    for (PolygonVertex& v : apron->polygons.back().vertices)
        v.position += Vec3(0.0f, 1.0f, -Measures::HouseSize / 2.0f - 200.0f);
    apron->SyncFaceTextures();
    PaintAll(apron->floorTextures, TexturedMaterial(PlantTexture::Paving), 200.0f);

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

bool AddSamplePlantEquipment(SimulationExecutive& executive)
{
    SimulationObjectSystem& system = executive.system;
    auto* lowerArea = dynamic_cast<ProcessArea*>(system.FindItemByName(Names::GroundFloor, 0));
    auto* siteArea = dynamic_cast<ProcessArea*>(system.FindItemByName(Names::Site, 0));
    PortalShape* lower = SamplePlantShape(system, Names::GroundFloor);
    PortalShape* upper = SamplePlantShape(system, Names::UpperFloor);
    PortalShape* ground = SamplePlantShape(system, Names::Site);
    SimObjBase* pumpUnit = system.FindItemByName(SamplePlantDisplayNames::Pump, 0);
    SimObjBase* tankUnit = system.FindItemByName("T101 Feed tank", 0);
    SimObjBase* valveUnit = system.FindItemByName("LV101 Outflow valve", 0);
    SimObjBase* heaterUnit = system.FindItemByName("E101 Steam heater", 0);
    if (!lowerArea || !siteArea || !lower || !upper || !ground || !pumpUnit || !tankUnit || !valveUnit ||
        !heaterUnit)
        return false;
    const MaterialId steel = MaterialNamed(PlantTextureName(PlantTexture::Steel));
    const MaterialId tankPaint = MaterialNamed(PlantTextureName(PlantTexture::Tank));
    const MaterialId yellow = MaterialNamed(PlantTextureName(PlantTexture::Yellow));
    const MaterialId motorBlue = PaintMaterial("Motor blue", 0x2F5FA0);
    const MaterialId lampRed = PaintMaterial("Lamp red", 0xE02018);
    const float floor = lower->GetFloorPoint(true).y;

    // A click on the pump's casing or skid in the walk view calls, by its
    // scene name, the part's change-over, which the pump carries out at its
    // next pass.
    const std::string toggle = std::string("d_global.") + Equipment::PumpToggle + " = 1;\n";
    const std::string click = std::string("_ScheduleProcCall(pc_ex3d.") + ChangeOver + ", 0);\n";
    const auto clickable = [&](SimObj* item) {
        SetProcedureText(item, ProcedureKind::LeftClick3D, click);
        ProcedureForSimObj* changeOver = item->programBlocks->DefaultBlock().list.FindOrCreate(ChangeOverKind, &system);
        changeOver->userName = ChangeOver;
        changeOver->SetText(toggle);
        item->MarkChangedAndRecompile();
    };
    SimObj* skid = MakeItem(system, Equipment::PumpBase, lowerArea);
    PortalPolyObject* skidShape = Equip(skid, lower, MakeBoxRings(2, 70.0f, 30.0f),
                                        Vec3(Places::PumpX, floor, Places::PumpZ), yellow, 70.0f);
    clickable(skid);
    SimObj* pump = MakeItem(system, Equipment::Pump, lowerArea);
    PortalPolyObject* pumpShape = Equip(pump, lower, MakeCylinderRings(16, 2, 24.0f, 50.0f),
                                        Vec3(Places::PumpX, floor + 30.0f, Places::PumpZ), motorBlue, 100.0f);
    clickable(pump);

    SimObj* tank = MakeItem(system, Equipment::Tank, lowerArea);
    tank->dynamicVariables.AddLocalFloat("Level");
    SetProcedureText(tank, ProcedureKind::Simulate, "Level = d_global.TankLevel;\n");
    PortalPolyObject* tankShape =
        Equip(tank, lower, MakeCylinderRings(24, 2, Places::TankRadius, Places::TankHeight),
              Vec3(Places::TankX, floor, Places::TankZ), tankPaint, 220.0f);
    // The level on a plate on the tank's front, facing the door.
    NODrawingData* level = Show(tank, "Level", 0, 120, 40);
    level->formatText = "%.2f m";
    level->SetForeground(10, 20, 30);
    level->SetBackground(240, 240, 230);
    const float plateZ = Places::TankZ - Places::TankRadius - 4.0f;
    TextPlane(level, tank, lower, Places::TankX - 50.0f, floor + 140.0f, Places::TankX + 50.0f, floor + 175.0f,
              plateZ);

    SimObj* valve = MakeItem(system, Equipment::Valve, lowerArea);
    Equip(valve, lower, MakeCylinderRings(12, 2, 16.0f, 60.0f), Vec3(Places::ValveX, floor, Places::ValveZ), steel,
          60.0f);
    SimObj* heater = MakeItem(system, Equipment::Heater, lowerArea);
    Equip(heater, lower, MakeCylinderRings(16, 2, 40.0f, 170.0f), Vec3(Places::HeaterX, floor, Places::HeaterZ), steel,
          170.0f);

    // The high-level lamp over the tank, shown while the level is high.
    SimObj* lamp = MakeItem(system, Equipment::Lamp, lowerArea);
    PortalPolyObject* lampShape = Equip(lamp, lower, MakeCylinderRings(12, 2, 14.0f, 20.0f),
                                        Vec3(Places::TankX, floor + Places::TankHeight + 5.0f, Places::TankZ), lampRed,
                                        50.0f);
    // The tank sets the ground floor's scene variable from its level (the
    // tank is linked to the floor's area by its item link), and the lamp
    // shows or hides itself by it.
    const std::string highLevel = std::string("ex3d.") + Equipment::HighLevel;
    auto* tankItem = static_cast<SimObj*>(tankUnit);
    ProcedureForSimObj* simulate = tankItem->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    simulate->SetText(simulate->text + "if (Level > " + std::to_string(HighLevelMark) + ") { " + highLevel +
                      " = 1; }\nif (Level <= " + std::to_string(HighLevelMark) + ") { " + highLevel + " = 0; }\n");
    tankItem->MarkChangedAndRecompile();
    // A comparison, so that the built-in takes the variable's number (a
    // scene variable handed on alone stays a reference).
    SetProcedureText(lamp, ProcedureKind::EndOfPass, "_Set3DExistence(" + highLevel + " > 0);\n");

    // The ground floor's scene variable behind the lamp, and the links of the
    // equipment to the units (and of the lamp to itself).
    WalkingArea* floorArea = lower->GetShapeWalkingArea();
    auto high = std::make_unique<IntegerVariable>();
    high->name = Equipment::HighLevel;
    floorArea->GetVariables().push_back(VariableReference(high.release()));
    LinkToUnit(floorArea, "P101", pumpShape, pumpUnit);
    LinkToUnit(floorArea, "P101 skid", skidShape, pumpUnit);
    LinkToUnit(floorArea, "T101", tankShape, tankUnit);
    LinkToUnit(floorArea, "XL101", lampShape, lamp);
    for (auto [unit, name] : {std::pair<SimObjBase*, const char*>{valveUnit, Equipment::Valve},
                              std::pair<SimObjBase*, const char*>{heaterUnit, Equipment::Heater}})
        LinkToUnit(floorArea, unit->GetName().substr(0, unit->GetName().find(' ')),
                   SamplePlantShape(system, name), unit);
    // The scene names find the items' areas through the links' maps, as
    // after a load.
    TheSimItemLinks.Rebuild();

    // The sign over the door, facing the yard.
    SimObj* sign = MakeItem(system, Names::Sign, siteArea);
    sign->staticVariables.AddLocalShort("Shown")->SetShort(1);
    NODrawingData* plate = Show(sign, "Shown", 3, 240, 40);
    plate->label = SignText;
    plate->SetForeground(250, 250, 250);
    plate->SetBackground(20, 60, 120);
    const float wall = -Measures::HouseSize / 2.0f - 78.0f;
    TextPlane(plate, sign, ground, -120.0f, floor + Measures::DoorHeight + 20.0f, 120.0f,
              floor + Measures::DoorHeight + 60.0f, wall);

    PrepareSamplePlantScene(system);
    LightSamplePlant(system, *lower, *upper);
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
