#pragma once
// What the shell asks of the simulation document. The document with its load,
// build and run installs its factory; without one the program runs without a
// document.
#include <functional>
#include <memory>

namespace tarvik {

class CTarvikDoc {
public:
    virtual ~CTarvikDoc() = default;
    // File/New: loads the simulation file named in the hub, or starts empty.
    virtual void New() = 0;
    // The 500 ms tick: auto-start, live refresh, run countdown, stop requests.
    virtual void Tick() = 0;
    virtual void RefreshTitle() = 0;
    // The end-of-run step that a stop request runs.
    virtual void EndOfRun() = 0;
};

using DocumentFactory = std::function<std::unique_ptr<CTarvikDoc>()>;
void InstallDocumentFactory(DocumentFactory factory);
// A new document, or null when no factory is installed.
std::unique_ptr<CTarvikDoc> CreateDocument();

// The one document (null before it exists and after it is deleted).
extern CTarvikDoc* g_TarvikDoc;

} // namespace tarvik
