// The whole load of a simulation, as studio runs it for File/Open: the bytes
// are split into a simulation file and the IO database beside it (a
// little-endian 32-bit length of the simulation file, its bytes, then the IO
// database's), written to disk and opened through the document. Every input
// must end in a loaded document or in the load's message, never in an
// exception or a crash.
#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "core/base/user_notice.h"
#include "core/fuzz/quiet_output.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class RecordingNotice : public tarvik::UserNotice {
public:
    void Show(const std::string& text, const std::string&) override { shown = true, last = text; }
    bool Ask(const std::string&, const std::string&) override { return false; }
    bool shown = false;
    std::string last;
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size != 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tarvik;
    static RecordingNotice notice;
    static const std::string folder = [] {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("tarvik-fuzz-document-" + std::to_string(::getpid())))
                                     .string();
        std::filesystem::create_directories(path);
        return path;
    }();
    static SimulationDocument* document = [] {
        SetUserNotice(&notice);
        InstallSimulationDocument();
        auto* made = new SimulationDocument;
        g_TarvikDoc = made;
        g_CentralCommand.document = made;
        return made;
    }();
    QuietOutput quiet;

    uint32_t simulationSize = 0;
    if (size >= 4)
        std::memcpy(&simulationSize, data, 4);
    const uint8_t* rest = size >= 4 ? data + 4 : data;
    const size_t restSize = size >= 4 ? size - 4 : size;
    const size_t split = simulationSize < restSize ? simulationSize : restSize;
    const std::string sos = folder + "/plant.sos";
    WriteFile(sos, rest, split);
    const std::string dcs = sos + ".dcs";
    if (split < restSize)
        WriteFile(dcs, rest + split, restSize - split);
    else
        std::remove(dcs.c_str());

    notice.shown = false;
    g_CentralCommand.SetSimulationFile(sos);
    document->Load();
    // A simulation that did not open is said, never passed over in silence.
    if (GetSimulationExecutive().runState == -1 &&
        !(notice.shown && notice.last.rfind("Problems loading simulation file: '", 0) == 0))
        __builtin_trap();
    GetMessageLog().ClearLog();
    return 0;
}
