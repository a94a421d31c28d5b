#include "language/values/location_values.h"

#include <cctype>

#include "core/archive/archive.h"
#include "core/archive/paths.h"

namespace tarvik {

void NumObjLocation3D::Save(Archive& archive) const
{
    SaveBase(archive);
    location.Save(archive);
}

void NumObjLocation3D::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    LoadBase(archive, noDefaultUnit, version, sameKind);
    location.Load(archive);
}

float NumObjLocation3D::GetIndexedValue(int index) const
{
    switch (index) {
    case 0: return location.x;
    case 1: return location.y;
    case 2: return location.z;
    case 3: return location.rotation_x;
    case 4: return location.rotation_y;
    case 5: return static_cast<float>(static_cast<uint32_t>(location.area_id));
    default: return NoFloat;
    }
}

void NumObjLocation3D::SetIndexedValue(int index, float value)
{
    switch (index) {
    case 0: location.x = value; break;
    case 1: location.y = value; break;
    case 2: location.z = value; break;
    case 3: location.rotation_x = value; break;
    case 4: location.rotation_y = value; break;
    case 5: location.area_id = TruncateToInt32(value); break;
    default: break;
    }
}

int NumObjLocation3D::GetMemberIndex(const std::string& memberName) const
{
    if (memberName.empty())
        return -2;
    std::string member;
    if (auto dot = memberName.rfind('.'); dot != std::string::npos) {
        member = memberName.substr(dot + 1);
    } else {
        if (memberName == name)
            return -1;
        member = memberName;
    }
    static const char* const members[] = {"x", "y", "z", "rotation_x", "rotation_y", "area_id"};
    for (int i = 0; i < 6; ++i)
        if (member == members[i])
            return i;
    return -1;
}

void NumObjResource::Save(Archive& archive) const
{
    SaveBase(archive);
    if (ValueMaterials* materials = GetValueMaterials())
        materials->WriteReference(archive, id);
}

void NumObjResource::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    LoadBase(archive, noDefaultUnit, version, sameKind);
    if (ValueMaterials* materials = GetValueMaterials())
        id.Assign(materials->ReadReference(archive, version));
}

std::unique_ptr<NumObj> ConvertStringToResource(const NumObj& value)
{
    if (value.Kind() != KindString && value.Kind() != KindLocalString)
        return nullptr;
    std::string text = value.GetString();
    ValueMaterials* materials = GetValueMaterials();
    if (text.empty() || !materials)
        return nullptr;

    MaterialId id;
    if (text.find_first_of(".:/\\") == std::string::npos) {
        id = materials->FindByName(text);
    } else {
        std::string extension;
        auto dot = text.rfind('.');
        auto slash = text.find_last_of("/\\");
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            extension = text.substr(dot + 1);
        for (char& c : extension)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (extension == "BMP" || extension == "PNG" || extension == "JPG" || extension == "TGA") {
            std::string fileName = slash == std::string::npos ? text : text.substr(slash + 1);
            id = materials->MaterialFromImage(fileName, MakeFullPath(text));
        } else {
            id = materials->FindByName(text);
        }
    }
    if (id.IsEmpty())
        return nullptr;
    return std::make_unique<NumObjResource>(value.GetName(), id);
}

} // namespace tarvik
