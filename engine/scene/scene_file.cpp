// The scene section of the simulation file, written after the simulation's
// own sections, in this order:
//   1  lights: long count, then each light (files above 2.243)
//   2  cube textures, renumbered 1..n (files above 2.267)
//   3  walk settings (files from 2.179)
//   4  (the material marks are cleared: the first reference carries the record)
//   5  long: start in the walk view, 1 = yes (written as 0)
//   6  long: walking-area entries plus the slots of the scene graph (the
//      progress total)
//   7  the scene graph from the geometry root
//   8  long n, then per walking area long 1 and its record, or long 0 (from 2.181)
//   9  long n, then per top-level link long 1 and its record, or long 0 (from 2.181)
//   10 the variable list; 11 long count and the scene-level references
//      (below 2.227 an old block follows: long, long n, n times a flag long
//      and one more long when it is not 0)
//   12 per walking area its variable references (files above 2.193; for
//      2.221 < v <= 2.223 also one dropped list per link of the area), then
//      for 2.221 < v < 2.223 per item link a dropped list of references
//   13 environment maps: long count, then cube-texture ids (files above 2.267)
//   14 scene groups: long count, then each list (files above 2.291)
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "engine/gfx/load_progress.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_link.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

namespace {

// Entries of a list read from a file: each takes at least its flag, so a
// count beyond the data ends with it.
bool Counted(Archive& archive, int32_t& count)
{
    count = archive.ReadLong();
    return archive.Good() && count >= 0;
}

} // namespace

void SceneEngine::SaveScene(Archive& archive)
{
    if (!geometryRoot)
        return;
    SaveLights(archive);
    WriteAllCubeTextures(archive);
    walkSettings.Save(archive);
    TheMaterialContainer.BeginWrite();
    archive.WriteLong(0);
    archive.WriteLong(static_cast<int32_t>(walkingAreas.size()) + geometryRoot->CountSlots());
    SaveSlot(geometryRoot, archive);
    archive.WriteLong(static_cast<int32_t>(walkingAreas.size()));
    for (const WalkingAreaReference& area : walkingAreas) {
        archive.WriteBool(!area.IsEmpty());
        if (!area.IsEmpty())
            area.Get()->Save(archive);
    }
    archive.WriteLong(static_cast<int32_t>(itemLinks.size()));
    for (const ItemLinkReference& link : itemLinks) {
        archive.WriteBool(!link.IsEmpty());
        if (!link.IsEmpty())
            link.Get()->Save(archive);
    }
    SaveVariableList(archive);
    archive.WriteLong(static_cast<int32_t>(variables.size()));
    for (const VariableReference& reference : variables)
        WriteVariableReference(archive, reference);
    for (const WalkingAreaReference& area : walkingAreas)
        if (!area.IsEmpty())
            area.Get()->SaveVariableReferences(archive);
    CleanupVariableList();
    archive.WriteLong(static_cast<int32_t>(environmentMaps.size()));
    for (const ObjectCubeTexture* map : environmentMaps)
        map->WriteId(archive);
    archive.WriteLong(static_cast<int32_t>(sceneGroups.size()));
    for (const SceneGroupList& list : sceneGroups)
        list.Save(archive);
}

