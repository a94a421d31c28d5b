/*
 * Builds, copies, merges, saves and loads procedure library templates. The constructor ties the
 * four pass procedures to the template's own scope chain, local list and port list, and the later
 * operations rely on those links. Save and Load walk the same record in the same order, with Load
 * branching on the file's version. Images and shape tests go through one shared scene service that
 * may be absent, and each use allows for that. Changes to procedure text mark the library set as
 * modified, and a finished copy is announced to the merged template library.
 */
#include "libraries/library_entry.h"

#include "core/archive/archive.h"
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "libraries/library_set.h"
#include "libraries/template_library.h"
#include "simulation/objects/simobj.h"

#include <cstdio>

namespace tarvik {

namespace {

// Only ever counts up, so a construction number is not used again after its template is gone.
int32_t constructedTemplates = 0;
// Borrowed, not owned: whoever installs the services keeps them alive until they are replaced.
TemplateSceneServices* sceneServices = nullptr;

// Far more categories than any template has; a larger count is damage.
constexpr int32_t MaxStoredCount = 1 << 20;

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// Moves the archive past strings that old versions stored and that have no field here.
void DropStrings(Archive& archive, int count)
{
    for (int i = 0; i < count; ++i)
        archive.ReadStringObject();
}

} // namespace

TemplateSceneServices* GetTemplateSceneServices()
{
    return sceneServices;
}

// Hands back the former services so that a caller can put them back afterwards. Null uninstalls.
TemplateSceneServices* SetTemplateSceneServices(TemplateSceneServices* services)
{
    TemplateSceneServices* previous = sceneServices;
    sceneServices = services;
    return previous;
}

// Uses fixed English names, so the text does not change with the locale. The day is padded to a
// width of three: 5 January 2025 at 09:03 gives "Sun Jan  5 09:03:00 2025" and a line end. A time
// that cannot be converted gives an empty string.
std::string AscTimeText(std::time_t time)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (!localtime_r(&time, &local))
        return std::string();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return buffer;
}

LibraryEntry::LibraryEntry() : constructionNumber(constructedTemplates++)
{
    // The clock is read once so that the number and the text describe the same second.
    std::time_t now = GetClock().Now();
    creationTime = static_cast<int32_t>(now);
    creationTimeText = AscTimeText(now);
    for (NumObjList* list : {&globalStaticList, &globalDynamicList, &staticList, &dynamicList, &localList})
        listSet.AddList(list);
    for (Procedure* procedure : {&simulate, &balance, &init, &endOfPass})
        LinkProcedure(*procedure);
}

LibraryEntry::~LibraryEntry()
{
    Clear();
}

// The context keeps addresses of this template's own members. A template therefore has to stay
// where it was built, which is why copying is deleted and CopyFrom transfers the contents instead.
void LibraryEntry::LinkProcedure(Procedure& procedure)
{
    procedure.Context().scopeChain = &listSet;
    procedure.Context().localList = &localList;
    procedure.Context().portList = &portList;
    procedure.Context().ownerTemplate = this;
    procedure.Context().kind = procedure.kind;
}

// Kind 3 has no procedure and falls to null like any unknown number, so callers must check the
// result.
Procedure* LibraryEntry::PassProcedure(int32_t kind)
{
    switch (kind) {
    case 0: return &simulate;
    case 1: return &balance;
    case 2: return &init;
    case 4: return &endOfPass;
    default: return nullptr;
    }
}

// Leaves the name, categories, drawing, item flags, creation time and lock as they are; a caller
// that wants these changed must set them itself.
void LibraryEntry::ClearContents()
{
    for (Procedure* procedure : {&simulate, &balance, &init, &endOfPass})
        procedure->Clear();
    eventProcedures.Clear();
    for (NumObjList* list : {&staticList, &dynamicList, &globalStaticList, &globalDynamicList, &localList})
        list->Clear();
    portList.ports.clear();
    description.clear();
    libraryNames.clear();
    duplicate = 0;
}

void LibraryEntry::Clear()
{
    ClearContents();
    name.clear();
}

// False means either an unknown kind or a text that does not compile. In the second case the new
// text is kept and the libraries still count as modified.
bool LibraryEntry::SetProcedureText(int32_t kind, const std::string& text)
{
    Procedure* procedure = PassProcedure(kind);
    if (!procedure)
        return false;
    procedure->SetText(text);
    // A template's procedure replaced: the libraries have changes to save.
    GetLibrarySet().modified = 1;
    return procedure->Compile();
}

std::string LibraryEntry::GetProcedureText(int32_t kind)
{
    Procedure* procedure = PassProcedure(kind);
    return procedure ? procedure->text : EmptyText();
}

