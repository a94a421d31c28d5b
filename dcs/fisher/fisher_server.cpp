#include "dcs/fisher/fisher_server.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "dcs/stl_repository.h"
#include "dcs/ud_server.h"

namespace tarvik {

DFCServerBase* DFCServerBase::first_ = nullptr;

namespace {

std::string TagNameOrDBI(const std::string& name, uint16_t dbi)
{
    if (name.empty() || name.front() == ' ')
        return "DBI_" + std::to_string(static_cast<unsigned>(dbi));
    return name;
}

} // namespace

DFCServerBase::DFCServerBase()
{
    connection_.SetLogStream(&diagnostics_);
    if (!first_)
        first_ = this;
    if (!DFCVarBase::CurrentServer())
        DFCVarBase::SetCurrentServer(this);
}

DFCServerBase::~DFCServerBase()
{
    ReleaseTags(tags_);
    if (first_ == this)
        first_ = nullptr;
    if (DFCVarBase::CurrentServer() == static_cast<DCSIServer*>(this))
        DFCVarBase::SetCurrentServer(nullptr);
}

void DFCServerBase::SetCurrentServer(DCSIServer* server)
{
    DFCVarBase::SetCurrentServer(server);
}

void DFCServerBase::ReleaseTags(std::vector<Ptr<DFCTag>>& tags)
{
    std::vector<Ptr<DFCTag>> released;
    released.swap(tags);
    for (auto& tag : released) {
        tag->Shutdown();
        tag->SetParent({});
    }
}

bool DFCServerBase::Shutdown()
{
    ReleaseTags(tags_);
    return true;
}

Ptr<DFCTag> DFCServerBase::CreateTag(int type)
{
    Ptr<DFCTag> tag = NewFisherTag(type);
    if (!tag)
        std::cerr << "Unsupported CHIP type " << type << "\n";
    return tag;
}

Ptr<DFCTag> DFCServerBase::AddTag(uint16_t dbi, int type, const std::string& name, const std::string& description)
{
    if (FindTagByDBI(dbi))
        throw std::invalid_argument("");
    Ptr<DFCTag> tag = CreateTag(type);
    if (!tag)
        return {};
    tag->SetName(TagNameOrDBI(name, dbi).c_str());
    tag->SetAlias(description.c_str());
    tag->SetDBI(dbi);
    Add(tag.get());
    return tag;
}

Ptr<DFCTag> DFCServerBase::FindTagByDBI(uint16_t dbi)
{
    for (auto& tag : tags_)
        if (tag->GetDBI() == dbi)
            return tag;
    return {};
}

Ptr<DCSIItem> DFCServerBase::FindItem(const char* path)
{
    if (!path)
        return {};
    std::string_view text(path);
    const auto dot = text.find('.');
    const std::string_view head = text.substr(0, dot);
    for (auto& tag : tags_) {
        if (head != tag->GetName())
            continue;
        if (dot != std::string_view::npos && dot + 1 < text.size())
            return tag->FindItem(path + dot + 1);
        return Ptr<DCSIItem>(tag.get());
    }
    return {};
}

bool DFCServerBase::Add(DCSIItem* item)
{
    auto* tag = dynamic_cast<DFCTag*>(item);
    if (!tag)
        return false;
    tags_.emplace_back(tag);
    return true;
}

bool DFCServerBase::Remove(DCSIItem* item)
{
    auto it = std::find_if(tags_.begin(), tags_.end(),
                           [item](const Ptr<DFCTag>& t) { return static_cast<DCSIItem*>(t.get()) == item; });
    if (!item || it == tags_.end())
        return false;
    // A tag that leaves the list is shut down, or it and its variables would
    // keep each other alive for ever.
    Ptr<DFCTag> tag = *it;
    tags_.erase(it);
    tag->Shutdown();
    return true;
}

bool DFCServerBase::Insert(int index, DCSIItem* item)
{
    auto* tag = dynamic_cast<DFCTag*>(item);
    if (!tag || index < 0 || index > GetCount())
        return false;
    if (index == GetCount())
        return Add(tag);
    Ptr<DFCTag> replaced = std::exchange(tags_[static_cast<std::size_t>(index)], Ptr<DFCTag>(tag));
    if (replaced.get() != tag)
        replaced->Shutdown();
    return true;
}

DCSIItem* DFCServerBase::GetItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return tags_[static_cast<std::size_t>(index)].get();
}

