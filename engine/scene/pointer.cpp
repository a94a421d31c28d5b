/*
 * Stores references as text and binds them again on load through one process-wide scene directory.
 * An area is written as its name and found by a search of the directory's list; a link is written
 * as a path built from its ancestors, which the directory resolves. The directory therefore has to
 * be installed, with its objects in place, before references are loaded. The unique-name functions
 * support this binding, since a search by name stops at the first match.
 */
#include "engine/scene/pointer.h"

#include "core/archive/archive.h"
#include "engine/scene/item_link.h"
#include "engine/scene/walking_area.h"

#include <utility>

namespace tarvik {

// The reference types take the addresses of these tags as template arguments, so each tag must be
// one object for the whole program.
const OwnerTagIdentity WalkingAreaReferenceTag{"WalkingAreaReference"};
const OwnerTagIdentity ItemLinkReferenceTag{"ItemLinkReference"};
const OwnerTagIdentity WalkDataReferenceTag{"WalkDataReference"};

namespace {
// Never deleted here: whoever installs a directory must replace it before destroying it.
SceneDirectory* sceneDirectory = nullptr;
} // namespace

// ---------------------------------------------------------------- walking areas by name

SceneDirectory* SetSceneDirectory(SceneDirectory* directory)
{
    return std::exchange(sceneDirectory, directory);
}

SceneDirectory* GetSceneDirectory()
{
    return sceneDirectory;
}

std::string WalkingAreaReference::GetName() const
{
    return IsEmpty() ? std::string() : Get()->GetName();
}

void WalkingAreaReference::Save(Archive& archive) const
{
    if (IsEmpty()) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    archive.Write(Get()->GetName());
}

void WalkingAreaReference::Load(Archive& archive)
{
    // No name follows any other flag, so nothing more is read. A reference that is loaded again
    // should be emptied first if a flag 0 is to leave it empty.
    if (archive.ReadLong() != 1)
        return;
    const std::string name = archive.ReadStringObject();
    // The name was read before the search, so the archive stands behind the record even when
    // nothing binds.
    Assign(FindWalkingAreaByName(name));
}

WalkingAreaReference FindWalkingAreaByName(const std::string& name, const WalkingAreaReferenceList& areas)
{
    for (const WalkingAreaReference& area : areas)
        if (!area.IsEmpty() && area->GetName() == name)
            return area.Counted();
    return WalkingAreaReference();
}

WalkingAreaReference FindWalkingAreaByName(const std::string& name)
{
    return sceneDirectory ? FindWalkingAreaByName(name, sceneDirectory->WalkingAreas()) : WalkingAreaReference();
}

// ---------------------------------------------------------------- unique names

namespace {

// The naming rule shared by areas and links; only the separator differs.
template <class Reference, class List>
bool MakeUniqueName(const Reference& reference, const List& list, const char* separator)
{
    if (reference.IsEmpty())
        return false;
    auto* object = reference.Get();
    if (object->GetName().empty())
        object->SetName("Unnamed");
    // Taken once, so that numbers replace each other instead of piling up: with "Door" and "Door
    // 0" already listed, a new area "Door" becomes "Door 0" and then "Door 1", not "Door 0 1".
    const std::string base = object->GetName();
    bool changed = false;
    // Every clash restarts the walk, so names are compared until one whole
    // pass meets none; the counter only grows, so this ends.
    for (int n = 0;;) {
        bool clash = false;
        for (const Reference& entry : list) {
            // The object itself may be in the list; without this test it would clash with its own
            // name on every pass and the loop would not end.
            if (entry.IsEmpty() || entry.SameTarget(reference))
                continue;
            if (entry->GetName() == object->GetName()) {
                object->SetName(base + separator + std::to_string(n));
                changed = true;
                ++n;
                clash = true;
                break;
            }
        }
        if (!clash)
            return changed;
    }
}

} // namespace

bool MakeUniqueWalkingAreaName(const WalkingAreaReference& reference, const WalkingAreaReferenceList& list)
{
    return MakeUniqueName(reference, list, " ");
}


bool MakeUniqueItemLinkName(const ItemLinkReference& reference, const ItemLinkReferenceList& list)
{
    // With the empty separator a second link "Lamp" becomes "Lamp0".
    return MakeUniqueName(reference, list, "");
}

// ---------------------------------------------------------------- link paths

std::string ItemLinkPath(const ItemLink& link)
{
    // Built from the leaf up; a parent chain is as deep as the link tree that
    // was read, which the link reader limits.
    std::string path = link.GetName();
    // For a link "Knob" below "Door", which belongs to the area "Hall", path grows from "Knob" to
    // "Door/:/Knob" to "Hall///Door/:/Knob". The area is tested before the step to the parent, so
    // the climb ends at the nearest link that has one.
    for (const ItemLink* at = &link;;) {
        if (!at->GetWalkingArea().IsEmpty())
            return at->GetWalkingArea().GetName() + AreaPathSeparator + path;
        at = at->GetParent().Get();
        if (!at)
            return path;
        path = at->GetName() + ChildPathSeparator + path;
    }
}

std::string ItemLinkReference::GetPath() const
{
    return IsEmpty() ? std::string() : ItemLinkPath(*Get());
}

void ItemLinkReference::Save(Archive& archive) const
{
    if (IsEmpty()) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    archive.Write(ItemLinkPath(*Get()));
}

void ItemLinkReference::Load(Archive& archive)
{
    // Every non-zero flag is followed by a path here, while the area reader accepts only 1.
    if (archive.ReadLong() == 0)
        return;
    const std::string path = archive.ReadStringObject();
    ItemLink* link = sceneDirectory ? sceneDirectory->FindByPath(path) : nullptr;
    // A null link makes an empty reference, so a path that does not resolve also drops the earlier
    // target.
    Assign(ItemLinkReference(link));
}

} // namespace tarvik