Procedure* LibraryEntry::GetPassProcedure(int32_t kind)
{
    return PassProcedure(kind);
}

// The local scope gives null here; local variables are reached through the procedure contexts.
NumObjList* LibraryEntry::GetVariableList(int32_t scope)
{
    switch (scope) {
    case ScopeDynamic: return &dynamicList;
    case ScopeStatic: return &staticList;
    case ScopeGlobalDynamic: return &globalDynamicList;
    case ScopeGlobalStatic: return &globalStaticList;
    default: return nullptr;
    }
}

std::string LibraryEntry::CreationTimeText() const
{
    // Made from the stored number, not from creationTimeText, and cut to 24 characters to lose the
    // line end. An empty text stays empty, since taking a substring from position 0 is valid even
    // then.
    return AscTimeText(static_cast<std::time_t>(creationTime)).substr(0, 24);
}

// The old contents go first, so a null source leaves an emptied template that keeps its name.
void LibraryEntry::CopyFrom(LibraryEntry* source, bool drawingFlag, bool procedureFlag)
{
    ClearContents();
    if (!source)
        return;
    staticList.AssignFrom(&source->staticList);
    dynamicList.AssignFrom(&source->dynamicList);
    localList.AssignFrom(&source->localList);
    globalStaticList.AssignFrom(&source->globalStaticList);
    globalDynamicList.AssignFrom(&source->globalDynamicList);
    if (source != this) {
        name = source->name;
        description = source->description;
        categories = source->categories;
    }
    endOfPass.CopyFrom(&source->endOfPass, procedureFlag);
    simulate.CopyFrom(&source->simulate, procedureFlag);
    balance.CopyFrom(&source->balance, procedureFlag);
    init.CopyFrom(&source->init, procedureFlag);
    if (source != this) {
        eventProcedures.CopyFrom(source->eventProcedures, nullptr, nullptr);
        // The context of init leads to this template's port list, so merging into it recreates the
        // source's ports here.
        source->MergePortsInto(init.Context(), false);
        drawing.CopyFrom(&source->drawing, &listSet, false, false, false, 0, nullptr, drawingFlag ? 1 : 0, true,
                         false);
    }
    // A template's picture is the material that bears its name. It is looked up after the name and
    // drawing are copied, and is empty when there are no services or no such material.
    TemplateSceneServices* services = GetTemplateSceneServices();
    drawing.SetPicture(services ? services->FindByName(name, false) : MaterialId());
    itemFlags[0] = source->itemFlags[0];
    itemFlags[1] = source->itemFlags[1];
    creationTimeText = source->CreationTimeText();
    creationTime = source->creationTime;
    locked = source->locked;
    // Comes last, so that whoever is notified finds every field already copied.
    GetMergedTemplateLibrary().NotifyChanged(this);
}

// The template does not point at the given material but at a copy filed under its own name, so
// later changes to the original do not reach it.
void LibraryEntry::SetImage(const MaterialId& material)
{
    if (material.IsEmpty()) {
        drawing.SetPicture(MaterialId());
        UpdateCategory();
        return;
    }
    if (drawing.GetPicture() == material)
        return;
    TemplateSceneServices* services = GetTemplateSceneServices();
    if (!services || !services->Exists(material)) {
        drawing.SetPicture(MaterialId());
        return;
    }
    // Without a name there is nothing to file the copy under.
    if (name.empty())
        return;
    MaterialId own = services->FindByName(name, true);
    if (own == material)
        return;
    services->CopyMaterial(material, own, name);
    drawing.SetPicture(own);
    UpdateCategory();
}

// Keeps the label "3D" or "non-3D" in step with the shape and leaves the other categories alone.
// Without a shape or services the template counts as 3D.
void LibraryEntry::UpdateCategory()
{
    TemplateSceneServices* services = GetTemplateSceneServices();
    bool empty = drawing.shape3D && services && services->IsEmptyShape(*drawing.shape3D);
    const std::string wanted = empty ? "non-3D" : "3D";
    const std::string unwanted = empty ? "3D" : "non-3D";
    bool hasWanted = false;
    std::ptrdiff_t lastUnwanted = -1;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        if (categories[i] == wanted)
            hasWanted = true;
        else if (categories[i] == unwanted)
            lastUnwanted = static_cast<std::ptrdiff_t>(i);
    }
    // With a real shape, {"3D", "non-3D"} loses its second entry, while {"pumps", "non-3D"}
    // becomes {"pumps", "3D"} with the order kept.
    if (hasWanted) {
        if (lastUnwanted >= 0)
            categories.erase(categories.begin() + lastUnwanted);
    } else if (lastUnwanted >= 0) {
        categories[static_cast<std::size_t>(lastUnwanted)] = wanted;
    } else {
        categories.push_back(wanted);
    }
}

