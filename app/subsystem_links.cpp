/*
 * Implements the default links through which the shell reaches the simulation run-time, unit
 * converter, engine and picture views. Each link type has one program-wide slot, which the
 * accessors such as Simulation() dereference and the Install functions replace. Most methods
 * forward to a global object or free function, and some translate between the shell's indexes, ids
 * and flags and the run-time's pointers and states. Documents are made by a separately installed
 * factory.
 */
#include "app/subsystem_links.h"

#include <deque>

#include <wx/panel.h>

#include "app/document.h"
#include "engine/gfx/sound.h"
#include "engine/render/engine_data.h"
#include "engine/render/engine_start.h"
#include "engine/scene/material_library.h"
#include "engine/scene/procedure_caller.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/scenario.h"

namespace tarvik {
namespace {

// The static is separate for each Link type and gets a default link on first use, so an accessor
// works before anything is installed.
template <class Link>
std::unique_ptr<Link>& Slot()
{
    static std::unique_ptr<Link> link = std::make_unique<Link>();
    return link;
}

// Destroys the link installed before, so a reference from an accessor must not be kept across this
// call. Null puts the default back, which keeps the slot from ever being empty.
template <class Link>
void Install(std::unique_ptr<Link> link)
{
    Slot<Link>() = link ? std::move(link) : std::make_unique<Link>();
}

DocumentFactory& Factory()
{
    static DocumentFactory factory;
    return factory;
}

} // namespace

CTarvikDoc* g_TarvikDoc = nullptr;

void LibraryLink::InitializeUnitConverter()
{
    UnitConverter& converter = GetUnitConverter();
    // Set before Initialize so that messages from loading are posted too. The lambda looks up
    // Simulation() at each message and so follows a link installed later.
    converter.SetMessagePoster([](const std::string& text) { Simulation().PostMessage(text); });
    if (!converter.IsInitialized())
        converter.Initialize();
}

bool LibraryLink::UnitConverterChanged() const
{
    return GetUnitConverter().IsInitialized() && GetUnitConverter().IsModified();
}

void LibraryLink::SaveUnitConverter()
{
    GetUnitConverter().Save();
}

void LibraryLink::ReleaseUnitConverter()
{
    GetUnitConverter().Clear();
}

void SimulationLink::RegisterSimObjTypeNames()
{
    // The qualification is needed: the bare name would find this method and recurse without end.
    // The same holds for the other tarvik:: calls below.
    tarvik::RegisterSimObjTypeNames();
}

void SimulationLink::BuildDigitalStateNames()
{
    BuildStateSetRegistry();
}

void SimulationLink::ConnectMessageLog()
{
    ConnectProcedureMessages();
}

void SimulationLink::SetTrendHistorySwitch(bool on)
{
    GetSimulationExecutive().settings.trendHistory = on;
}

std::vector<std::string> SimulationLink::MessageTexts() const
{
    std::vector<std::string> texts;
    const auto& messages = GetMessageLog().Messages();
    texts.reserve(messages.size());
    for (const MessageLocation& message : messages)
        texts.push_back(message.GetText(true));
    return texts;
}

int SimulationLink::MessagesDropped() const
{
    return GetMessageLog().DroppedCount();
}

bool SimulationLink::MessageViewUpToDate() const
{
    return GetMessageLog().Shown();
}

void SimulationLink::SetMessageViewUpToDate(bool value)
{
    GetMessageLog().SetShown(value);
}

void SimulationLink::ClearMessageLog()
{
    GetMessageLog().ClearLog();
}

void SimulationLink::PostMessage(const std::string& text)
{
    GetMessageLog().PostText(text);
}

std::vector<std::string> SimulationLink::LastMessages(int count) const
{
    std::deque<std::string> all;
    // Trim from the front in case more than count texts come back, so that the newest remain.
    GetMessageLog().GetLastTexts(count, all);
    while (static_cast<int>(all.size()) > count)
        all.pop_front();
    return {all.begin(), all.end()};
}

SimulationLink::ObjectKind SimulationLink::KindOf(const SimObjBase* object) const
{
    if (!object)
        return ObjectKind::Other;
    // Tested before the custom type, so an object that is both counts as a process area.
    if (object->IsKindOf(kTypeProcessArea))
        return ObjectKind::ProcessArea;
    return object->IsKindOf(kTypeCustom) ? ObjectKind::Custom : ObjectKind::Other;
}

SimObj* SimulationLink::AsSimObj(SimObjBase* object) const
{
    return dynamic_cast<SimObj*>(object);
}

uint32_t SimulationLink::IdOf(const SimObjBase* object) const
{
    return object ? static_cast<uint32_t>(object->id) : 0;
}

// Fills in both ends only when a peer exists; on false the caller's ends are left as they were.
bool SimulationLink::GetConnection(const Port* port, PortEnds& ends) const
{
    if (!port || !port->peer)
        return false;
    ends.otherEnd = port->peer;
    ends.owner = port->owner;
    ends.otherOwner = port->peer->owner;
    return true;
}

// Disconnects by the port's name, and fails for an owner that is not a SimObj or for a null port.
bool SimulationLink::DisconnectPort(SimObjBase* owner, Port* port)
{
    auto* simObj = dynamic_cast<SimObj*>(owner);
    return simObj && port && simObj->Disconnect(port->name);
}

void SimulationLink::BuildTypeLibrary()
{
    GetSimulationExecutive().system.BuildTypeLibrary();
}

bool SimulationLink::ExportQuizList(const std::string& simulationFile, const std::string& outputFile, bool xml)
{
    return tarvik::ExportQuizList(simulationFile, outputFile, xml);
}

void SimulationLink::StopExecutive()
{
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.stopRequested = true;
    // Only an active run (1) goes to 0; a state of -1, build required, is kept.
    if (executive.runState == 1)
        executive.runState = 0;
}

void SimulationLink::RequestRunStop()
{
    GetSimulationExecutive().stopRequested = true;
}

std::vector<std::string> SimulationLink::ScenarioNames() const
{
    std::vector<std::string> names;
    for (const auto& scenario : GetSimulationExecutive().tables.scenarios.Scenarios())
        names.push_back(scenario->name);
    return names;
}

// Finds the current scenario by pointer, not by name, so equal names cannot confuse it.
int SimulationLink::CurrentScenario() const
{
    const ScenarioTable& table = GetSimulationExecutive().tables.scenarios;
    const auto& scenarios = table.Scenarios();
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        if (scenarios[i].get() == table.Current())
            return static_cast<int>(i);
    }
    return -1;
}

