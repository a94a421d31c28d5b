#pragma once
// The template library: an ordered collection of procedure library templates.
// Every loaded library owns one; the merged library holds a copy of every
// template of every library and is the one procedures include from.
//
// Template block: float version; long count; count template records; and
// only for 1.541 < version < 1.777 one obsolete nested record (string, long,
// long, long, string, short t1, value of t1, string, short t2, value of t2,
// long child count, children of the same layout), read and dropped.
#include "libraries/library_entry.h"
#include "language/procedures/procedure_context.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Archive;

// The data version this program writes; the template block refuses newer ones.
inline constexpr float ProgramDataVersion = 2.296f;

class TemplateLibrary final : public TemplateLibraryView {
public:
    TemplateLibrary() = default;
    ~TemplateLibrary() override;
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

    void Clear();
    LibraryEntry* Find(const std::string& name) const;
    void MergeFrom(const TemplateLibrary& source);
    void NotifyChanged(LibraryEntry* changed);
    void AddVariableListToAll(NumObjList* list);
    void Write(Archive& archive, int32_t saveMode);
    void Read(Archive& archive);
    void Load(Archive& archive);
    void Save(Archive& archive, int32_t saveMode);

    ProcedureLibraryEntry* FindTemplate(const std::string& name) override { return Find(name); }

    int Count() const { return static_cast<int>(templates.size()); }
    LibraryEntry* At(int index) const { return templates[static_cast<std::size_t>(index)].get(); }
    // Appends a new empty template and returns it.
    LibraryEntry* AddNew();

    int32_t changeCount = 1;
    int32_t savedChangeCount = 1;

private:
    std::vector<std::unique_ptr<LibraryEntry>> templates;
};

// The merged template library of the program (installed as the procedures' view).
TemplateLibrary& GetMergedTemplateLibrary();

// Reads and drops one obsolete nested record; nesting deeper than the limit
// is damage and raises an ExceptionCode.
void SkipObsoleteNestedRecord(Archive& archive);

} // namespace tarvik