// Rows 1 to 6: lights, environment maps, walk settings, the start flag, the
// progress total and the scene graph, whose one stored top slot is dissolved
// into the geometry root.
bool SceneEngine::LoadSceneHead(Archive& archive, float version, LoadProgressInterface* progress,
                                SceneSectionHead& head, std::string& message)
{
    auto fail = [&](const std::string& why) {
        message = why;
        CleanupVariableList();
        archive.MarkFailed();
        return false;
    };
    message.clear();
    head = SceneSectionHead();
    if (VersionBelow(version, 2.167))
        return fail("The 3D scene of this file is too old to be read.");
    if (!geometryRoot)
        return fail("The 3D engine is not running; the 3D scene was not read.");
    // A file written while no engine ran holds the flag of a scene section
    // and nothing after it: that is no scene, and no damage either. Only the
    // clean end of the data means that; a first value that cannot be read is
    // a damaged section like any other.
    if (archive.AtEndOfData()) {
        message.clear();
        head.empty = true;
        return false;
    }
    if (VersionAbove(version, 2.243))
        LoadLights(archive, true, version);
    if (!archive.Good())
        return fail("The lights of the 3D scene are damaged.");
    if (VersionAbove(version, 2.267)) {
        DeleteAllCubeTextures();
        ReadAllCubeTextures(archive, version);
    }
    if (!archive.Good())
        return fail("The environment maps of the 3D scene are damaged.");
    if (VersionAtLeast(version, 2.179))
        walkSettings.Load(archive, version);
    if (!archive.Good())
        return fail("The walk settings of the 3D scene are damaged.");
    TheMaterialContainer.BeginRead(false);
    head.startInWalkView = archive.ReadLong() == 1;
    int32_t total = archive.ReadLong();
    if (!archive.Good())
        return fail("The 3D scene section ends early.");
    head.progressTotal = total > 0 ? static_cast<uint32_t>(total) : 0;
    if (progress)
        progress->Begin(head.progressTotal);

    std::string error;
    EngineSlot* saved = LoadSlot(geometryRoot, archive, progress, version, &error);
    if (!saved)
        return fail("The 3D scene graph is damaged: " + error);
    // The stored graph has one top slot, the old geometry root; anything else
    // would leave the rows after it out of step.
    if (geometryRoot->GetChildren().size() != 1)
        return fail("The 3D scene graph does not hold exactly one top slot.");
    EngineSlot* only = geometryRoot->GetChildren().front();
    geometryRoot->AdoptChildrenOf(*only);
    delete only;
    CleanupVariableList();
    return true;
}

// Rows 7 to 11: walking areas and item links (from 2.181), the variable list,
// the scene-level variable references and, below 2.227, the obsolete block.
bool SceneEngine::LoadSceneLists(Archive& archive, float version, std::string& message)
{
    auto fail = [&](const std::string& why) {
        message = why;
        CleanupVariableList();
        archive.MarkFailed();
        return false;
    };
    // Every entry of a list reads at least its flag, so a count beyond the
    // data ends with the data: nothing is reserved from a count.
    if (VersionAtLeast(version, 2.181)) {
        int32_t count = 0;
        if (!Counted(archive, count))
            return fail("The walking areas of the 3D scene are damaged.");
        for (int32_t i = 0; i < count && archive.Good(); ++i) {
            if (archive.ReadLong() != 1) {
                walkingAreas.emplace_back();
                continue;
            }
            WalkingAreaReference area(new WalkingArea);
            area.Get()->Load(archive, version);
            MakeUniqueWalkingAreaName(area, walkingAreas);
            walkingAreas.push_back(area);
        }
        if (!archive.Good())
            return fail("The walking areas of the 3D scene are damaged.");
        if (!Counted(archive, count))
            return fail("The item links of the 3D scene are damaged.");
        for (int32_t i = 0; i < count && archive.Good(); ++i) {
            if (archive.ReadLong() != 1) {
                itemLinks.emplace_back();
                continue;
            }
            ItemLinkReference link(new ItemLink);
            link.Get()->Load(archive, version);
            MakeUniqueItemLinkName(link, itemLinks);
            itemLinks.push_back(link);
        }
        if (!archive.Good())
            return fail("The item links of the 3D scene are damaged.");
    }
    if (!LoadVariableList(archive, version))
        return fail("The variable list of the 3D scene is damaged.");
    int32_t count = 0;
    if (!Counted(archive, count))
        return fail("The variables of the 3D scene are damaged.");
    for (int32_t i = 0; i < count && archive.Good(); ++i)
        variables.push_back(ReadVariableReference(archive));
    if (!archive.Good())
        return fail("The variables of the 3D scene are damaged.");
    if (VersionBelow(version, 2.227)) {
        archive.ReadLong();
        int32_t old = 0;
        if (!Counted(archive, old))
            return fail("The old block of the 3D scene is damaged.");
        for (int32_t i = 0; i < old && archive.Good(); ++i)
            if (archive.ReadLong() != 0)
                archive.ReadLong();
        if (!archive.Good())
            return fail("The old block of the 3D scene is damaged.");
    }
    return true;
}

