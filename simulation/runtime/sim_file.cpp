// The files of a simulation: the configuration file with the 3D scene behind
// it, the IO database beside it, the copy appended to a built executable, and
// dynamic data files with their IO companions.
#include "simulation/runtime/executive.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "core/base/staged_file.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "simulation/objects/simio.h"
#include "simulation/runtime/config_file.h"
#include "simulation/runtime/dynamic.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/trailer.h"

namespace tarvik {

namespace {

constexpr float kDynamicVersion = 2.296f;

// The executive whose server is updating its tags (the callback has no argument for it).
SimulationExecutive* updatingExecutive = nullptr;

void ShowUpdateProgress(int) {
    if (updatingExecutive)
        updatingExecutive->links->SetStatusText("Updated " + std::to_string(updatingExecutive->updatedItems) +
                                                " items.");
}

Ptr<DCSIServerFactory> Factory() {
    return GetDCSIServerFactory();
}

// The server's notification before and after a tag refresh.
void NotifyRefresh(DCSIServer* server) {
    server->ApplyBitsToChildren(0x200, 3);
}

// Whether anything at all stands under the name (a folder, a FIFO, a broken link).
bool PathPresent(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool SimulationExecutive::SetFileNames(const std::string& fileName) {
    simulationFileName = fileName;
    ioDatabaseFileName = fileName + ".dcs";
    return fileName.empty() || PathExists(fileName);
}

bool SimulationExecutive::Open(const std::string& fileName, bool quiet, const std::string& executableName) {
    bool named = SetFileNames(fileName);
    bool loaded = Load(quiet, executableName);
    RequestInitialisation(0);
    return named && loaded;
}

bool SimulationExecutive::Load(bool quiet, const std::string& executableName) {
    // A damaged file ends in a message and a failed load, never in an
    // exception that leaves the load (a text where a number is read throws).
    try {
        return ReadSimulation(quiet, executableName);
    } catch (...) {
        GetMessageLog().PostText(DescribeCurrentException());
    }
    // What a read cut short left behind is no simulation.
    system.Clear();
    keptIoDatabase.clear();
    keptIoStructure.clear();
    return false;
}

bool SimulationExecutive::ReadSimulation(bool quiet, const std::string& executableName) {
    if (simulationFileName.empty() && executableName.empty()) {
        for (const auto& server : ioSystems) {
            if (!server->IsConnected())
                server->Connect();
            if (server->IsConnected())
                server->Start();
        }
        return true;
    }
    system.Clear();
    keptIoDatabase.clear();
    keptIoStructure.clear();
    sceneUnreadable = false;
    intervalCounter = 0;
    pendingInitialisation = 5;
    const bool fromExecutable = !executableName.empty();
    Archive ar(fromExecutable);
    PackedFileTrailerReader trailer;
    if (!fromExecutable) {
        if (!FileReadable(simulationFileName))
            return false;
        if (!ar.Open(simulationFileName, "r", 0)) {
            GetUserNotice().Show("Unable to open '" + simulationFileName + "'.", "Tarvik");
            return false;
        }
    } else {
        int32_t offset = trailer.GetArchiveOffset(executableName);
        if (offset < 0 || !ar.Open(executableName, "r", offset))
            return false;
    }
    const float version = DeserializeConfiguration(*this, ar, 0);
    if (version < 0.0f) {
        // A failed load leaves the object system emptied: the items read
        // before the damage may refer to ones that never came.
        ar.Close();
        system.Clear();
        return false;
    }
    // Only the clean end of the data means "no scene"; a flag that cannot be
    // read is a damaged scene section, which the load reports.
    bool sceneRead = false;
    if (static_cast<double>(version) > 2.135 && !ar.AtEndOfData()) {
        if (ar.ReadLong() == 1 && ar.Good()) {
            sceneRead = links->LoadScene(ar, version);
        } else {
            sceneUnreadable = true;
            GetMessageLog().PostText("The 3D scene section is damaged.\n");
        }
    }
    if (!sceneRead) {
        links->SetStatusText("Loading: 3D Ex");
        links->NextProgressStep(2.0);
        links->SetProgressValue(2.0);
    }
    ar.Close();

    bool ioDatabaseUnreadable = false;
    if (!fromExecutable) {
        // A missing IO database is a simulation without one; one that is there
        // but cannot be read is said, and kept (see Save).
        if (!ioSystems.empty())
            if (Ptr<DCSIServerFactory> factory = Factory())
                if (!factory->LoadStructure(ioDatabaseFileName, &ioSystems, 0) && PathPresent(ioDatabaseFileName)) {
                    GetMessageLog().PostText("Problem loading I/O database file '" + ioDatabaseFileName + "'.");
                    ioDatabaseUnreadable = true;
                }
    } else {
        if (!ioSystems.empty())
            return false;
        Ptr<DCSIServerFactory> factory = Factory();
        if (!factory)
            return false;
        const int32_t ioOffset = trailer.GetIODatabaseOffset(executableName);
        for (int32_t code : trailer.ReadServerTypeList(executableName)) {
            const char* connection = factory->GetConnectionName(code);
            Ptr<DCSIServer> server = connection ? factory->CreateServer(connection) : nullptr;
            if (!server)
                return false;
            server->Connect();
            server->Stop();
            ioSystems.push_back(server);
            server->LoadStructureFile(executableName.c_str(), ioOffset);
        }
    }
    for (const auto& [id, item] : system.Items())
        if (item->IsKindOf(kTypeSimIO))
            static_cast<SimIO*>(item.get())->BindTags(&ioSystems);
    for (const auto& server : ioSystems) {
        if (!server->IsConnected())
            server->Connect();
        if (!quiet && server->IsConnected() && links->ShowIOChanges(server.get())) {
            server->Start();
            server->Start();
            NotifyRefresh(server.get());
        }
        NotifyRefresh(server.get());
        updatedItems = -1;
        updatingExecutive = this;
        server->WriteValuesWithProgress(&ShowUpdateProgress);
        updatingExecutive = nullptr;
        NotifyRefresh(server.get());
    }
    if (ioDatabaseUnreadable) {
        keptIoDatabase = ioDatabaseFileName;
        keptIoStructure = IoStructureBytes();
    }
    links->SetStatusText("Building 3D images.");
    links->NextProgressStep(0.0);
    links->RebuildShapeImages();
    return true;
}

std::string SimulationExecutive::IoStructureBytes() {
    Ptr<DCSIServerFactory> factory = Factory();
    if (!factory || ioSystems.empty())
        return {};
    const std::string scratch = FreeTemporaryName((std::filesystem::temp_directory_path() / "tarvik-io").string());
    std::string bytes = factory->SaveStructure(scratch, &ioSystems) ? FileBytes(scratch) : std::string();
    ::unlink(scratch.c_str());
    return bytes;
}

bool SimulationExecutive::Save(const std::string* fileName, const std::string* ioDatabaseName,
                               int32_t exportContext, bool markerless) {
    const std::string target = fileName ? *fileName : simulationFileName;
    if (target.empty())
        return false;
    if (ioDatabaseName && *ioDatabaseName == target)
        return false;
    const std::string ioName = ioDatabaseName ? *ioDatabaseName : target + ".dcs";
    // A configuration whose IO database silently stayed behind would load later
    // with its tags out of step, so every failure of it is said, and the two
    // files change together or not at all.
    const auto ioFailed = [&ioName] {
        GetUserNotice().Show("Unable to save to I/O database file '" + ioName + "'.", "Tarvik");
        return false;
    };
    const bool writesIo = !ioSystems.empty();
    const std::string ioTarget = writesIo ? ResolveSaveTarget(ioName) : std::string();
    if (writesIo && ioTarget.empty())
        return ioFailed();

    // Both files are written completely, to files that replace nothing yet.
    Archive ar(markerless);
    if (!ar.Open(target, "w", 0, true)) {
        GetUserNotice().Show("Unable to open '" + target + "'.", "Tarvik");
        return false;
    }
    ar.HoldPublish();
    // Names inside are written relative to the target's folder; a save that
    // fails leaves the simulation in hand where it was.
    const std::string folderBefore = BaseFolder, relativeBefore = RelativePathFolder;
    const auto saveFailed = [&] {
        BaseFolder = folderBefore;
        RelativePathFolder = relativeBefore;
        GetUserNotice().Show("Problems saving simulation to file '" + target + "'", "Tarvik");
        return false;
    };
    StoreFolderOfPath(target);
    SerializeConfiguration(*this, ar, exportContext);
    ar.WriteLong(1);
    links->SaveScene(ar);
    ar.Close();
    if (!ar.Good())
        return saveFailed();

    std::string stagedIo;
    if (writesIo) {
        stagedIo = FreeTemporaryName(ioTarget);
        Ptr<DCSIServerFactory> factory = Factory();
        if (!factory || !factory->SaveStructure(stagedIo, &ioSystems)) {
            ::unlink(stagedIo.c_str());
            ar.DiscardHeld();
            BaseFolder = folderBefore;
            RelativePathFolder = relativeBefore;
            return ioFailed();
        }
        // An IO database that the load could not read is not replaced by what
        // the IO systems hold without it, unless the user has changed that since.
        if (ioName == keptIoDatabase && FileBytes(stagedIo) == keptIoStructure) {
            ::unlink(stagedIo.c_str());
            stagedIo.clear();
            GetMessageLog().PostText("The I/O database file '" + ioName +
                                     "' could not be read when the simulation was loaded; it is kept as it is.");
        }
    }

    // The IO database goes in place first, with the old one held under a
    // temporary name until the simulation file has followed it.
    std::string previousIo;
    if (!stagedIo.empty()) {
        if (PathPresent(ioTarget)) {
            previousIo = FreeTemporaryName(ioTarget);
            if (::link(ioTarget.c_str(), previousIo.c_str()) != 0)
                previousIo.clear();
        }
        if (::rename(stagedIo.c_str(), ioTarget.c_str()) != 0) {
            ::unlink(stagedIo.c_str());
            if (!previousIo.empty())
                ::unlink(previousIo.c_str());
            ar.DiscardHeld();
            BaseFolder = folderBefore;
            RelativePathFolder = relativeBefore;
            return ioFailed();
        }
    }
    if (!ar.PublishHeld()) {
        // The pair stays as it was: the old IO database comes back.
        if (!previousIo.empty())
            ::rename(previousIo.c_str(), ioTarget.c_str());
        else if (!stagedIo.empty())
            ::unlink(ioTarget.c_str());
        return saveFailed();
    }
    if (!stagedIo.empty()) {
        if (!previousIo.empty())
            ::unlink(previousIo.c_str());
        RemoveStaleTemporaries(ioTarget);
        if (ioName == keptIoDatabase) {
            keptIoDatabase.clear();
            keptIoStructure.clear();
        }
    }
    return true;
}

void SimulationExecutive::WriteDynamicData(Archive& archive) {
    links->PrepareSceneDynamic();
    archive.WriteFloat(kDynamicVersion);
    archive.WriteString(simulationFileName);
    SaveDynamicBlock(*this, archive);
    links->SaveSceneDynamic(archive);
    archive.Close();
}

bool SimulationExecutive::SaveDynamicData(const std::string& fileName) {
    if (fileName.empty() || simulationFileName.empty())
        return false;
    // Resolved as the load resolves it, so that a relative name saved is found again.
    const std::string path = MakeFullPath(fileName);
    Archive ar;
    if (!ar.Open(path, "w")) {
        GetUserNotice().Show("Unable to open '" + path + "'.", "Tarvik");
        return false;
    }
    WriteDynamicData(ar);
    if (!ar.Good()) {
        GetUserNotice().Show("Unable to open '" + path + "'.", "Tarvik");
        return false;
    }
    if (!ioSystems.empty()) {
        const std::string ioName = path + ".dcs";
        Ptr<DCSIServerFactory> factory = Factory();
        if (!factory || !factory->SaveValues(ioName, &ioSystems)) {
            GetMessageLog().PostText("Unable to save to I/O database file '" + ioName + "'./n");
            return false;
        }
    }
    return true;
}

int32_t SimulationExecutive::LoadDynamicData(const std::string* fileName, int32_t context) {
    if (!fileName)
        return 0;
    links->ResetSceneDynamic();
    const std::string path = MakeFullPath(*fileName);
    Archive ar;
    if (!ar.Open(path, "r")) {
        GetUserNotice().Show("Unable to open '" + path + "'.", "Tarvik");
        return -1;
    }
    links->ShowProgress(true);
    links->SetStatusText("Loading dynamic data: step 1.");
    bool read = false;
    try {
        const float version = ar.ReadFloat();
        ar.ReadStringObject();
        // Refused data (already reported) is not a load: callers and test actions must see it fail.
        read = LoadDynamicBlock(*this, ar, context);
        if (read)
            links->LoadSceneDynamic(ar, version);
    } catch (...) {
        GetMessageLog().PostText(DescribeCurrentException());
    }
    ar.Close();
    if (!read) {
        links->ShowProgress(false);
        return 0;
    }
    if (!ioSystems.empty()) {
        for (const auto& server : ioSystems)
            server->WriteValues();
        if (Ptr<DCSIServerFactory> factory = Factory())
            factory->LoadValues(path + ".dcs", &ioSystems);
        for (const auto& server : ioSystems)
            NotifyRefresh(server.get());
    }
    links->ShowProgress(false);
    return 1;
}

} // namespace tarvik
