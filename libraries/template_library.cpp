/*
 * Stores templates by name and keeps the merged library in step with the libraries it was copied
 * from. MergeFrom makes the copies and records in each one the template it came from;
 * NotifyChanged later uses that link to refresh the right copy. Load and Save reset the scene
 * services, when there are any, and then hand over to Read and Write. Read failures leave as an
 * ExceptionCode: 7 for data that is too new, 8 for a damaged stream.
 */
#include "libraries/template_library.h"

#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "libraries/library_set.h"
#include "language/procedures/procedure_services.h"

namespace tarvik {

namespace {

constexpr int32_t MaxStoredTemplates = 1 << 20;
// No program ever wrote such records more than a few levels deep.
constexpr int MaxNestingDepth = 64;

// Has to consume exactly the bytes that belong to the type, or everything after it is misread. A
// type not listed here consumes nothing.
void SkipTypedValue(Archive& archive, int16_t type)
{
    switch (type) {
    case 2:
    case 4: archive.ReadShort(); break;
    case 3: archive.ReadLong(); break;
    case 5: archive.ReadFloat(); break;
    case 6: archive.ReadDouble(); break;
    case 7:
    case 8:
    case 9: archive.ReadStringObject(); break;
    default: break;
    }
}

} // namespace

void SkipObsoleteNestedRecord(Archive& archive)
{
    // Iterative: a stack of the children still to read at each level.
    std::vector<int32_t> pending{1};
    while (!pending.empty()) {
        if (pending.back() <= 0) {
            pending.pop_back();
            continue;
        }
        --pending.back();
        if (!archive.Good())
            throw ExceptionCode(8, -1, "TemplateLibrary::Read");
        archive.ReadStringObject();
        archive.ReadLong();
        archive.ReadLong();
        archive.ReadLong();
        archive.ReadStringObject();
        SkipTypedValue(archive, archive.ReadShort());
        archive.ReadStringObject();
        SkipTypedValue(archive, archive.ReadShort());
        int32_t children = archive.ReadLong();
        // Tested again before the child count is used, since a failed read must not decide how
        // much more to read.
        if (!archive.Good())
            throw ExceptionCode(8, -1, "TemplateLibrary::Read");
        if (children > 0) {
            // With 64 levels already on the stack, another one throws, so damaged data cannot grow
            // it without end.
            if (static_cast<int>(pending.size()) >= MaxNestingDepth)
                throw ExceptionCode(8, -1, "TemplateLibrary::Read");
            pending.push_back(children);
        }
    }
}

TemplateLibrary& GetMergedTemplateLibrary()
{
    // Created and installed once, on the first call, and never deleted, so the pointer given to
    // SetTemplateLibrary stays valid until the process ends.
    static TemplateLibrary* merged = [] {
        auto* library = new TemplateLibrary;
        SetTemplateLibrary(library);
        return library;
    }();
    return *merged;
}

TemplateLibrary::~TemplateLibrary()
{
    Clear();
}

void TemplateLibrary::Clear()
{
    templates.clear();
}

LibraryEntry* TemplateLibrary::Find(const std::string& name) const
{
    for (const auto& entry : templates) {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

// Entries are allocated one by one, so the returned pointer survives later growth of the list;
// Clear ends it.
LibraryEntry* TemplateLibrary::AddNew()
{
    templates.push_back(std::make_unique<LibraryEntry>());
    return templates.back().get();
}

void TemplateLibrary::MergeFrom(const TemplateLibrary& source)
{
    const std::string fileName = GetLibrarySet().LibraryNameOf(&source);
    for (const auto& entry : source.templates) {
        LibraryEntry* target = Find(entry->name);
        std::string names;
        uint8_t duplicate;
        if (target) {
            // Built before the copy is overwritten. With "a.jlb" merged first and "b.jlb" second,
            // the result is "b.jlb;  a.jlb".
            names = fileName + ";  " + target->libraryNames;
            duplicate = 1;
        } else {
            target = AddNew();
            names = fileName;
            duplicate = 0;
        }
        target->CopyFrom(entry.get(), false, true);
        // This link lets NotifyChanged find the copy from its source. It does not own the source,
        // so the merged library must be cleared or rebuilt when that library goes away.
        target->sourceTemplate = entry.get();
        target->libraryNames = names;
        target->duplicate = duplicate;
    }
}

// A change to a library's own template is counted there, marks the set modified and is passed to
// the merged library. There the copy is found through sourceTemplate, refreshed, and the
// generation raised.
void TemplateLibrary::NotifyChanged(LibraryEntry* changed)
{
    LibraryEntry* found = nullptr;
    for (const auto& entry : templates) {
        if (entry.get() == changed || entry->sourceTemplate == changed) {
            found = entry.get();
            break;
        }
    }
    // A template that is neither held here nor the source of a copy here is ignored.
    if (!found)
        return;
    ++changeCount;
    TemplateLibrary& merged = GetMergedTemplateLibrary();
    if (this == &merged) {
        RaiseLibraryRegistryRevision();
        RaiseLibraryGeneration();
    }
    // A library's own template changed (told to its library, or to the merged
    // one as the source of a copy); a merged copy that only reports its own
    // refresh is no change to save.
    if (this != &merged || found != changed)
        GetLibrarySet().modified = 1;
    if (found != changed) {
        // The copy keeps its merge bookkeeping through the refresh.
        std::string names = found->libraryNames;
        uint8_t duplicate = found->duplicate;
        found->CopyFrom(changed, true, true);
        found->sourceTemplate = changed;
        found->libraryNames = names;
        found->duplicate = duplicate;
    } else if (this != &merged) {
        // Goes one level deep at most, because the merged library does not take this branch.
        merged.NotifyChanged(changed);
    }
}

void TemplateLibrary::AddVariableListToAll(NumObjList* list)
{
    for (const auto& entry : templates)
        entry->listSet.AddList(list);
}

void TemplateLibrary::Write(Archive& archive, int32_t saveMode)
{
    // The version leads the block because Read needs it to choose the layout of all that follows.
    archive.WriteFloat(ProgramDataVersion);
    archive.WriteLong(static_cast<int32_t>(templates.size()));
    for (const auto& entry : templates)
        entry->Save(archive, saveMode);
}

void TemplateLibrary::Read(Archive& archive)
{
    // Old templates go first, so even a refused version leaves this library empty.
    Clear();
    float version = archive.ReadFloat();
    if (version > ProgramDataVersion)
        throw ExceptionCode(7, -1, std::string());
    int32_t count = archive.ReadLong();
    if (!archive.Good())
        throw ExceptionCode(8, -1, "TemplateLibrary::Read");
    // A negative count reads no templates, and 1048576 is the most that are read.
    for (int32_t i = 0; i < count && i < MaxStoredTemplates && archive.Good(); ++i) {
        // A template that fails half-way is discarded; those before it stay.
        auto entry = std::make_unique<LibraryEntry>();
        entry->Load(version, archive);
        if (!archive.Good())
            throw ExceptionCode(8, -1, "TemplateLibrary::Read");
        templates.push_back(std::move(entry));
    }
    const double v = version;
    // Version 1.6 has this record and 2.296 does not. It must be consumed, because in an embedded
    // section the next library follows directly.
    if (v > 1.541 && v < 1.777)
        SkipObsoleteNestedRecord(archive);
}

void TemplateLibrary::Load(Archive& archive)
{
    if (TemplateSceneServices* services = GetTemplateSceneServices())
        services->ResetReadState(true);
    // A closed archive leaves the present templates alone, since only Read clears them.
    if (archive.IsOpen())
        Read(archive);
}

void TemplateLibrary::Save(Archive& archive, int32_t saveMode)
{
    if (TemplateSceneServices* services = GetTemplateSceneServices())
        services->ResetWrittenMarks();
    if (archive.IsOpen())
        Write(archive, saveMode);
    else
        GetUserNotice().Show("Failed to save Template Library", "Tarvik");
}

} // namespace tarvik
