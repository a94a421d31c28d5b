// Which simulation elements a DCS tag reaches: the IO objects' connections by
// tag and parameter, and binding them again after a scan changed the tags.
#include "simulation/runtime/executive.h"

#include "language/values/numobj.h"
#include "simulation/objects/simio.h"

#include <unordered_set>

namespace tarvik {

namespace {

// The item whose variable an IO object serves: the first attached item that
// is not itself an IO object.
const SimObjBase* ServedItem(const SimIO& io) {
    for (const SimObjBase* item : io.attachedItems)
        if (item && !item->IsKindOf(kTypeSimIO))
            return item;
    return nullptr;
}

constexpr uint32_t kNoLink = UINT32_MAX;

// "TAG.PARAMETER" names a parameter of a tag; a name without a dot the tag itself.
std::string_view TagPart(std::string_view itemName) {
    return itemName.substr(0, itemName.find('.'));
}

} // namespace

void SimulationExecutive::ForgetConnections() {
    connectionIndex_.clear();
    connectionLinks_.clear();
    connectedItems_.clear();
    lastTag_.clear();
    lastChain_ = nullptr;
    connectionsIndexed_ = false;
}

void SimulationExecutive::IndexConnections() {
    // Most configurations give each IO object one or two connections.
    connectionIndex_.reserve(system.ItemCount());
    connectionLinks_.reserve(system.ItemCount());
    for (const auto& [id, item] : system.Items()) {
        if (!item->IsKindOf(kTypeSimIO))
            continue;
        const auto& io = static_cast<const SimIO&>(*item);
        if (io.tagList.itemNames.empty())
            continue;
        const SimObjBase* served = ServedItem(io);
        const auto index = static_cast<uint32_t>(connectedItems_.size());
        connectedItems_.push_back({io.variable ? io.variable->GetName() : io.tagName,
                                   system.GetItemFullName(served ? served : &io)});
        for (const std::string& itemName : io.tagList.itemNames) {
            const size_t dot = itemName.find('.');
            const auto link = static_cast<uint32_t>(connectionLinks_.size());
            connectionLinks_.push_back(
                {index, kNoLink, dot == std::string::npos ? std::string() : itemName.substr(dot + 1)});
            const auto [chain, added] =
                connectionIndex_.try_emplace(itemName.substr(0, dot), ConnectionChain{link, link});
            if (!added) {
                connectionLinks_[chain->second.last].next = link;
                chain->second.last = link;
            }
        }
    }
    connectionsIndexed_ = true;
}

size_t SimulationExecutive::FindConnections(const std::string& tag, const std::string& parameter,
                                            std::vector<TagConnection>& into) {
    if (!connectionsIndexed_)
        IndexConnections();
    if (!lastChain_ || lastTag_ != tag) {
        const auto found = connectionIndex_.find(tag);
        lastTag_ = tag;
        lastChain_ = found == connectionIndex_.end() ? nullptr : &found->second;
        if (!lastChain_)
            return 0;
    }
    size_t count = 0;
    for (uint32_t link = lastChain_->first; link != kNoLink; link = connectionLinks_[link].next) {
        const ConnectionLink& connection = connectionLinks_[link];
        if (connection.parameter != parameter)
            continue;
        const ConnectedItem& item = connectedItems_[connection.item];
        into.push_back({tag, parameter, item.variableName, item.processItem});
        ++count;
    }
    return count;
}

void SimulationExecutive::ApplyTagChanges(const std::vector<std::string>& tagNames) {
    if (tagNames.empty())
        return;
    // One pass over the IO objects, however long the list.
    const std::unordered_set<std::string_view> tags(tagNames.begin(), tagNames.end());
    for (const auto& [id, item] : system.Items()) {
        if (!item->IsKindOf(kTypeSimIO))
            continue;
        auto& io = static_cast<SimIO&>(*item);
        for (const std::string& itemName : io.tagList.itemNames) {
            if (tags.count(TagPart(itemName))) {
                io.BindTags(&ioSystems);
                io.SetChanged(true);
                break;
            }
        }
    }
    ForgetConnections();
}

} // namespace tarvik
