#pragma once
// The editor's File commands as the document carries them out: New and Open
// ask about unsaved changes first, Save and Save As write the configuration.
// The Build, Run, Stop and Refresh commands go to the document as well.
#include <string>

class wxFrame;

namespace tarvik {

class SimulationDocument;

// Binds New, Open, Save, Save As, Build, Run, Stop and Refresh of `frame` to
// the document (once per frame).
void BindFileCommands(wxFrame* frame, SimulationDocument* document);

// The File commands without their dialogs, for the handlers and for tests.
// False when the user cancelled at the unsaved-changes question.
bool ConfirmDiscardChanges(SimulationDocument& document);
bool OpenConfiguration(SimulationDocument& document, const std::string& file);
bool SaveConfiguration(SimulationDocument& document, const std::string& chosenName);
// Build; a good build of a named configuration is saved afterwards.
void BuildAndSave(SimulationDocument& document);

} // namespace tarvik
