#pragma once
// The scene's mirrors. A `SceneGroup` is one reflective surface: its link
// names the mirror item, its value is the surface's reflectivity, its
// transform the reflection matrix, and its members name the items seen in the
// mirror. A `SceneGroupList` is one group of such surfaces; the scene keeps a
// sequence of lists and the views draw them before the scene.
//
// Group list record: long number of groups, then each group's record.
// Group record, in the order the values appear:
//   string name
//   the mirror's item-link record
//   float  value
//   the transform's record (16 floats)
//   long   number of members, then each member's item-link record
#include "core/math/matrix.h"
#include "engine/scene/item_link.h"

#include <deque>
#include <string>

namespace tarvik {

class Archive;

class SceneGroup {
public:
    explicit SceneGroup(std::string name = "noname") : name(std::move(name)) {}

    void Save(Archive& archive) const;
    // A record that ends early stops at the member it was reading.
    void Load(Archive& archive, float version);

    std::string name;
    std::deque<ItemLink> members;
    float value = 0.0f;
    Matrix4 transform;
    float secondValue = -1.0f; // not saved
    ItemLink link;
};

class SceneGroupList {
public:
    void Save(Archive& archive) const;
    // Replaces the groups by those of the record.
    void Load(Archive& archive, float version);

    std::deque<SceneGroup> groups;
};

} // namespace tarvik
