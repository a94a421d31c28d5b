/*
 * Keeps named tags in memory and moves them to and from a repository. CreateItem turns a point
 * name into a flagged tag and may add a status tag beside it; reading a structure section builds
 * tags from their records instead. Both paths end in Add, which puts a counted reference into
 * tags_, the list behind GetItem and GetCount. In a mode tag the setters keep number and text in
 * step, which relies on SetName having run first.
 */
#include "dcs/honeywell.h"

#include <algorithm>

#include "dcs/ud_server.h"

namespace tarvik {

HoneywellServerDefault* HoneywellServerDefault::first_ = nullptr;

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// ---- HoneywellTag -------------------------------------------------------

bool HoneywellTag::Shutdown()
{
    SetParent({});
    return true;
}

bool HoneywellTag::SetName(const char* name)
{
    // A std::string must not be built from null, so null becomes the empty name.
    name_ = name ? name : "";
    mode_ = Contains(name_, ".MODE") || Contains(name_, ".mode");
    return true;
}

bool HoneywellTag::GetNameInto(char* buffer, int size)
{
    return CopyNameInto(name_.c_str(), buffer, size);
}

bool HoneywellTag::SetParent(Ptr<DCSIItem> parent)
{
    parent_ = std::move(parent);
    return true;
}

bool HoneywellTag::SetValue(const CValue& value)
{
    // While kStoredBit is clear, a value equal to the current one is skipped and the bit stays
    // clear. The first different value sets the bit, and from then on every value is stored.
    if (HasBit(kStoredBit) || !value_.IsEqual(value)) {
        if (!value_.SetFromValue(value))
            return false;
        SetFlag(kStoredBit);
    }
    if (mode_) {
        int mode = 0;
        value_.Get(mode);
        modeText_ = mode == 0 ? "MAN" : mode == 1 ? "AUTO" : mode == 2 ? "CAS" : "???";
    }
    return true;
}

bool HoneywellTag::SetTextValue(const std::string& text)
{
    if (HasBit(kStoredBit) || text != modeText_) {
        modeText_ = text;
        SetFlag(kStoredBit);
    }
    if (mode_) {
        float value = -1.0f;
        if (modeText_.starts_with("MAN"))
            value = 0.0f;
        else if (modeText_.starts_with("AUTO"))
            value = 1.0f;
        else if (modeText_.starts_with("CAS"))
            value = 2.0f;
        value_.Store(value);
    }
    return true;
}

SerializeStatus HoneywellTag::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    DCSIItem::Serialize(repository);
    Bits16::Serialize(repository);
    if (repository->IsWriting()) {
        repository->Write(name_);
        double value = 0.0;
        value_.Get(value);
        repository->Write(value);
        repository->Write(modeText_);
        repository->Write(status_);
    } else if (repository->IsReading()) {
        std::string name = name_;
        repository->Read(name);
        // The record has no field for mode_, so the name goes through SetName, which works it out
        // again.
        SetName(name.c_str());
        double value = value_.value();
        repository->Read(value);
        // The file holds a double but the tag a float, so the value is narrowed here. Storing it
        // directly leaves the flags read by Bits16 as they are, and the mode text comes from its
        // own field.
        value_.Store(static_cast<float>(value));
        repository->Read(modeText_);
        repository->Read(status_);
    }
    return repository->Failed() ? 0 : 1;
}

// Handles only the value and the mode text. The name that starts each record of the values section
// is not written or read here, so that falls to the caller.
bool HoneywellTag::SerializeValues(IRepository* repository)
{
    if (!repository)
        return false;
    if (repository->IsWriting()) {
        double value = 0.0;
        value_.Get(value);
        repository->Write(value);
        repository->Write(modeText_);
    } else if (repository->IsReading()) {
        double value = value_.value();
        repository->Read(value);
        value_.Store(static_cast<float>(value));
        repository->Read(modeText_);
    }
    return !repository->Failed();
}

// ---- HoneywellServerDefault ---------------------------------------------

HoneywellServerDefault::HoneywellServerDefault()
{
    // Only one server is registered at a time. When it is destroyed first_ becomes null, and a
    // server that already exists does not take its place; the next one constructed does.
    if (!first_)
        first_ = this;
}

HoneywellServerDefault::~HoneywellServerDefault()
{
    if (first_ == this)
        first_ = nullptr;
}

bool HoneywellServerDefault::Add(DCSIItem* item)
{
    // The cast also yields null for a null item, so null and foreign item types are both refused.
    // Names are not compared here; CreateItem checks for duplicates before it calls.
    auto* tag = dynamic_cast<HoneywellTag*>(item);
    if (!tag)
        return false;
    tags_.emplace_back(tag);
    return true;
}

