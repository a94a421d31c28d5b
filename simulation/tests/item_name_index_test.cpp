// The name and id indexes against plain maps, through long runs of inserts,
// erases and look-ups over few keys and many (so that keys share slots and
// runs of the table shift back over removed entries).
#include "simulation/runtime/item_id_index.h"
#include "simulation/runtime/item_name_index.h"
#include "simulation/objects/simobj_base.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// Stand-ins for items: only their addresses are compared.
SimObjBase* ItemAt(std::vector<char>& items, int32_t id) {
    return reinterpret_cast<SimObjBase*>(items.data() + id);
}

TEST(ItemNameIndex, AgreesWithAnOrderedMapOfNames) {
    for (const int names : {3, 40, 5000}) {
        std::mt19937 random(static_cast<uint32_t>(names));
        auto nameOf = [&](uint32_t n) { return n % 7 == 0 ? std::string() : "item" + std::to_string(n % names); };
        // The index reads names from the items: each item has one, renamed now and then.
        std::vector<std::unique_ptr<SimObjBase>> items(1200);
        for (size_t id = 1; id < items.size(); ++id) {
            items[id] = std::make_unique<SimObjBase>();
            items[id]->SetName(nameOf(random()));
        }
        ItemNameIndex index;
        std::map<std::string, std::map<int32_t, SimObjBase*>> plain;
        std::vector<bool> indexed(items.size(), false);
        auto unindex = [&](const std::string& name, int32_t id, SimObjBase* item) {
            index.Erase(name, id, item);
            auto named = plain.find(name);
            if (named == plain.end())
                return;
            auto held = named->second.find(id);
            if (held != named->second.end() && held->second == item)
                named->second.erase(held);
            if (named->second.empty())
                plain.erase(named);
        };
        for (int step = 0; step < 20000; ++step) {
            const int32_t id = static_cast<int32_t>(random() % (items.size() - 2)) + 2;
            SimObjBase* item = items[static_cast<size_t>(id)].get();
            switch (random() % 5) {
            case 0:
            case 1:
                index.Insert(item->GetName(), id, item);
                plain[item->GetName()].emplace(id, item);
                indexed[static_cast<size_t>(id)] = true;
                break;
            case 2:
                // Sometimes the wrong item under the id: nothing goes.
                if (random() % 5 == 0) {
                    unindex(item->GetName(), id, items[static_cast<size_t>(id) - 1].get());
                } else {
                    unindex(item->GetName(), id, item);
                    indexed[static_cast<size_t>(id)] = false;
                }
                break;
            case 3: {
                // A rename as the system is told of it: the item has its new name first.
                if (!indexed[static_cast<size_t>(id)])
                    break;
                const std::string old = item->GetName();
                item->SetName(nameOf(random()));
                unindex(old, id, item);
                index.Insert(item->GetName(), id, item);
                plain[item->GetName()].emplace(id, item);
                break;
            }
            default: {
                const std::string name = nameOf(random());
                const int32_t after = random() % 3 == 0 ? 0 : id;
                SimObjBase* expected = nullptr;
                if (auto named = plain.find(name); named != plain.end())
                    if (auto it = named->second.upper_bound(after); it != named->second.end())
                        expected = it->second;
                ASSERT_EQ(index.FirstAfter(name, after), expected) << names << " names, step " << step;
            }
            }
        }
        // Every name, in id order, and a visit that stops.
        for (uint32_t n = 0; n < static_cast<uint32_t>(names) + 7; ++n) {
            const std::string name = nameOf(n);
            std::vector<std::pair<int32_t, SimObjBase*>> seen, expected;
            index.ForEach(name, [&](int32_t id, SimObjBase* item) {
                seen.emplace_back(id, item);
                return false;
            });
            if (auto named = plain.find(name); named != plain.end())
                expected.assign(named->second.begin(), named->second.end());
            ASSERT_EQ(seen, expected) << name;
            int visits = 0;
            index.ForEach(name, [&](int32_t, SimObjBase*) { return ++visits == 1; });
            EXPECT_EQ(visits, expected.empty() ? 0 : 1);
        }
        index.Clear();
        EXPECT_EQ(index.FirstAfter(items[1]->GetName(), 0), nullptr);
        index.Reserve(100);
        index.Insert(items[1]->GetName(), 1, items[1].get());
        EXPECT_EQ(index.FirstAfter(items[1]->GetName(), 0), items[1].get());
    }
}

TEST(ItemIdIndex, AgreesWithAMapOfIds) {
    std::vector<char> items(1 << 16);
    for (const int32_t spread : {50, 5000, 1 << 30}) {
        std::mt19937 random(static_cast<uint32_t>(spread));
        ItemIdIndex index;
        std::map<int32_t, SimObjBase*> plain;
        for (int step = 0; step < 30000; ++step) {
            // Ids near the top of the range and below zero too, as wrapped ids are.
            const int32_t id = static_cast<int32_t>(random() % static_cast<uint32_t>(spread)) - (spread > 5000 ? spread / 2 : 0);
            SimObjBase* item = ItemAt(items, static_cast<int32_t>(random() % 60000) + 1);
            switch (random() % 3) {
            case 0:
                index.Insert(id, item);
                plain.emplace(id, item);
                break;
            case 1:
                index.Erase(id);
                plain.erase(id);
                break;
            default: {
                auto it = plain.find(id);
                ASSERT_EQ(index.Find(id), it == plain.end() ? nullptr : it->second) << spread << ", step " << step;
            }
            }
        }
        for (const auto& [id, item] : plain)
            ASSERT_EQ(index.Find(id), item);
        index.Clear();
        EXPECT_EQ(index.Find(plain.empty() ? 1 : plain.begin()->first), nullptr);
        index.Insert(7, ItemAt(items, 7));
        index.Insert(7, ItemAt(items, 8)); // the first item keeps its id
        EXPECT_EQ(index.Find(7), ItemAt(items, 7));
    }
}

} // namespace
} // namespace tarvik