void SimulationLink::SetScenario(int index)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    const auto& scenarios = executive.tables.scenarios.Scenarios();
    // Any index outside the list clears the current scenario: with 3 scenarios both -1 and 3 pass
    // null on.
    bool valid = index >= 0 && index < static_cast<int>(scenarios.size());
    executive.SetScenario(valid ? scenarios[static_cast<std::size_t>(index)].get() : nullptr);
}

SimObjBase* SimulationLink::ProcessAreaOf(const SimObj* object) const
{
    if (!object || object->processAreaId == 0)
        return nullptr;
    SimObjBase* area = GetSimulationExecutive().system.FindItem(object->processAreaId);
    // The id may belong to an object of another type; that counts as no area.
    return area && area->IsKindOf(kTypeProcessArea) ? area : nullptr;
}

void SimulationLink::SetCurrentProcessArea(SimObjBase* area)
{
    // An object that is not a ProcessArea becomes null here, so passing one clears the current
    // area.
    GetSimulationExecutive().system.currentArea = dynamic_cast<ProcessArea*>(area);
}

void SimulationLink::SetBuildRequired()
{
    GetSimulationExecutive().runState = -1;
}

void SimulationLink::RunHandler(ProcedureForSimObj* handler)
{
    GetSimulationExecutive().RunHandler(handler);
}

bool SimulationLink::IsRunActive() const
{
    return GetSimulationExecutive().runState == 1;
}

bool EngineLink::StartEngine(int renderer)
{
    // True needs both a started engine and video output, so false does not mean that the engine is
    // stopped.
    return tarvik::StartEngine(renderer) && HasVideoOutput();
}

void EngineLink::StopEngine()
{
    tarvik::StopEngine();
}

void EngineLink::PlayEngineSound(const std::string& name)
{
    tarvik::PlayEngineSound(name);
}

void EngineLink::StopEngineSounds()
{
    StopAllSounds();
}

void EngineLink::ClearMaterials()
{
    TheMaterialContainer.Clear();
}

void SceneEditorLink::ReleaseProcedureCaller()
{
    ReleaseSimulationProcedureCaller();
}

// A plain panel stands in for the picture and the document is not used. As a child window it is
// deleted by its parent.
wxWindow* ViewLink::CreatePictureView(wxWindow* parent, CTarvikDoc*, const wxSize& size)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "picture");
}

wxWindow* ViewLink::CreatePictureViewContainer(wxWindow* parent, const wxSize& size)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel");
}

SimulationLink& Simulation() { return *Slot<SimulationLink>(); }
LibraryLink& Libraries() { return *Slot<LibraryLink>(); }
EngineLink& Engine() { return *Slot<EngineLink>(); }
SceneEditorLink& SceneEditor() { return *Slot<SceneEditorLink>(); }
ViewLink& Views() { return *Slot<ViewLink>(); }
void InstallSimulationLink(std::unique_ptr<SimulationLink> link) { Install(std::move(link)); }
void InstallLibraryLink(std::unique_ptr<LibraryLink> link) { Install(std::move(link)); }
void InstallEngineLink(std::unique_ptr<EngineLink> link) { Install(std::move(link)); }
void InstallSceneEditorLink(std::unique_ptr<SceneEditorLink> link) { Install(std::move(link)); }
void InstallViewLink(std::unique_ptr<ViewLink> link) { Install(std::move(link)); }

void InstallDocumentFactory(DocumentFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<CTarvikDoc> CreateDocument()
{
    // Null until a factory is installed, so callers must check the result. The new document
    // belongs to the caller, and g_TarvikDoc is not set here.
    return Factory() ? Factory()() : nullptr;
}

} // namespace tarvik
