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

// "TAG.PARAMETER" names a parameter of a tag; a name without a dot the tag itself.
std::string_view TagPart(std::string_view itemName) {
    return itemName.substr(0, itemName.find('.'));
}

} // namespace

void SimulationExecutive::ForgetConnections() {
    connectionIndex_.clear();
    connectionsIndexed_ = false;
}

const std::vector<TagConnection>& SimulationExecutive::FindConnections(const std::string& tag,
                                                                       const std::string& parameter) {
    if (!connectionsIndexed_) {
        for (const auto& [id, item] : system.Items()) {
            if (!item->IsKindOf(kTypeSimIO))
                continue;
            const auto& io = static_cast<const SimIO&>(*item);
            const SimObjBase* served = ServedItem(io);
            TagConnection connection;
            connection.variableName = io.variable ? io.variable->GetName() : io.tagName;
            connection.processItem = system.GetItemFullName(served ? served : &io);
            for (const std::string& itemName : io.tagList.itemNames) {
                const size_t dot = itemName.find('.');
                connection.elementName = itemName.substr(0, dot);
                connection.parameter = dot == std::string::npos ? std::string() : itemName.substr(dot + 1);
                connectionIndex_[itemName].push_back(connection);
            }
        }
        connectionsIndexed_ = true;
    }
    connectionKey_.assign(tag);
    if (!parameter.empty())
        connectionKey_.append(1, '.').append(parameter);
    static const std::vector<TagConnection> none;
    const auto found = connectionIndex_.find(connectionKey_);
    return found == connectionIndex_.end() ? none : found->second;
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
