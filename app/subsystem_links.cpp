#include "app/subsystem_links.h"

#include <wx/panel.h>

#include "app/document.h"
#include "language/units/unit_converter.h"

namespace tarvik {
namespace {

template <class Link>
std::unique_ptr<Link>& Slot()
{
    static std::unique_ptr<Link> link = std::make_unique<Link>();
    return link;
}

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
    if (!GetUnitConverter().IsInitialized())
        GetUnitConverter().Initialize();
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

void SimulationLink::ExportQuizList(const std::string&, const std::string&, bool) {}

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
    return Factory() ? Factory()() : nullptr;
}

} // namespace tarvik
