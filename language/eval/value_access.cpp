#include "language/eval/high_speed_alpha_node.h"
#include "language/eval/value_nodes.h"
#include "language/eval/value_types.h"
#include "language/values/object_values.h"
#include "language/values/queue_values.h"

namespace tarvik {

NumObjQueue* AsQueue(NumObj* value)
{
    return dynamic_cast<NumObjQueue*>(value);
}

NumObjObject* AsObject(NumObj* value)
{
    return dynamic_cast<NumObjObject*>(value);
}

NumObj* ObjectMember(NumObjObject& object, int32_t member)
{
    // The member number was fixed when the procedure compiled; an object
    // assigned since may hold a shorter member list.
    NumObjList* members = object.GetMembers();
    if (!members || member < 0 || member >= members->Count())
        ThrowIndexOutOfRange(object.GetName(), member);
    return members->At(member);
}

void ObjectValueOf(NumObjObject& object, ObjectRef& result)
{
    result = object.Record();
}

void AssignObjectFrom(NumObjObject& object, HighSpeedAlphaNode& source)
{
    ObjectRef value;
    source.GetObject(value);
    object.Record() = value;
}

void NewObjectValue(const std::string& typeName, ObjectTable* table, ObjectRef& result)
{
    const NumObjList* definition = GetObjectDefinitions().Find(typeName);
    if (!definition) {
        result = ObjectRef::MakeEmpty();
        return;
    }
    // A record outside the table would be saved as id 0 and load back empty.
    result = ObjectRef::MakeCopy(definition, typeName, table);
}

} // namespace tarvik