// Ports are matched by name, and the same name with another type is a conflict. The returned port
// still belongs to this template, so the pointer lasts only as long as that port stays in its
// list.
Port* LibraryEntry::MergePortsInto(ProcedureContext& context, bool checkOnly)
{
    SimObj* item = dynamic_cast<SimObj*>(context.ownerObject);
    // New ports wait here until the loop ends, so the context's list does not grow while it is
    // being searched.
    std::vector<std::unique_ptr<Port>> collected;
    Port* conflict = nullptr;
    for (auto& own : portList.ports) {
        Port* found = nullptr;
        if (context.portList) {
            for (int32_t i = 0; i < context.portList->GetPortCount(); ++i) {
                PortView* view = context.portList->GetPort(i);
                if (view && view->GetPortName() == own->name) {
                    found = dynamic_cast<Port*>(view);
                    break;
                }
            }
        }
        if (found) {
            if (found->typeId != own->typeId) {
                // Ends the merge at the first conflict. Ports handled before it stay marked or
                // added, and collected ones still join the list below. A caller that wants no
                // additions on conflict has to try with checkOnly first.
                conflict = own.get();
                break;
            }
            found->MarkInUse();
            continue;
        }
        // checkOnly holds back new ports only; ports already present have been marked in use
        // above.
        if (checkOnly)
            continue;
        // An item creates and owns its new ports itself; otherwise they are made without an owner.
        if (item) {
            if (Port* added = item->AddPort(own->name, own->typeId, own->direction))
                added->MarkInUse();
        } else if (auto port = GetPortTypeTable().CreatePortOfTypeId(nullptr, own->typeId, own->direction)) {
            port->name = own->name;
            port->MarkInUse();
            collected.push_back(std::move(port));
        }
    }
    // Ports made without an item join the context's list, when that list is a template's.
    if (!collected.empty()) {
        // With any other kind of port list the collected ports are destroyed on return.
        if (auto* ports = dynamic_cast<TemplatePortList*>(context.portList)) {
            for (auto& port : collected)
                ports->ports.push_back(std::move(port));
        }
    }
    return conflict;
}

// The text belongs to the conflicting template port, so it must be used before that port goes
// away.
const std::string* LibraryEntry::MergePorts(ProcedureContext& context, bool checkOnly)
{
    Port* conflict = MergePortsInto(context, checkOnly);
    return conflict ? &conflict->name : nullptr;
}

// The order written here is the order Load reads, and a change to one needs the same change in the
// other.
void LibraryEntry::Save(Archive& archive, int32_t saveMode)
{
    // The objects are numbered and written ahead of the variable lists, because Load passes the
    // filled table to those lists. The numbers hold until ClearIds at the end.
    objects.NumberForSave();
    objects.Save(archive);
    for (Procedure* procedure : {&endOfPass, &simulate, &balance, &init})
        procedure->Save(archive, saveMode);
    eventProcedures.Save(archive, nullptr);
    archive.WriteString(name);
    archive.WriteString(description);
    archive.WriteLong(static_cast<int32_t>(categories.size()));
    for (const std::string& category : categories)
        archive.WriteString(category);
    for (NumObjList* list : {&staticList, &dynamicList, &globalStaticList, &globalDynamicList})
        list->Save(archive);
    archive.WriteShort(itemFlags[0] ? 1 : 0);
    archive.WriteShort(itemFlags[1] ? 1 : 0);
    archive.WriteLong(static_cast<int32_t>(portList.ports.size()));
    for (auto& port : portList.ports)
        GetPortTypeTable().WritePort(port.get(), archive);
    TemplateSceneServices* services = GetTemplateSceneServices();
    // The long tells Load whether an image record follows, so 1 may be written only together with
    // an image.
    if (services && services->HasImage(drawing.GetPicture())) {
        archive.WriteLong(1);
        services->SaveImage(drawing.GetPicture(), archive);
    } else {
        archive.WriteLong(0);
    }
    drawing.Save(archive);
    drawing.Serialize2(archive, nullptr, nullptr);
    archive.WriteString(creationTimeText);
    archive.WriteLong(creationTime);
    // Any nonzero save mode stores the template as locked, while the one in memory keeps its own
    // state.
    archive.WriteShort(locked || saveMode != 0 ? 1 : 0);
    objects.ClearIds();
}

