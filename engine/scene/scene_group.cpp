#include "engine/scene/scene_group.h"

#include "core/archive/archive.h"

namespace tarvik {

void SceneGroup::Save(Archive& archive) const
{
    archive.Write(name);
    link.Save(archive);
    archive.WriteFloat(value);
    transform.Save(archive);
    archive.WriteLong(static_cast<int32_t>(members.size()));
    for (const ItemLink& member : members)
        member.Save(archive);
}

void SceneGroup::Load(Archive& archive, float version)
{
    name = archive.ReadStringObject();
    link.Load(archive, version);
    value = archive.ReadFloat();
    transform.Load(archive);
    members.clear();
    // Members are made one at a time as they are read, so a count that the
    // data cannot hold ends with the data.
    const int32_t count = archive.ReadLong();
    for (int32_t i = 0; i < count && archive.Good(); ++i)
        members.emplace_back().Load(archive, version);
}

void SceneGroupList::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(groups.size()));
    for (const SceneGroup& group : groups)
        group.Save(archive);
}

void SceneGroupList::Load(Archive& archive, float version)
{
    groups.clear();
    const int32_t count = archive.ReadLong();
    for (int32_t i = 0; i < count && archive.Good(); ++i)
        groups.emplace_back("noname").Load(archive, version);
}

} // namespace tarvik