bool DFCServerBase::RunCycle()
{
    PrepareCycle(0, nullptr);
    ReadValues();
    AfterRead();
    BeforeWrite();
    WriteValues();
    return true;
}

namespace {

// Every tag is called, also after a false; the answer is the AND.
template <class Call>
bool AllTags(const std::vector<Ptr<DFCTag>>& tags, Call call)
{
    bool all = true;
    std::vector<Ptr<DFCTag>> snapshot(tags);
    for (auto& tag : snapshot)
        all = call(*tag) && all;
    return all;
}

} // namespace

bool DFCServerBase::ApplyBitsToChildren(int value, int mode)
{
    return AllTags(tags_, [&](DFCTag& t) { return t.ApplyBitsToChildren(value, mode); });
}

bool DFCServerBase::AfterRead()
{
    return AllTags(tags_, [](DFCTag& t) { return t.AfterRead(); });
}

bool DFCServerBase::EndCycle()
{
    return AllTags(tags_, [](DFCTag& t) { return t.EndCycle(); });
}

bool DFCServerBase::BeforeWrite()
{
    return AllTags(tags_, [](DFCTag& t) { return t.BeforeWrite(); });
}

bool DFCServerBase::PrepareCycle(int, int*)
{
    return AllTags(tags_, [](DFCTag& t) { return t.PrepareCycle(0, nullptr); });
}

bool DFCServerBase::WriteValuesWithProgress(ProgressCallback callback)
{
    // The dummy server exchanges nothing server-wide.
    if (GetServerType() == kFisherDummy)
        return true;
    bool all = true;
    int sinceReport = 0;
    std::vector<Ptr<DFCTag>> snapshot(tags_);
    for (auto& tag : snapshot) {
        all = tag->WriteValues() && all;
        if (++sinceReport == 10) {
            if (callback)
                callback(10);
            sinceReport = 0;
        }
    }
    return all;
}

bool DFCServerBase::ReadValues()
{
    if (GetServerType() == kFisherDummy)
        return true;
    return AllTags(tags_, [](DFCTag& t) { return t.ReadValues(); });
}

bool DFCServerBase::Connect()
{
    try {
        if (connection_.IsConnected())
            return true;
        if (connection_.StartAccess()) {
            std::string name, date;
            if (connection_.GetDatabaseInfo(name, date)) {
                std::cout << "DFCServerBase Connected to CHIP.\n";
                std::cout << "DBNAME: " << name << "\n";
                std::cout << "Created:" << date << "\n";
            }
        }
        return connection_.IsConnected();
    } catch (...) {
        return false;
    }
}

bool DFCServerBase::Disconnect()
{
    if (!connection_.IsConnected())
        return true;
    return connection_.ReleaseAccess() > 0;
}

bool DFCServerBase::Initialize(bool removeUnrecognised)
{
    if (!connection_.IsConnected())
        return false;
    try {
        return ScanDatabase(removeUnrecognised);
    } catch (...) {
        return false;
    }
}

bool DFCServerBase::ScanDatabase(bool removeUnrecognised)
{
    // A point's name (parameter 23) and description (24); empty where unreadable.
    auto readTexts = [this](uint16_t dbi, std::string& name, std::string& description) {
        if (!connection_.ReadPointText(dbi, 23, name))
            name.clear();
        if (!connection_.ReadPointText(dbi, 24, description))
            description.clear();
    };
    connection_.ResetPoints();
    for (uint32_t scan = 0; scan <= DFCChipConnection::kLastDBI; ++scan) {
        const uint16_t dbi = static_cast<uint16_t>(scan);
        Ptr<DFCTag> existing = FindTagByDBI(dbi);
        const int type = connection_.GetPointType(dbi);
        std::string name, description;
        if (existing && existing->GetTagType() == type) {
            readTexts(dbi, name, description);
            existing->SetName(TagNameOrDBI(name, dbi).c_str());
            existing->SetAlias(description.c_str());
            continue;
        }
        if (existing) {
            if (!removeUnrecognised && type <= 0)
                continue;
            Remove(existing.get());
        }
        if (type == 0)
            continue;
        readTexts(dbi, name, description);
        if (Ptr<DFCTag> tag = AddTag(dbi, type, name, description)) {
            tag->ApplyBitsToChildren(1 << DFCVarBase::kReadWanted, 3);
            tag->ReadValues();
        }
    }
    return true;
}

