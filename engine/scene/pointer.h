#pragma once
// The scene's tracked objects: their type codes, the typed references to
// walking areas, item links and walk data (counted, or observing where a back
// reference would close a cycle), binding by name and path, and unique names.
#include "core/base/pointer_reference.h"

#include <cstdint>
#include <list>
#include <string>

namespace tarvik {

class Archive;
class ItemLink;
class WalkData;
class WalkingArea;

// Type codes of `Pointer::GetType`; other code switches on them.
enum PointerTypeCode : int {
    PointerTypeOther = 0,         // every class without a code of its own
    PointerTypeTriMeshItem = 1,
    PointerTypeEmptyItem = 2,
    PointerTypeExternalSceneItem = 3,
    // 4 is used by no class.
    PointerTypeAnimatedTriMeshItem = 5,
    PointerTypeEngineSlot = 6,
    PointerTypeItemLink = 7,
    PointerTypeWalkingArea = 8,
};

extern const OwnerTagIdentity WalkingAreaReferenceTag;
extern const OwnerTagIdentity ItemLinkReferenceTag;
extern const OwnerTagIdentity WalkDataReferenceTag;

class WalkingAreaReference : public TypedReference<WalkingArea, &WalkingAreaReferenceTag> {
public:
    using TypedReference::TypedReference;
    WalkingAreaReference() = default;
    WalkingAreaReference(const TypedReference& other) : TypedReference(other) {}

    // Empty for an empty reference.
    std::string GetName() const;
    // Long 0 for an empty reference, else long 1 and the area's name.
    void Save(Archive& archive) const;
    // After a flag 1 the name is bound through `FindWalkingAreaByName` (empty
    // when no area has it); after a flag 0 the reference keeps its value.
    void Load(Archive& archive);
};

class ItemLinkReference : public TypedReference<ItemLink, &ItemLinkReferenceTag> {
public:
    using TypedReference::TypedReference;
    ItemLinkReference() = default;
    ItemLinkReference(const TypedReference& other) : TypedReference(other) {}

    // The link's path (`ItemLinkPath`); empty for an empty reference.
    std::string GetPath() const;
    // Long 0 for an empty reference, else long 1 and the link's path.
    void Save(Archive& archive) const;
    // After a non-zero flag the path is bound through the scene's `FindByPath`
    // (empty when it does not resolve); after a flag 0 it keeps its value.
    void Load(Archive& archive);
};

class WalkDataReference : public TypedReference<WalkData, &WalkDataReferenceTag> {
public:
    using TypedReference::TypedReference;
    WalkDataReference() = default;
    WalkDataReference(const TypedReference& other) : TypedReference(other) {}

    // Makes this reference's zones an equal copy of the source's (creating
    // walk data when it has none; releasing it when the source has none).
    // The walk graph is neither copied nor cleared (walk_data.cpp).
    void CopyWalkDataFrom(const WalkDataReference& source);
};

using WalkingAreaReferenceList = std::list<WalkingAreaReference>;
using ItemLinkReferenceList = std::list<ItemLinkReference>;

// What the references need of the scene container: its walking areas in list
// order and the link that a path names. The container installs itself; tests
// install a small directory of their own. Without one, names and paths bind
// nothing.
class SceneDirectory {
public:
    virtual ~SceneDirectory() = default;
    virtual const WalkingAreaReferenceList& WalkingAreas() const = 0;
    virtual ItemLink* FindByPath(const std::string& path) const = 0;
};
SceneDirectory* SetSceneDirectory(SceneDirectory* directory); // returns the previous one
SceneDirectory* GetSceneDirectory();

// The first listed area whose name equals name byte for byte, or an empty reference.
WalkingAreaReference FindWalkingAreaByName(const std::string& name, const WalkingAreaReferenceList& areas);
// The same over the installed directory's areas.
WalkingAreaReference FindWalkingAreaByName(const std::string& name);

// Renames the referenced object until no other object of the list has its
// name: an empty name becomes "Unnamed"; a clash appends a number to the base
// name, with a blank for areas and without one for links, counting from 0
// and starting the walk again. True when the name changed.
bool MakeUniqueWalkingAreaName(const WalkingAreaReference& reference, const WalkingAreaReferenceList& list);
bool MakeUniqueItemLinkName(const ItemLinkReference& reference, const ItemLinkReferenceList& list);

// The path of a link: "area///name" for a link of a walking area (the area
// wins over a parent), "parent path/:/name" below a parent link, else the
// name alone.
std::string ItemLinkPath(const ItemLink& link);
inline constexpr const char* AreaPathSeparator = "///";
inline constexpr const char* ChildPathSeparator = "/:/";

} // namespace tarvik
