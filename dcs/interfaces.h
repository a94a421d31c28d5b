#pragma once
// The interfaces through which the program works with DCS servers and their
// tags. A server is itself an item; a tag is an item; a Fisher tag's
// parameters are items too. Every interface reaches DCSIUnknown through a
// virtual base, so an object has one reference count whatever it implements.
// Every operation has a default body and the defaults are part of the
// contract: the program calls operations on classes that keep them.
#include <cstdint>
#include <string>
#include <vector>

#include "dcs/cvalue.h"
#include "dcs/unknown.h"

namespace tarvik {

class DCSIItem;
class DCSIServer;

class ValueInterface : public virtual DCSIUnknown {
public:
    virtual CValue* GetValue();                        // the shared none value
    virtual std::string GetTextValue();                // "???###"
    virtual bool SetTextValue(const std::string& text);
    virtual bool SetValue(const CValue& value);
    virtual bool ResetValue();
    virtual bool AcceptsValue(const CValue& value);
    virtual bool CopyValueTo(CValue& target);
    virtual bool ValueQuery1(int);
    virtual bool ValueQuery2(int);
    virtual bool ValueQuery3(int);
    virtual bool ValueQuery4(int);
    virtual bool ValueQuery5(int);
    virtual const char* GetValueTypeName();
};

// 16 flags of an item; implemented by Bits16.
class BitsInterface : public virtual ISerialize {
public:
    virtual int GetBits() const = 0;
    // mode 0 assign, 1 clear, 2 keep only, 3 set, 4 toggle; other modes change nothing.
    virtual int ApplyBits(int value, int mode) = 0;
    // An index of 16 or more throws std::out_of_range("bitset").
    virtual void SetBit(unsigned index, bool on) = 0;
    virtual bool TestBit(unsigned index, bool expected) const = 0;

protected:
    ~BitsInterface() = default;
};

class DCSIItemContainer : public virtual DCSIUnknown {
public:
    virtual bool IsEmpty();
    virtual int GetCount();
    virtual bool Add(DCSIItem* item);
    virtual bool Remove(DCSIItem* item);
    virtual bool Insert(int index, DCSIItem* item);
    // Raw, no reference taken; null past the end.
    virtual DCSIItem* GetItem(int index);
};

// Called with the number of items handled since the last call.
using ProgressCallback = void (*)(int);

class DCSMasterMethodsInterface : public virtual DCSIUnknown {
public:
    virtual int GetServerType();
    virtual int GetLiveServerType();
    virtual bool RunCycle();
    virtual bool ApplyBitsToChildren(int value, int mode);
    virtual bool AfterRead();
    virtual bool EndCycle();
    virtual bool BeforeWrite();
    virtual bool PrepareCycle(int period, int* countdown);
    virtual int GetCycleState();
    virtual bool IsBusy(int);
    virtual bool WriteValuesWithProgress(ProgressCallback callback);
    virtual bool WriteValues();
    virtual bool ReadValues();
};

class DCSConnectionInterface : public virtual DCSIUnknown {
public:
    virtual bool Connect();
    virtual bool Disconnect();
    virtual bool IsConnected();
};

class DCSDiagnosticInterface : public virtual DCSIUnknown {
public:
    virtual bool Initialize(bool removeUnrecognised);
    virtual bool IsDiagnosticEnabled();
    virtual bool CreateItem(const std::vector<std::string>& arguments) = 0;
    virtual bool DeleteItem(const char* name) = 0;
    virtual int GetDiagnosticLength();
    virtual int GetDiagnosticText(char* buffer, unsigned size);
    virtual bool ClearDiagnostics(int);

    // Results of the last scan, read directly by the program, in this order.
    std::vector<std::string> newItems;        // DCS tags the server does not have
    std::vector<std::string> lostItems;       // server tags the DCS no longer has
    std::vector<std::string> matchedItems;
    std::vector<std::string> mismatchedItems; // DCS tags with other properties
};

class DCSIItem : public virtual DCSIUnknown,
                 public virtual ValueInterface,
                 public virtual BitsInterface,
                 public virtual DCSIItemContainer,
                 public virtual DCSMasterMethodsInterface {
public:
    // Does nothing and answers -1; derived classes call it first and ignore that.
    SerializeStatus Serialize(IRepository* repository) override;
    const char* GetValueTypeName() override;

    virtual const char* GetInfo();
    virtual bool SetName(const char* name);
    virtual const char* GetName();
    virtual bool GetNameInto(char* buffer, int size);
    virtual Ptr<DCSIItem> GetParent();
    virtual bool SetParent(Ptr<DCSIItem> parent);
    virtual DCSIServer* GetOwnerServer();
    virtual bool ReservedQuery(int);
    virtual bool SetAlias(const char* alias);
    virtual const char* GetAlias();
    virtual Ptr<DCSIItem> FindItem(const char* name);
    // TAG.PV: a child of that whole name first, then the child PV of the child TAG.
    virtual Ptr<DCSIItem> FindItemByPath(const char* path);
    virtual bool SerializeValues(IRepository* repository);
};

class DCSIServer : public virtual DCSIUnknown,
                   public virtual DCSIItem,
                   public virtual DCSConnectionInterface,
                   public virtual DCSDiagnosticInterface {
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool SaveStructureFile(const char* path) = 0;
    virtual bool SaveValuesFile(const char* path) = 0;
    // Reading starts at byte `offset` of the file when it is above 0.
    virtual bool LoadStructureFile(const char* path, int32_t offset = 0) = 0;
    virtual bool LoadValuesFile(const char* path) = 0;
};

// Server type codes.
enum DCSServerType : int {
    kFisherDummy = 1,
    kFisherLive = 2,
    kUserDefined = 4,
    kHoneywellLive = 5,
    kHoneywellDummy = 6,
};

class DCSIServerFactory : public DCSIUnknown {
public:
    virtual const std::vector<int>& GetServerTypes() = 0;
    virtual const char* GetConnectionName(int type) = 0;
    virtual const char* GetFamilyName(int type) = 0;
    virtual int GetDummyType(int type) = 0;
    virtual int GetLiveType(int type) = 0;
    // 1 available, 2 reserved by another running simulation, anything else unavailable.
    virtual int GetLiveAvailability(int type) = 0;
    virtual bool AddServer(Ptr<DCSIServer> server) = 0;
    virtual bool RemoveServer(Ptr<DCSIServer> server) = 0;
    virtual Ptr<DCSIServer> GetServer(int index) = 0;
    virtual Ptr<DCSIServer> CreateServer(const char* connectionName) = 0;
    virtual const char* GetServerName(int index) = 0;
    // The ".dcs" structure file and the values file: the servers' own sections,
    // concatenated in the order of their live type codes.
    virtual bool LoadStructure(const std::string& path, std::vector<Ptr<DCSIServer>>* servers, int32_t offset) = 0;
    virtual bool SaveStructure(const std::string& path, std::vector<Ptr<DCSIServer>>* servers) = 0;
    virtual bool LoadValues(const std::string& path, std::vector<Ptr<DCSIServer>>* servers) = 0;
    virtual bool SaveValues(const std::string& path, std::vector<Ptr<DCSIServer>>* servers) = 0;
};

} // namespace tarvik

// The library's entry: a counted pointer to the one factory, created on the
// first call. Empty only when the factory could not be made.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" MORVANE_EXPORT tarvik::Ptr<tarvik::DCSIServerFactory> GetDCSIServerFactory();
#ifdef __clang__
#pragma clang diagnostic pop
#endif
