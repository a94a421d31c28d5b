/*
 * Builds the one server factory of the process, keeps the list of servers in use and runs database
 * loads and saves over them. GetDCSIServerFactory creates the factory on first use and stores it
 * in a function-local singleton, which gives up its reference at unload. CreateServer turns a
 * connection name into a server object and lists it; lookups, starting, stopping and shutdown then
 * work on that list. The four load and save calls meet in RunSections, which passes one repository
 * through the servers given by the caller, not through the factory's own list.
 */
#include "dcs/factory.h"

#include <algorithm>
#include <cstring>

#include "dcs/fisher/fisher_server.h"
#include "dcs/honeywell.h"
#include "dcs/stl_repository.h"
#include "dcs/ud_server.h"

namespace tarvik {

namespace {

// Goes up with each construction and never down, so the accessor can tell that a factory once
// existed even after its pointer has been cleared.
int32_t g_constructed = 0;

// The singleton reference. It is held as a raw pointer with explicit counting
// so that the factory's destructor can let go of it without a Release on an
// object that is already being destroyed.
struct FactorySingleton {
    DCSIServerFactory* factory = nullptr;
    // Stays true once the singleton has been torn down, so a late call to the accessor during exit
    // does not build a new factory.
    bool released = false;

    // The pointer is emptied before Release, so if that call destroys the factory, its destructor
    // no longer finds itself here.
    ~FactorySingleton()
    {
        if (released)
            return;
        released = true;
        if (DCSIServerFactory* held = std::exchange(factory, nullptr))
            held->Release();
    }
};

FactorySingleton& Singleton()
{
    // Being local to the function, it is built on the first call and is therefore usable from
    // other static initialisers.
    static FactorySingleton singleton;
    return singleton;
}

// The factory outlives the program's references on purpose (it keeps one
// reference it never gives back). This observer keeps it reachable after the
// singleton has been let go at unload, so leak checkers see it as held.
DCSIServerFactory* g_keptAlive = nullptr;

// One row per type code. The two rows of a family share the same dummy and live codes, so either
// code leads to its counterpart; User Defined leads to itself.
struct TypeRow {
    int code;
    const char* connection;
    const char* family;
    int dummy;
    int live;
};

constexpr TypeRow kTypes[] = {
    {kFisherDummy, "Fisher - dummy connection", "Fisher", kFisherDummy, kFisherLive},
    {kFisherLive, "Fisher - live connection", "Fisher", kFisherDummy, kFisherLive},
    {kUserDefined, "User Defined", "User Defined", kUserDefined, kUserDefined},
    {kHoneywellLive, "Honeywell - live connection", "Honeywell", kHoneywellDummy, kHoneywellLive},
    {kHoneywellDummy, "Honeywell - dummy connection", "Honeywell", kHoneywellDummy, kHoneywellLive},
};
// Answer for unknown codes: callers get the text "default" and -1, never a null name.
constexpr TypeRow kDefaultType = {0, "default", "default", -1, -1};

const TypeRow& FindType(int code)
{
    for (const TypeRow& row : kTypes)
        if (row.code == code)
            return row;
    return kDefaultType;
}

} // namespace

// Lists just the live codes and User Defined; a caller reaches the dummy variants through
// GetDummyType.
Morvane::Morvane() : types_{kFisherLive, kHoneywellLive, kUserDefined}
{
    ++g_constructed;
    g_keptAlive = this;
}

Morvane::~Morvane()
{
    Shutdown();
    FactorySingleton& singleton = Singleton();
    if (singleton.factory == this)
        singleton.factory = nullptr;
    if (g_keptAlive == this)
        g_keptAlive = nullptr;
}

int32_t Morvane::ConstructedCount()
{
    return g_constructed;
}

bool Morvane::Shutdown()
{
    // The list is moved into a local before any server is shut down, so a server calling back into
    // the factory meets an empty list, not one being walked. A second Shutdown finds nothing to do
    // and also returns true.
    std::vector<Ptr<DCSIServer>> servers;
    servers.swap(servers_);
    for (auto& server : servers)
        server->Shutdown();
    return true;
}

const char* Morvane::GetConnectionName(int type) { return FindType(type).connection; }
const char* Morvane::GetFamilyName(int type) { return FindType(type).family; }
int Morvane::GetDummyType(int type) { return FindType(type).dummy; }
int Morvane::GetLiveType(int type) { return FindType(type).live; }

bool Morvane::AddServer(Ptr<DCSIServer> server)
{
    if (!server)
        return false;
    const char* name = server->GetName();
    for (auto& listed : servers_) {
        const char* listedName = listed->GetName();
        // The pointer comparison comes first and also makes two null names equal; strcmp runs only
        // when both names exist.
        if (listedName == name || (listedName && name && std::strcmp(listedName, name) == 0))
            return false;
    }
    servers_.push_back(std::move(server));
    return true;
}

bool Morvane::RemoveServer(Ptr<DCSIServer> server)
{
    if (!server)
        return false;
    // Matching is by object here, while AddServer matches by name: another server with the same
    // name is not removed.
    auto it = std::find(servers_.begin(), servers_.end(), server);
    if (it == servers_.end())
        return false;
    server->Shutdown();
    servers_.erase(it);
    return true;
}

Ptr<DCSIServer> Morvane::GetServer(int index)
{
    if (index < 0 || index >= static_cast<int>(servers_.size()))
        return {};
    return servers_[static_cast<std::size_t>(index)];
}

// Accepts the two dummy names and "User Defined", compared exactly. Other names, the live ones
// among them, give an empty pointer.
Ptr<DCSIServer> Morvane::CreateServer(const char* connectionName)
{
    if (!connectionName)
        return {};
    // One object per server class and process; a second request gets the same.
    try {
        Ptr<DCSIServer> server;
        if (std::strcmp(connectionName, "Fisher - dummy connection") == 0)
            server = DFCServerBase::First() ? DFCServerBase::First() : new DFCServerBase;
        else if (std::strcmp(connectionName, "Honeywell - dummy connection") == 0)
            server = HoneywellServerDefault::First() ? HoneywellServerDefault::First() : new HoneywellServerDefault;
        else if (std::strcmp(connectionName, "User Defined") == 0)
            server = UDServer::First() ? UDServer::First() : new UDServer;
        // For a server already listed, AddServer returns false; that is ignored, so repeated
        // requests return the same object without a second entry.
        if (server)
            AddServer(server);
        return server;
    } catch (...) {
        return {};
    }
}

const char* Morvane::GetServerName(int index)
{
    Ptr<DCSIServer> server = GetServer(index);
    return server ? server->GetName() : nullptr;
}

bool Morvane::RunSections(const std::string& path, std::vector<Ptr<DCSIServer>>* servers, bool writing,
                          Section section, int32_t offset)
{
    if (!servers)
        return false;
    // An empty list counts as success and leaves the file alone, so saving nothing creates no
    // file.
    if (servers->empty())
        return true;
    // By live type code, equal codes in their given order.
    std::vector<Ptr<DCSIServer>> ordered(*servers);
    // Loading and saving sort alike, so the sections are met in the order they were written,
    // however the caller arranged servers of different types. Nulls count as -1: codes 5, null, 2
    // become null, 2, 5.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ptr<DCSIServer>& a, const Ptr<DCSIServer>& b) {
        const int ca = a ? a->GetLiveServerType() : -1, cb = b ? b->GetLiveServerType() : -1;
        return ca < cb;
    });
    try {
        STLRepository repository;
        if (!repository.Open(path, writing ? IRepository::kWriteNew : IRepository::kRead, writing ? 0 : offset))
            return false;
        bool good = true;
        for (auto& server : ordered) {
            if (!server) {
                // A null entry makes the whole result false, but the servers after it still get
                // their turn.
                good = false;
                continue;
            }
            if (section == Section::kStructure)
                good = server->Serialize(&repository) != 0 && good;
            else
                good = server->SerializeValues(&repository) && good;
        }
        if (good)
            repository.Close();
        else
            repository.Abandon(); // a server that failed its part must not replace the old database
        return good && !repository.Failed();
    } catch (...) {
        return false;
    }
}

