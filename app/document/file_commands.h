#pragma once
// The editor's File commands as the document carries them out: New and Open
// ask about unsaved changes first, Save and Save As write the configuration.
// The Build and Run commands go to the document as well.
#include <string>

class wxFrame;

namespace tarvik {

class SimulationDocument;

// Binds New, Open, Save, Save As, Build and Run of `frame` to the
// document (once per frame).
void BindFileCommands(wxFrame* frame, SimulationDocument* document);

// The file chooser of the File commands: the path chosen, or "" when the
// user cancelled. The default is the hub's file dialog; tests put their own in.
using ConfigurationFileChooser = std::string (*)(wxFrame* frame, const std::string& defaultFile, bool save);
ConfigurationFileChooser SetConfigurationFileChooser(ConfigurationFileChooser chooser);

// The File commands without their bindings, for the handlers and for tests.
// Asks whether to save unsaved changes; Yes saves as the Save command does.
// False when the changes are still unsaved and must not be discarded (the
// user cancelled the file chooser, or the save failed).
bool ConfirmDiscardChanges(SimulationDocument& document, wxFrame* frame = nullptr);
// Save: under the configuration's name, or a chosen one when it has none.
// True when the configuration was written.
bool SaveCommand(SimulationDocument& document, wxFrame* frame = nullptr);
bool OpenConfiguration(SimulationDocument& document, const std::string& file);
// A save over the file whose 3D scene the load could not read asks first,
// offering another name (the default) or the replacement of the file.
bool SaveConfiguration(SimulationDocument& document, const std::string& chosenName, wxFrame* frame = nullptr);
// Build; a good build of a named configuration is saved afterwards.
void BuildAndSave(SimulationDocument& document);

} // namespace tarvik