bool HoneywellServerDefault::Remove(DCSIItem* item)
{
    auto it = std::find_if(tags_.begin(), tags_.end(),
                           [item](const Ptr<HoneywellTag>& p) { return static_cast<DCSIItem*>(p.get()) == item; });
    if (!item || it == tags_.end())
        return false;
    tags_.erase(it);
    return true;
}

DCSIItem* HoneywellServerDefault::GetItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return tags_[static_cast<std::size_t>(index)].get();
}

void HoneywellServerDefault::AddStatusTag(const std::string& name)
{
    // Cuts the name at the first suffix found, tried in this order: "FIC101.OP" leads to
    // "FIC101.PTEXECST". A name with none of the three, such as "TIC5.PV", gets no status tag.
    std::size_t at = name.find(".CV");
    if (at == std::string::npos)
        at = name.find(".OP");
    if (at == std::string::npos)
        at = name.find(".MODE");
    if (at == std::string::npos)
        return;
    std::string status = name.substr(0, at) + ".PTEXECST";
    // Several names of one point share a status tag: "FIC101.MODE" after "FIC101.OP" finds it
    // already there.
    if (FindItem(status.c_str()))
        return;
    Ptr<HoneywellTag> tag(new HoneywellTag);
    tag->SetName(status.c_str());
    tag->ApplyBits(0x808, 0);
    tag->SetStatusTag(true);
    Add(tag.get());
}

bool HoneywellServerDefault::CreateItem(const std::vector<std::string>& names)
{
    if (names.size() != 1)
        return false;
    const std::string& name = names.front();
    if (!FindItem(name.c_str())) {
        Ptr<HoneywellTag> tag(new HoneywellTag);
        tag->SetName(name.c_str());
        int flags = 0x808;
        bool matched = false;
        // The tests run in order and a later match replaces the flags of an earlier one.
        // "FIC101.MODE" gets 0x800 here and then 0x008 from the next test, while "FIC101.PV" keeps
        // 0x800. A status name ends with 0x808, as does a name that matches nothing.
        if (Contains(name, ".PV") || Contains(name, ".pv") || Contains(name, ".SP") || Contains(name, ".sp") ||
            Contains(name, ".MODE") || Contains(name, ".mode") || Contains(name, ".CV") || Contains(name, ".cv")) {
            flags = 0x800;
            matched = true;
        }
        if (Contains(name, ".OP") || Contains(name, ".op") || Contains(name, ".MODE") || Contains(name, ".mode")) {
            flags = 0x008;
            matched = true;
        }
        if (Contains(name, ".PTEXECST") || Contains(name, ".ptexecst")) {
            flags = 0x808;
            tag->SetStatusTag(true);
            matched = true;
        }
        if (!matched)
            flags = 0x808;
        tag->ApplyBits(flags, 0);
        Add(tag.get());
    }
    // Also runs when the tag already existed, so a repeated call succeeds, adds no second tag and
    // puts back a missing status tag.
    AddStatusTag(name);
    return true;
}

SerializeStatus HoneywellServerDefault::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    repository->SetVersion(kVersion);
    repository->SerializeVersion();
    if (repository->IsWriting()) {
        repository->Write(kMagic);
        repository->Write(static_cast<int32_t>(tags_.size()));
        for (auto& tag : tags_)
            tag->Serialize(repository);
        return repository->Failed() ? 0 : 1;
    }
    if (!repository->IsReading())
        return 1;
    int32_t magic = 0, count = 0;
    repository->Read(magic);
    if (repository->Failed() || magic != kMagic)
        return 0;
    // Comes after the magic check, so a section of another kind is refused before the server is
    // shut down.
    Shutdown();
    repository->Read(count);
    if (repository->Failed() || count < 0)
        return 0;
    // Read aside first: a short section adds nothing.
    std::vector<Ptr<HoneywellTag>> read;
    for (int32_t i = 0; i < count; ++i) {
        Ptr<HoneywellTag> tag(new HoneywellTag);
        tag->Serialize(repository);
        if (repository->Failed())
            return 0;
        read.push_back(std::move(tag));
    }
    // Tags go in as recorded, without AddStatusTag, since status tags have records of their own.
    for (auto& tag : read)
        Add(tag.get());
    return 1;
}

bool HoneywellServerDefault::SerializeValues(IRepository* repository)
{
    HoneywellTag scratch;
    return SerializeNamedValues(*this, repository, kVersion, scratch);
}

} // namespace tarvik