int DFCServerBase::GetDiagnosticLength()
{
    return static_cast<int>(diagnostics_.view().size());
}

int DFCServerBase::GetDiagnosticText(char* buffer, unsigned size)
{
    return CopyDiagnosticText(std::string(diagnostics_.view()), buffer, size);
}

bool DFCServerBase::ClearDiagnostics(int)
{
    diagnostics_.str(std::string());
    diagnostics_.clear();
    diagnostics_.flush();
    return true;
}

SerializeStatus DFCServerBase::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    repository->SetVersion(kVersion);
    repository->SerializeVersion();
    if (repository->IsWriting()) {
        repository->Write(kMarker);
        repository->Write(static_cast<int32_t>(tags_.size()));
        for (auto& tag : tags_) {
            repository->Write(static_cast<int16_t>(tag->GetTagType()));
            tag->Serialize(repository);
        }
        return repository->Failed() ? 0 : 1;
    }
    if (!repository->IsReading())
        return 1;
    if (static_cast<double>(repository->GetVersion()) > 1.51) {
        int32_t marker = 0;
        repository->Read(marker);
        if (repository->Failed() || marker != kMarker)
            return 0;
    }
    int32_t count = 0;
    repository->Read(count);
    if (repository->Failed() || count < 0)
        return 0;
    // Read aside: a short or damaged section leaves the tag list as it was.
    std::vector<Ptr<DFCTag>> read;
    bool good = true;
    for (int32_t i = 0; i < count && good; ++i) {
        int16_t type = 0;
        repository->Read(type);
        Ptr<DFCTag> tag = repository->Failed() ? Ptr<DFCTag>() : NewFisherTag(type);
        if (!tag) {
            good = false;
            break;
        }
        read.push_back(tag);
        tag->Serialize(repository);
        good = !repository->Failed();
    }
    if (!good) {
        ReleaseTags(read);
        return 0;
    }
    ReleaseTags(tags_);
    tags_ = std::move(read);
    return 1;
}

bool DFCServerBase::SerializeValues(IRepository* repository)
{
    if (!repository)
        return false;
    if (repository->IsWriting()) {
        repository->Write(kVersion);
        repository->Write(static_cast<int32_t>(tags_.size()));
        for (auto& tag : tags_) {
            repository->Write(tag->GetDBI());
            tag->SerializeValues(repository);
        }
        return !repository->Failed();
    }
    if (!repository->IsReading())
        return true;
    float version = 0.0f;
    int32_t count = 0;
    repository->Read(version);
    repository->Read(count);
    for (int32_t i = 0; i < count && !repository->Failed(); ++i) {
        uint16_t dbi = 0;
        repository->Read(dbi);
        if (repository->Failed())
            break;
        if (Ptr<DFCTag> tag = FindTagByDBI(dbi)) {
            tag->SerializeValues(repository);
        } else {
            // Consumes the values of a point this server does not have.
            Ptr<DFCTag> scratch(new DFCTagType1);
            scratch->SerializeValues(repository);
            scratch->Shutdown();
        }
    }
    return !repository->Failed();
}

bool DFCServerBase::SaveStructureFile(const char* path)
{
    return RunFileSection(path, IRepository::kWriteNew, 0, [this](IRepository* r) { return Serialize(r) != 0; });
}

bool DFCServerBase::SaveValuesFile(const char* path)
{
    return RunFileSection(path, IRepository::kWriteNew, 0, [this](IRepository* r) { return SerializeValues(r); });
}

bool DFCServerBase::LoadStructureFile(const char* path, int32_t offset)
{
    bool good = RunFileSection(path, IRepository::kRead, offset, [this](IRepository* r) { return Serialize(r) != 0; });
    // Tuning constants that a file marks for reading every cycle are read periodically instead.
    for (auto& tag : tags_) {
        const int count = tag->GetCount();
        for (int i = 0; i < count; ++i) {
            auto* variable = dynamic_cast<DFCVarBase*>(tag->GetItem(i));
            if (variable && variable->HasBit(3) && variable->GetVarNumber() >= 100 &&
                variable->GetVarNumber() <= 119) {
                variable->SetFlag(DFCVarBase::kReadPeriodically);
                variable->ClearFlag(3);
            }
        }
    }
    return good;
}

bool DFCServerBase::LoadValuesFile(const char* path)
{
    return RunFileSection(path, IRepository::kRead, 0, [this](IRepository* r) { return SerializeValues(r); });
}

} // namespace tarvik
