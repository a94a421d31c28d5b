/*
 * Reads string values through their storage pointer, takes the text from older records and gives a
 * fixed text for a null source.
 */
#include "language/values/scalar_values.h"

#include "core/archive/archive.h"

namespace tarvik {

void NumObjLocalTrueString::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    LoadBase(archive, noDefaultUnit, version, sameKind);
    // As a float, 1.753 widens to slightly more than the double 1.753, so a 1.753 record does not
    // count as older.
    if (sameKind && static_cast<double>(version) < 1.753)
        archive.ReadStringObject(held);
}

std::string NumObjLocalTrueString::GetString() const
{
    if ((kind == KindString || kind == KindLocalString) && storage)
        return *static_cast<const std::string*>(storage);
    return NumObj::GetString();
}

void NumObjLocalString::AssignValue(NumObj* source)
{
    SetString(source ? source->GetString() : std::string("????"));
}

} // namespace tarvik
