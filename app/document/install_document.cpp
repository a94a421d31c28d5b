// Linked into the program itself: the shell creates the simulation document
// through the factory installed here.
#include "app/document/simulation_document.h"

namespace {
const bool installed = (tarvik::InstallSimulationDocument(), true);
} // namespace