bool Morvane::LoadStructure(const std::string& path, std::vector<Ptr<DCSIServer>>* servers, int32_t offset)
{
    return RunSections(path, servers, false, Section::kStructure, offset);
}

bool Morvane::SaveStructure(const std::string& path, std::vector<Ptr<DCSIServer>>* servers)
{
    return RunSections(path, servers, true, Section::kStructure, 0);
}

bool Morvane::LoadValues(const std::string& path, std::vector<Ptr<DCSIServer>>* servers)
{
    return RunSections(path, servers, false, Section::kValues, 0);
}

bool Morvane::SaveValues(const std::string& path, std::vector<Ptr<DCSIServer>>* servers)
{
    return RunSections(path, servers, true, Section::kValues, 0);
}

void Morvane::StartAllServers()
{
    for (auto& server : servers_)
        server->Start();
}

void Morvane::StopAllServers()
{
    for (auto& server : servers_)
        server->Stop();
}

} // namespace tarvik

tarvik::Ptr<tarvik::DCSIServerFactory> GetDCSIServerFactory()
{
    using namespace tarvik;
    FactorySingleton& singleton = Singleton();
    // All three conditions must hold, so at most one factory is built per process. Once it has
    // been destroyed the count is still 1 and the caller gets an empty pointer.
    if (!singleton.factory && !singleton.released && Morvane::ConstructedCount() < 1) {
        Morvane* factory = nullptr;
        try {
            factory = new Morvane;
        } catch (...) {
            // If allocating the type list throws, the constructor body has not yet counted the
            // object, so a later call may try again.
            factory = nullptr;
        }
        if (factory) {
            // One reference for the singleton and one that is never given back,
            // so the factory outlives every reference the program holds.
            factory->AddRef();
            factory->AddRef();
            singleton.factory = factory;
        }
    }
    return Ptr<DCSIServerFactory>(singleton.factory);
}
