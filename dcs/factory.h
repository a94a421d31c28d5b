/*
 * Declares the concrete class behind the DCSIServerFactory interface, which holds references to
 * the servers in use, creates them by connection name and runs database loads and saves over a
 * list the caller supplies.
 */
#pragma once
// The one factory object that the program obtains from GetDCSIServerFactory.
#include <vector>

#include "dcs/interfaces.h"

namespace tarvik {

class Morvane final : public DCSIServerFactory {
public:
    Morvane();
    ~Morvane() override;

    bool Shutdown() override;

    const std::vector<int>& GetServerTypes() override { return types_; }
    const char* GetConnectionName(int type) override;
    const char* GetFamilyName(int type) override;
    int GetDummyType(int type) override;
    int GetLiveType(int type) override;
    // User Defined is the one type reported as available live; the rest, unknown codes included,
    // answer 0.
    int GetLiveAvailability(int type) override { return type == kUserDefined ? 1 : 0; }
    bool AddServer(Ptr<DCSIServer> server) override;
    bool RemoveServer(Ptr<DCSIServer> server) override;
    Ptr<DCSIServer> GetServer(int index) override;
    Ptr<DCSIServer> CreateServer(const char* connectionName) override;
    const char* GetServerName(int index) override;
    bool LoadStructure(const std::string& path, std::vector<Ptr<DCSIServer>>* servers, int32_t offset) override;
    bool SaveStructure(const std::string& path, std::vector<Ptr<DCSIServer>>* servers) override;
    bool LoadValues(const std::string& path, std::vector<Ptr<DCSIServer>>* servers) override;
    bool SaveValues(const std::string& path, std::vector<Ptr<DCSIServer>>* servers) override;

    void StartAllServers();
    void StopAllServers();

    // Factories ever constructed in this process.
    static int32_t ConstructedCount();

private:
    // Chooses what RunSections calls on a server: Serialize for the structure, SerializeValues for
    // the values.
    enum class Section { kStructure, kValues };
    bool RunSections(const std::string& path, std::vector<Ptr<DCSIServer>>* servers, bool writing, Section section,
                     int32_t offset);

    std::vector<int> types_;
    // AddServer keeps out nulls and names already listed, so loops over this list need no null
    // test.
    std::vector<Ptr<DCSIServer>> servers_;
};

} // namespace tarvik