// Rows 13 and 14: each walking area's variable references (above 2.193; for
// 2.221 < v <= 2.223 with a dropped list per link), and for 2.221 < v < 2.223
// each item link's dropped references.
bool SceneEngine::LoadSceneExtras(Archive& archive, float version, std::string& message)
{
    if (VersionAbove(version, 2.193))
        for (const WalkingAreaReference& area : walkingAreas)
            if (!area.IsEmpty() && archive.Good())
                area.Get()->LoadVariableReferences(archive, version);
    if (VersionAbove(version, 2.221) && VersionBelow(version, 2.223)) {
        for (const ItemLinkReference& link : itemLinks) {
            if (link.IsEmpty() || !archive.Good())
                continue;
            int32_t count = 0;
            if (!Counted(archive, count))
                break;
            for (int32_t i = 0; i < count && archive.Good(); ++i)
                ReadVariableReference(archive);
        }
    }
    CleanupVariableList();
    if (!archive.Good()) {
        message = "The variables of the 3D scene are damaged.";
        archive.MarkFailed();
        return false;
    }
    return true;
}

// Rows 15 and 16: the scene's environment maps by id (above 2.267) and the
// scene groups (above 2.291); a scene without groups keeps one default group.
bool SceneEngine::LoadSceneTail(Archive& archive, float version, std::string& message)
{
    auto fail = [&](const std::string& why) {
        message = why;
        archive.MarkFailed();
        if (sceneGroups.empty())
            sceneGroups.emplace_back();
        return false;
    };
    int32_t count = 0;
    if (VersionAbove(version, 2.267)) {
        if (!Counted(archive, count))
            return fail("The environment maps of the 3D scene are damaged.");
        for (int32_t i = 0; i < count && archive.Good(); ++i)
            if (ObjectCubeTexture* map = ReadCubeTextureId(archive))
                environmentMaps.push_back(map);
        if (!archive.Good())
            return fail("The environment maps of the 3D scene are damaged.");
    }
    if (VersionAbove(version, 2.291)) {
        if (!Counted(archive, count))
            return fail("The scene groups of the 3D scene are damaged.");
        sceneGroups.clear();
        for (int32_t i = 0; i < count && archive.Good(); ++i) {
            sceneGroups.emplace_back();
            sceneGroups.back().Load(archive, version);
        }
    }
    if (sceneGroups.empty())
        sceneGroups.emplace_back();
    if (!archive.Good())
        return fail("The 3D scene section ends early.");
    return true;
}

bool SceneEngine::LoadScene(Archive& archive, float version, LoadProgressInterface* progress, std::string& message)
{
    ClearScene();
    SceneSectionHead head;
    if (!LoadSceneHead(archive, version, progress, head, message))
        return false;
    return LoadSceneLists(archive, version, message) && LoadSceneExtras(archive, version, message) &&
           LoadSceneTail(archive, version, message);
}

void SaveSceneSection(Archive& archive)
{
    TheSceneEngine.SaveScene(archive);
}

bool LoadSceneSection(Archive& archive, float version, LoadProgressInterface* progress)
{
    std::string message;
    try {
        if (TheSceneEngine.LoadScene(archive, version, progress, message))
            return true;
    } catch (const ExceptionCode&) {
        // A text where a number belongs: the archive's own refusal.
        message = "The 3D scene section is damaged.";
        CleanupVariableList();
        archive.MarkFailed();
    }
    if (!message.empty())
        GetMessageLog().PostText(message + "\n");
    return false;
}

void SceneEngine::SaveDynamicState(Archive& archive) const
{
    WriteVariableValues(variables, archive);
    archive.WriteLong(static_cast<int32_t>(walkingAreas.size()));
    for (const WalkingAreaReference& area : walkingAreas) {
        archive.WriteString(area.GetName());
        static const std::vector<VariableReference> none;
        WriteVariableValues(area.IsEmpty() ? none : area.Get()->GetVariables(), archive);
    }
}

bool SceneEngine::LoadDynamicState(Archive& archive, float version)
{
    if (VersionBelow(version, 2.239))
        return true;
    if (!ReadVariableValues(variables, archive, version))
        return false;
    int32_t count = 0;
    if (!Counted(archive, count))
        return false;
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        std::string name = archive.ReadStringObject();
        WalkingAreaReference area = FindWalkingAreaByName(name, walkingAreas);
        // An area that is gone: its values are read and dropped.
        static const std::vector<VariableReference> none;
        if (!ReadVariableValues(area.IsEmpty() ? none : area.Get()->GetVariables(), archive, version))
            return false;
    }
    return archive.Good();
}

} // namespace tarvik
