#pragma once
// The value types that flow through evaluation nodes, and the few accessors
// of value objects that the nodes use beyond NumObj's own table.
#include "language/values/location3d.h"
#include "language/values/numobj.h"
#include "language/values/scene_links.h"

#include <limits>
#include <string>

namespace tarvik {

class NumObjQueue;
class NumObjObject;
class ObjectRef;
class ObjectTable;

using MaterialHandle = MaterialId;

inline float Infinity() { return std::numeric_limits<float>::infinity(); }
inline const std::string& ValueName(const NumObj& value) { return value.GetName(); }
inline int32_t ValueKind(const NumObj& value) { return value.Kind(); }
inline void* ValueStorage(const NumObj& value) { return value.Storage(); }
inline bool IsEmptyHandle(const MaterialHandle& handle) { return handle.IsEmpty(); }
inline bool SameMaterial(const MaterialHandle& a, const MaterialHandle& b) { return a.GetId() == b.GetId(); }

inline constexpr int32_t kValueVector = KindVector;
inline constexpr int32_t kValueLocation3D = KindLocation3D;
inline constexpr int32_t kValueResource = KindResource;
inline constexpr int32_t kValue3D = Kind3D;

// Queues and objects (value_access.cpp).
NumObjQueue* AsQueue(NumObj* value);
NumObjObject* AsObject(NumObj* value);
// The object's member at that number.
NumObj* ObjectMember(NumObjObject& object, int32_t member);
// A shared handle on the object's member list.
void ObjectValueOf(NumObjObject& object, ObjectRef& result);
class HighSpeedAlphaNode;
// Makes the object share the member list of the source's object value.
void AssignObjectFrom(NumObjObject& object, HighSpeedAlphaNode& source);
// A new object of a registered definition (an empty handle when unknown).
void NewObjectValue(const std::string& typeName, ObjectTable* table, ObjectRef& result);

} // namespace tarvik
