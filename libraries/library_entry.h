#pragma once
// A procedure library template: a reusable definition of a programmable item
// (its four pass procedures, event procedures, variables by scope, object
// definitions, ports, 2D drawing with an image, categories and flags).
// Procedures reach it through the language's ProcedureLibraryEntry view.
//
// Template record (in the template block of a library or configuration file):
//   object definitions; procedures End of Pass, Simulate, Balance, Init;
//   event procedure list; string name; string description;
//   long category count, strings; variable lists static, dynamic, global
//   static, global dynamic; short item flag 1; short item flag 2;
//   long port count, ports (type name, port body); long 1 + image or long 0;
//   drawing data; string creation-time text; long creation time; short locked.
#include "language/procedures/procedure.h"
#include "language/values/numobj_list.h"
#include "language/values/object_values.h"
#include "language/values/scope_chain.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/item_library.h"
#include "simulation/objects/port.h"
#include "simulation/objects/program_block.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Archive;

// What templates need of the scene's materials and shapes; the scene installs
// it. Without it templates carry no images and every 3D item counts as real.
class TemplateSceneServices {
public:
    virtual ~TemplateSceneServices() = default;
    // True when the handle names a material that holds an image.
    virtual bool HasImage(const MaterialId& material) = 0;
    virtual void SaveImage(const MaterialId& material, Archive& archive) = 0;
    // Reads the image record of a template (version-gated as stored) and, when
    // it holds a valid image, registers it under `name`; else the empty handle.
    virtual MaterialId LoadImage(Archive& archive, float version, bool imageForm, const std::string& name) = 0;
    // The kind-2 material of that name; created empty with `create`, else the empty handle.
    virtual MaterialId FindByName(const std::string& name, bool create) = 0;
    // True when a material is registered under the handle.
    virtual bool Exists(const MaterialId& material) = 0;
    // Copies one material into another and names the copy.
    virtual void CopyMaterial(const MaterialId& source, const MaterialId& target, const std::string& name) = 0;
    virtual bool IsEmptyShape(const ItemShape& shape) = 0;
    // Before a template block is written: every material goes out in full once.
    virtual void ResetWrittenMarks() = 0;
    // Before a template block is read: forgets the material references read so far.
    virtual void ResetReadState(bool libraryData) = 0;
};
TemplateSceneServices* GetTemplateSceneServices();
TemplateSceneServices* SetTemplateSceneServices(TemplateSceneServices* services);

class TemplatePortList final : public PortListView {
public:
    int32_t GetPortCount() const override { return static_cast<int32_t>(ports.size()); }
    PortView* GetPort(int32_t index) override { return ports[static_cast<std::size_t>(index)].get(); }
    std::vector<std::unique_ptr<Port>> ports;
};

class LibraryEntry final : public ProcedureLibraryEntry, public ItemLibraryEntry {
public:
    LibraryEntry();
    ~LibraryEntry() override;
    LibraryEntry(const LibraryEntry&) = delete;
    LibraryEntry& operator=(const LibraryEntry&) = delete;

    virtual void ClearContents();
    virtual void Clear();
    virtual bool SetProcedureText(int32_t kind, const std::string& text);
    virtual void Save(Archive& archive, int32_t saveMode);
    virtual void Load(float version, Archive& archive);

    void CopyFrom(LibraryEntry* source, bool drawingFlag, bool procedureFlag);
    void SetImage(const MaterialId& material);
    void UpdateCategory();
    // The first template port that conflicts with a port of the context, or null.
    Port* MergePortsInto(ProcedureContext& context, bool checkOnly);
    std::string CreationTimeText() const;

    // What procedures see.
    std::string GetProcedureText(int32_t kind) override;
    Procedure* GetPassProcedure(int32_t kind) override;
    NumObjList* GetVariableList(int32_t scope) override;
    void SetUsed() override {}
    const std::string* MergePorts(ProcedureContext& context, bool checkOnly) override;

    // What items see when they take on or are exported into the template.
    void ClearItemContents() override { ClearContents(); }
    std::string ItemProcedureText(int32_t kind) override { return GetProcedureText(kind); }
    void SetItemProcedureText(int32_t kind, const std::string& text) override { SetProcedureText(kind, text); }
    uint8_t ItemFlag(int index) const override { return index == 0 || index == 1 ? itemFlags[index] : 0; }
    SOBDrawingData& ItemDrawing() override { return drawing; }
    ScopeChain* ItemScope() override { return &listSet; }
    NumObjList& ItemStaticVariables() override { return staticList; }
    NumObjList& ItemDynamicVariables() override { return dynamicList; }
    std::vector<std::unique_ptr<Port>>& ItemPorts() override { return portList.ports; }
    ProcedureList& ItemProcedures() override { return eventProcedures; }
    void SetItemMaterial(const MaterialId& material) override { SetImage(material); }

    // The procedure of a pass kind (0, 1, 2, 4), else null.
    Procedure* PassProcedure(int32_t kind);

    int32_t constructionNumber;
    std::string creationTimeText;
    int32_t creationTime = 0;
    uint8_t locked = 0;
    std::string name;
    std::string description;
    std::vector<std::string> categories;
    ObjectTable objects; // the object records of the template's variables
    NumObjList staticList{ScopeStatic};
    NumObjList dynamicList{ScopeDynamic};
    NumObjList globalStaticList{ScopeGlobalStatic};
    NumObjList globalDynamicList{ScopeGlobalDynamic};
    NumObjList localList{ScopeLocal};
    ScopeChain listSet;
    SOBDrawingData drawing;
    LibraryEntry* sourceTemplate = nullptr;
    std::string libraryNames;
    uint8_t duplicate = 0;
    Procedure simulate{0};
    Procedure balance{1};
    Procedure init{2};
    Procedure endOfPass{4};
    ProcedureList eventProcedures;
    uint8_t itemFlags[2] = {0, 0};
    TemplatePortList portList;

private:
    void LinkProcedure(Procedure& procedure);
};

// The whole asctime text of a time's local time (24 characters and a line end).
std::string AscTimeText(std::time_t time);

} // namespace tarvik