// Each version test must take exactly what a file of that version holds, for one value too many or
// too few shifts everything read after it. Categories and ports are appended and nothing is
// cleared beforehand, so a fresh template is expected.
void LibraryEntry::Load(float version, Archive& archive)
{
    // For version 2.0 this means no object table, a single event procedure, a description but no
    // categories, one variable list read and dropped, only the first item flag, and an image
    // without a leading long.
    const double v = version;
    if (v > 2.259)
        objects.Load(archive, version);
    for (Procedure* procedure : {&endOfPass, &simulate, &balance, &init})
        procedure->Load(version, archive);
    if (v > 1.781 && v < 2.011)
        eventProcedures.ReadSingle(11, archive, version, nullptr);
    if (v > 2.011)
        eventProcedures.Load(archive, version, nullptr);
    if (v > 1.743 && v < 1.773)
        ProcedureList::SkipProcedure(nullptr, archive, version);
    name = archive.ReadStringObject();
    // Files in this range hold four strings above 1.609 and one below, and none of them is kept.
    if (v > 1.577 && v < 1.673)
        DropStrings(archive, v > 1.609 ? 4 : 1);
    else if (v > 1.673)
        description = archive.ReadStringObject();
    if (v > 2.059) {
        // A negative count reads nothing, and an archive that stops being good ends the loop
        // early.
        int32_t count = archive.ReadLong();
        for (int32_t i = 0; i < count && i < MaxStoredCount && archive.Good(); ++i)
            categories.push_back(archive.ReadStringObject());
    }
    staticList.Load(archive, false, &objects, false);
    dynamicList.Load(archive, false, &objects, false);
    if (v > 1.747 && v < 2.045) {
        NumObjList dropped{ScopeLocal};
        dropped.Load(archive, false, &objects, false);
    }
    if (v > 1.653) {
        globalStaticList.Load(archive, false, &objects, false);
        globalDynamicList.Load(archive, false, &objects, false);
    }
    itemFlags[0] = archive.ReadShort() != 0 ? 1 : 0;
    if (v > 2.211)
        itemFlags[1] = archive.ReadShort() != 0 ? 1 : 0;
    int32_t portCount = archive.ReadLong();
    for (int32_t i = 0; i < portCount && i < MaxStoredCount && archive.Good(); ++i) {
        std::unique_ptr<Port> port = GetPortTypeTable().ReadPort(version, nullptr, archive);
        if (!port)
            break;
        // Its own partner, so that the compile's clean-up keeps it.
        port->peer = port.get();
        portList.ports.push_back(std::move(port));
    }
    bool imageStored = false;
    bool imageForm = false;
    // Before 2.008 the image record was always present; from then on a long of 1 announces it.
    // From 2.105 on, LoadImage is also told to expect the newer image form.
    if (v > 1.649 && v < 2.008) {
        imageStored = true;
    } else if (v >= 2.008) {
        imageStored = archive.ReadLong() == 1;
        imageForm = v >= 2.105;
    }
    if (imageStored) {
        TemplateSceneServices* services = GetTemplateSceneServices();
        // Without the scene the image record cannot be stepped over.
        if (!services)
            throw ExceptionCode(8, -1, "LibraryEntry::Load");
        // The image is registered under the template's name, which therefore has to be read by
        // now. An empty handle means the record held no valid image, and the picture is left
        // alone.
        MaterialId image = services->LoadImage(archive, version, imageForm, name);
        if (!image.IsEmpty())
            drawing.SetPicture(image);
    }
    drawing.Load(archive, version);
    drawing.Deserialize2(archive, nullptr, nullptr, version, false);
    // Older files get their 3D label worked out from the shape. Unlike UpdateCategory, this only
    // adds a missing label and does not remove the opposite one.
    if (v < 2.105) {
        TemplateSceneServices* services = GetTemplateSceneServices();
        bool empty = drawing.shape3D && services && services->IsEmptyShape(*drawing.shape3D);
        const char* wanted = empty ? "non-3D" : "3D";
        bool present = false;
        for (const std::string& category : categories)
            present = present || category == wanted;
        if (!present)
            categories.push_back(wanted);
    }
    if (v > 1.581 && v < 1.607)
        DropStrings(archive, 2);
    else if (v > 1.607)
        creationTimeText = archive.ReadStringObject();
    if (v > 1.615) {
        creationTime = archive.ReadLong();
        // A stored time of zero counts as unknown and becomes the time of loading, as in files too
        // old to hold one.
        if (creationTime == 0)
            creationTime = static_cast<int32_t>(GetClock().Now());
    } else {
        creationTime = static_cast<int32_t>(GetClock().Now());
    }
    // The version test comes first, so that the short is not read from files that do not store it;
    // those templates load unlocked.
    locked = v > 1.751 && archive.ReadShort() != 0 ? 1 : 0;
    objects.ClearIds();
}

} // namespace tarvik
