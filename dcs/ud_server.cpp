/*
 * Keeps a list of named tags, finds them through an index, and moves them to and from files. tags_
 * owns the items and sets their order; byName_ and foreign_ hold plain pointers to the same items,
 * so a change of the list must update the index or mark it stale, and FindItem rebuilds an
 * outdated one before use. File calls pass through RunFileSection into Serialize for the structure
 * or SerializeValues for the values. Each of these handles both directions, so writing and reading
 * must keep the same field order.
 */
#include "dcs/ud_server.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "dcs/stl_repository.h"

namespace tarvik {

UDServer* UDServer::first_ = nullptr;
UDServer* UDServer::current_ = nullptr;

bool CopyNameInto(const char* text, char* buffer, int size)
{
    // Size is tested before the cast below, since a negative one would turn into a huge unsigned
    // count.
    if (!text || !buffer || size <= 0)
        return false;
    // Reserves one byte for the terminator: "FIC101" into size 4 gives "FIC". A shortened name
    // still answers true.
    std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return true;
}

int CopyDiagnosticText(const std::string& text, char* buffer, unsigned size)
{
    if (size == 0 || !buffer)
        return 0;
    // Size is at least 1 here, so size - 1 cannot wrap around.
    std::size_t n = std::min<std::size_t>(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

bool SerializeNamedValues(DCSIServer& server, IRepository* repository, float version, DCSIItem& scratch)
{
    if (!repository)
        return false;
    if (repository->IsWriting()) {
        repository->Write(version);
        // The items' SerializeValues decides by the repository's version whether to transfer
        // anything, so it must be set before the first item.
        repository->SetVersion(version);
        const int count = server.GetCount();
        repository->Write(static_cast<int32_t>(count));
        for (int i = 0; i < count; ++i) {
            DCSIItem* item = server.GetItem(i);
            const char* name = item->GetName();
            // An item without a name is written as an empty string, which keeps the entries in
            // step with the count.
            repository->Write(std::string(name ? name : ""));
            item->SerializeValues(repository);
        }
        return !repository->Failed();
    }
    if (!repository->IsReading())
        return true;
    float read = 0.0f;
    int32_t count = 0;
    repository->Read(read);
    // From here on the file's own version governs the entries, not the `version` argument.
    repository->SetVersion(read);
    repository->Read(count);
    std::string name;
    // The failure test ends the loop at the end of the data, however large the count claims to be.
    for (int32_t i = 0; i < count && !repository->Failed(); ++i) {
        repository->Read(name);
        if (repository->Failed())
            break;
        // Values are stored as they are read, so a failure further on leaves the earlier tags
        // changed. If several items share the name, the one FindItem returns gets the value.
        if (Ptr<DCSIItem> tag = server.FindItem(name.c_str()))
            tag->SerializeValues(repository);
        else
            scratch.SerializeValues(repository);
    }
    return !repository->Failed();
}

// ---- UDTag --------------------------------------------------------------

bool UDTag::Shutdown()
{
    SetParent({});
    return true;
}

bool UDTag::SetName(const char* name)
{
    // Giving a still unnamed tag its first name is not counted, so CreateItem does not force a
    // rebuild. The count is shared by all tags, so a counted rename makes every server rebuild at
    // its next look-up.
    if (!name_.empty())
        ++renames_;
    name_ = name ? name : "";
    return true;
}

bool UDTag::GetNameInto(char* buffer, int size)
{
    return CopyNameInto(name_.c_str(), buffer, size);
}

bool UDTag::SetParent(Ptr<DCSIItem> parent)
{
    parent_ = std::move(parent);
    return true;
}

DCSIServer* UDTag::GetOwnerServer()
{
    // This is the current server, whichever server's list holds the tag.
    return UDServer::Current();
}

bool UDTag::SetTextValue(const std::string& text)
{
    if (HasBit(kStoredBit) || text != text_)
        text_ = text;
    return true;
}

bool UDTag::SetValue(const CValue& value)
{
    // Until a value has been stored, setting an equal one succeeds without raising the flag. Once
    // the flag is set, the comparison is skipped: on a new tag 0 changes nothing, 7 is stored and
    // flagged, and a later 7 is stored again.
    if (!HasBit(kStoredBit) && value_.IsEqual(value))
        return true;
    if (!value_.SetFromValue(value))
        return false;
    SetFlag(kStoredBit);
    return true;
}

SerializeStatus UDTag::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    DCSIItem::Serialize(repository);
    // The flags come before the name in each record, so this call has to stay ahead of the name.
    Bits16::Serialize(repository);
    const double version = repository->GetVersion();
    if (repository->IsWriting()) {
        repository->Write(name_);
        double value = 0.0;
        value_.Get(value);
        repository->Write(value);
        repository->Write(text_);
    } else if (repository->IsReading()) {
        repository->Read(name_);
        // The version is a float widened to double, so 1.01f is about 1.00999999 and fails this
        // test: a 1.01 file has no value. Likewise 1.05f falls just below 1.05 and has no text.
        if (version > 1.01) {
            double value = value_.value();
            repository->Read(value);
            // Store bypasses SetValue, so loading does not raise the stored flag; it keeps the
            // state read with the flags above.
            value_.Store(static_cast<float>(value));
        }
        if (version > 1.05)
            repository->Read(text_);
    }
    return repository->Failed() ? 0 : 1;
}

bool UDTag::SerializeValues(IRepository* repository)
{
    // Nothing is read or written in this case. SerializeNamedValues ignores the false, so files of
    // version 1.02 still load, by names alone.
    if (!repository || static_cast<double>(repository->GetVersion()) < 1.03)
        return false;
    if (repository->IsWriting()) {
        double value = 0.0;
        value_.Get(value);
        repository->Write(value);
    } else if (repository->IsReading()) {
        double value = value_.value();
        repository->Read(value);
        value_.Store(static_cast<float>(value));
    }
    return !repository->Failed();
}

// ---- UDServer -----------------------------------------------------------

UDServer::UDServer()
{
    // A server takes each slot only while it is empty, so a second server built beside the first
    // changes neither.
    if (!first_)
        first_ = this;
    if (!current_)
        current_ = this;
}

UDServer::~UDServer()
{
    // Clears the slot rather than leaving a dangling pointer. No other living server moves up in
    // its place.
    if (first_ == this)
        first_ = nullptr;
    if (current_ == this)
        current_ = nullptr;
}

void UDServer::SetCurrentServer(DCSIServer* server)
{
    // Null is accepted and leaves no current server. For the rest, this check is what makes the
    // static_cast below valid.
    if (server && !dynamic_cast<UDServer*>(server))
        throw std::invalid_argument("");
    current_ = static_cast<UDServer*>(server);
}

bool UDServer::Shutdown()
{
    Disconnect();
    std::vector<Entry> tags;
    // The list is emptied before any item is called, so the server already counts no items while
    // they shut down. The local vector drops its references at the end.
    tags.swap(tags_);
    // Both indexes hold uncounted pointers, so they must be emptied before the items can be freed.
    byName_.clear();
    foreign_.clear();
    for (auto& entry : tags) {
        entry.item->Shutdown();
        // Also clears the parent of items whose own Shutdown does not, since a parent link back to
        // this server would keep both alive.
        entry.item->SetParent({});
    }
    return true;
}

void UDServer::IndexEntry(const Entry& entry)
{
    // try_emplace leaves an existing entry alone, so of two tags with one name the earlier in the
    // list stays. Entries must therefore be passed in list order.
    if (entry.tag)
        byName_.try_emplace(entry.tag->GetName(), entry.item.get());
    else
        foreign_.push_back(entry.item.get());
}

void UDServer::RebuildIndex()
{
    byName_.clear();
    foreign_.clear();
    byName_.reserve(tags_.size());
    for (const Entry& entry : tags_)
        IndexEntry(entry);
    // Remembers the rename count this index was built at; FindItem compares it to notice later
    // renames.
    indexedRenames_ = UDTag::Renames();
    indexStale_ = false;
}

Ptr<DCSIItem> UDServer::FindItem(const char* name)
{
    if (!name)
        return {};
    if (indexStale_ || indexedRenames_ != UDTag::Renames())
        RebuildIndex();
    // The first item of the name in list order, as a walk of the list finds it.
    DCSIItem* found = nullptr;
    if (auto it = byName_.find(name); it != byName_.end())
        found = it->second;
    // The index knows nothing of these items' names, so they are asked one by one. The walk ends
    // at the tag already found, because a foreign item after it loses: with plain "A" behind tag
    // "A", the tag is returned.
    if (!foreign_.empty()) {
        for (const Entry& entry : tags_) {
            if (entry.item.get() == found)
                break;
            if (entry.tag)
                continue;
            const char* itemName = entry.item->GetName();
            if (itemName && std::strcmp(itemName, name) == 0) {
                found = entry.item.get();
                break;
            }
        }
    }
    return Ptr<DCSIItem>(found);
}

bool UDServer::Add(DCSIItem* item)
{
    if (!item)
        return false;
    tags_.push_back({Ptr<DCSIItem>(item), dynamic_cast<UDTag*>(item)});
    // A current index can take the new item directly, since it comes last in the list. An outdated
    // one is left alone, as the next look-up rebuilds it anyway.
    if (!indexStale_ && indexedRenames_ == UDTag::Renames())
        IndexEntry(tags_.back());
    return true;
}

bool UDServer::Remove(DCSIItem* item)
{
    auto it = std::find_if(tags_.begin(), tags_.end(), [item](const Entry& e) { return e.item.get() == item; });
    if (!item || it == tags_.end())
        return false;
    // Erasing may free the item if the list held the last reference, so callers that still need it
    // must hold their own.
    tags_.erase(it);
    // The index may still point to the removed item, and a later tag of the same name may now have
    // to take its place, so it is rebuilt in full.
    indexStale_ = true;
    return true;
}

DCSIItem* UDServer::GetItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return tags_[static_cast<std::size_t>(index)].item.get();
}

bool UDServer::RunCycle()
{
    // The results of the three steps are not looked at: a failed read does not stop the write, and
    // the cycle answers true.
    ReadValues();
    AfterRead();
    WriteValues();
    return true;
}

bool UDServer::ApplyBitsToChildren(int value, int mode)
{
    bool all = true;
    // The call stands before `&& all`, so the remaining items are still reached after one has
    // failed. The two loops below keep the same order.
    for (auto& entry : tags_)
        all = entry.item->ApplyBitsToChildren(value, mode) && all;
    return all;
}

bool UDServer::WriteValuesWithProgress(ProgressCallback)
{
    bool all = true;
    for (auto& entry : tags_)
        all = (entry.tag ? entry.tag->WriteValues() : entry.item->WriteValues()) && all;
    return all;
}

bool UDServer::ReadValues()
{
    bool all = true;
    for (auto& entry : tags_)
        all = (entry.tag ? entry.tag->ReadValues() : entry.item->ReadValues()) && all;
    return all;
}

bool UDServer::Connect()
{
    std::cout << "Created: " << "testxxx" << "\n";
    return true;
}

bool UDServer::CreateItem(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return false;
    const std::string& name = arguments.front();
    // A name already in use counts as success and creates nothing, whether it belongs to a tag or
    // to an item of another kind.
    if (FindItem(name.c_str()))
        return true;
    Ptr<UDTag> tag(new UDTag);
    tag->SetName(name.c_str());
    tag->ApplyBits(UDTag::kCreatedFlags, 0);
    return Add(tag.get());
}

bool UDServer::DeleteItem(const char* name)
{
    // Holds a reference while Remove erases the entry. For an unknown name it is empty, and Remove
    // answers false for null.
    Ptr<DCSIItem> found = FindItem(name);
    return Remove(found.get());
}

int UDServer::GetDiagnosticText(char* buffer, unsigned size)
{
    return CopyDiagnosticText(diagnostics_, buffer, size);
}

bool UDServer::ClearDiagnostics(int)
{
    diagnostics_.clear();
    return true;
}

SerializeStatus UDServer::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    repository->SetVersion(kVersion);
    // The version set above is what gets written; on reading, the file's version takes over and
    // decides which fields the tag records have.
    repository->SerializeVersion();
    if (repository->IsWriting()) {
        repository->Write(kMagic);
        repository->Write(static_cast<int32_t>(tags_.size()));
        for (auto& entry : tags_)
            entry.item->Serialize(repository);
        return repository->Failed() ? 0 : 1;
    }
    if (!repository->IsReading())
        return 1;
    int32_t magic = 0, count = 0;
    repository->Read(magic);
    if (repository->Failed() || magic != kMagic)
        return 0;
    repository->Read(count);
    if (repository->Failed() || count < 0)
        return 0;
    // The tags are read aside and replace the old ones only when the whole
    // section was there, so a short or damaged file leaves the server as it was.
    std::vector<Ptr<UDTag>> read;
    // The count is outside input: room only for as many tags as the bytes
    // left could hold (flags, two lengths and the value take 20 at least).
    if (auto* file = dynamic_cast<STLRepository*>(repository))
        read.reserve(static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), file->Remaining() / 20)));
    for (int32_t i = 0; i < count; ++i) {
        Ptr<UDTag> tag(new UDTag);
        tag->Serialize(repository);
        // Returning here drops the tags read so far and ends a false count at its first missing
        // record.
        if (repository->Failed())
            return 0;
        read.push_back(std::move(tag));
    }
    // Old tags are released only now, after the last point at which the load can fail.
    Shutdown();
    tags_.reserve(read.size());
    for (auto& tag : read) {
        // Taken before the move below empties `tag`.
        UDTag* own = tag.get();
        tags_.push_back({Ptr<DCSIItem>(std::move(tag)), own});
    }
    // The entries went into the list without IndexEntry, so the next look-up must build the index.
    indexStale_ = true;
    return 1;
}

bool UDServer::SerializeValues(IRepository* repository)
{
    // Takes in the values of names this server lacks. It lives on the stack, so nothing may keep
    // it beyond this call.
    UDTag scratch;
    return SerializeNamedValues(*this, repository, kVersion, scratch);
}

bool UDServer::SaveStructureFile(const char* path)
{
    return RunFileSection(path, IRepository::kWriteNew, 0, [this](IRepository* r) { return Serialize(r) != 0; });
}

bool UDServer::SaveValuesFile(const char* path)
{
    return RunFileSection(path, IRepository::kWriteNew, 0, [this](IRepository* r) { return SerializeValues(r); });
}

bool UDServer::LoadStructureFile(const char* path, int32_t offset)
{
    // Serialize reads from the place the offset selects, so a structure section need not stand at
    // the start of its file.
    return RunFileSection(path, IRepository::kRead, offset, [this](IRepository* r) { return Serialize(r) != 0; });
}

bool UDServer::LoadValuesFile(const char* path)
{
    return RunFileSection(path, IRepository::kRead, 0, [this](IRepository* r) { return SerializeValues(r); });
}

} // namespace tarvik
