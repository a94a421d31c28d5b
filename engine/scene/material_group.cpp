/*
 * Keeps one process-wide function pointer that supplies the material of each new group, so groups
 * need not know the library.
 */
#include "engine/scene/material_group.h"

namespace tarvik {

namespace {

GroupMaterialMaker installedMaker = nullptr;

} // namespace

GroupMaterialMaker SetGroupMaterialMaker(GroupMaterialMaker maker)
{
    const GroupMaterialMaker previous = installedMaker;
    installedMaker = maker;
    return previous;
}

std::unique_ptr<GroupMaterial> MakeGroupMaterial()
{
    return installedMaker ? installedMaker() : nullptr;
}

} // namespace tarvik
