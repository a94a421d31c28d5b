/*
 * Samples variables into ring buffers and writes the histories out as text columns or to an
 * archive. TrendTable owns the histories, and requests for the same variable and interval share
 * one by reference count. The export lists hold plain pointers to them, so a history must leave
 * those lists before it is destroyed. UpdateTrends feeds every history, and InTimeOrder unrolls a
 * ring wherever samples are saved, exported, copied or resized. LoadTrends fills only histories
 * that already exist, so they must be set up before it runs.
 */
#include "simulation/runtime/trend.h"

#include "core/archive/archive.h"
#include "core/base/atomic_file.h"
#include "core/base/user_notice.h"
#include "language/values/numobj.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/object_system.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace tarvik {

NumObj* FindDynamicVariable(SimObjBase* item, const std::string& name) {
    if (!item || name.empty())
        return nullptr;
    return item->dynamicVariables.FindExact(name);
}

TrendHistory::TrendHistory(SimObjBase* owner, NumObj* value, int32_t requestedCapacity, int32_t every)
    : counter(std::max(requestedCapacity, 1)), item(owner), variable(value) {
    samples.reserve(500);
    interval = every;
}

// Stores one call in every `interval`: with an interval of 5, the four calls after a stored sample
// only count and the fifth stores. The buffer grows to its capacity, then turns into a ring with
// `head` at the newest sample.
void TrendHistory::AddSample(float value) {
    ++counter;
    if (counter < interval)
        return;
    counter = 0;
    // The ring turns on samples.size(), not on `capacity`, so a capacity raised later cannot push
    // `head` out of range.
    if (wrapped) {
        head = head + 1 >= samples.size() ? 0 : head + 1;
        samples[head] = value;
    } else if (samples.size() >= static_cast<size_t>(std::max(capacity, 1))) {
        wrapped = true;
        head = 0;
        samples[0] = value;
    } else {
        samples.push_back(value);
        head = samples.size() - 1;
    }
}

std::vector<float> TrendHistory::InTimeOrder() const {
    std::vector<float> out;
    out.reserve(samples.size());
    if (wrapped) {
        // The oldest sample lies just after `head`. With 3 samples and `head` at 1, the slots are
        // read in the order 2, 0, 1.
        for (size_t i = 1; i <= samples.size(); ++i)
            out.push_back(samples[(head + i) % samples.size()]);
    } else {
        out = samples;
    }
    return out;
}

// Unrolls the ring and stores it straight, dropping the oldest samples if there are too many: of
// 10 samples, a capacity of 6 drops the first 4. Values of 4 or less are ignored. The cursor is
// reset, so a walk in progress must be rewound.
void TrendHistory::SetCapacity(int32_t n) {
    if (n <= 4)
        return;
    std::vector<float> ordered = InTimeOrder();
    if (ordered.size() > static_cast<size_t>(n))
        ordered.erase(ordered.begin(), ordered.end() - n);
    samples = std::move(ordered);
    head = samples.empty() ? 0 : samples.size() - 1;
    cursor = 0;
    capacity = n;
    wrapped = false;
}

void TrendHistory::SetInterval(int32_t n) {
    if (n < 1)
        n = 1;
    if (n == interval)
        return;
    // Samples taken at the old spacing cannot be mixed with new ones, so a real change of interval
    // empties the history.
    interval = n;
    samples.clear();
    head = cursor = 0;
    wrapped = false;
    valid = false;
}

// `other` must be a different history, since this one is emptied before `other` is read.
void TrendHistory::CopySamplesFrom(const TrendHistory& other) {
    samples.clear();
    head = cursor = 0;
    wrapped = false;
    valid = false;
    std::vector<float> ordered = other.InTimeOrder();
    // The newest samples are kept: with 8 samples and a capacity of 5, the last 5. A negative
    // capacity is raised to 0 first, as the conversion to size_t would make it huge.
    size_t keep = std::min(ordered.size(), static_cast<size_t>(std::max(capacity, 0)));
    samples.assign(ordered.end() - static_cast<std::ptrdiff_t>(keep), ordered.end());
    if (!samples.empty())
        head = samples.size() - 1;
}

void TrendHistory::RewindForward(int32_t span) {
    // Turns the span into a number of samples: a span of 10 at an interval of 5 moves 2 samples at
    // a time.
    step = interval > 0 ? span / interval : span;
    if (samples.empty()) {
        valid = false;
        return;
    }
    valid = true;
    // Starts at the oldest sample, which is the slot after `head` in a wrapped ring and slot 0
    // otherwise.
    cursor = wrapped ? (head + 1 >= samples.size() ? 0 : head + 1) : 0;
}

void TrendHistory::NextForward() {
    if (samples.size() < 2) {
        cursor = 0;
        valid = false;
        return;
    }
    if (cursor == head) {
        valid = false;
        return;
    }
    for (int32_t i = 0; i < step; ++i) {
        ++cursor;
        if (cursor >= samples.size()) {
            // In a buffer that has not wrapped, the cursor is left one past the end, so `valid`
            // must be checked before the sample is read.
            if (!wrapped) {
                valid = false;
                return;
            }
            cursor = 0;
        }
    }
    valid = true;
}

// Starts at the newest sample. Both directions share `cursor`, `step` and `valid`, so a history
// supports one walk at a time.
void TrendHistory::RewindBackward(int32_t span) {
    step = interval > 0 ? span / interval : span;
    cursor = head;
    valid = !samples.empty();
}

void TrendHistory::NextBackward() {
    if (samples.size() < 2) {
        cursor = 0;
        valid = false;
        return;
    }
    for (int32_t i = 0; i < step; ++i) {
        if (cursor == 0) {
            if (!wrapped) {
                valid = false;
                return;
            }
            cursor = samples.size() - 1;
        } else {
            --cursor;
        }
        // Meeting `head` again means that the whole ring has been seen. With 3 samples, `head` at
        // 1 and a step of 1, the walk visits 1, 0 and 2, then ends.
        if (cursor == head) {
            valid = false;
            return;
        }
    }
    valid = true;
}

// Returns a history that may be shared, so each successful call needs its own ReleaseTrend. The
// pointer stays good while the table grows, because the vector holds the histories through
// unique_ptr.
TrendHistory* TrendTable::AddTrend(SimObjBase* item, NumObj* variable, int32_t capacity, int32_t interval) {
    if (!item || !variable)
        return nullptr;
    // A trended variable is in use: deleting its item then releases the
    // trend, and a build clean does not remove the variable under it.
    variable->SetInUse(true);
    for (auto it = trends.rbegin(); it != trends.rend(); ++it) {
        TrendHistory* t = it->get();
        if (t->variable == variable && t->interval == interval) {
            // A shared history takes the larger request: if one user asks for 100 samples and
            // another for 500, it becomes 500.
            if (static_cast<uint32_t>(capacity) > static_cast<uint32_t>(t->capacity))
                t->capacity = capacity;
            ++t->refCount;
            return t;
        }
    }
    trends.push_back(std::make_unique<TrendHistory>(item, variable, capacity, interval));
    return trends.back().get();
}

void TrendTable::ReleaseTrend(TrendHistory* trend) {
    if (!trend)
        return;
    // The address is looked up before anything is read through it, so a trend no longer in the
    // table is ignored.
    auto it = std::find_if(trends.begin(), trends.end(), [&](const auto& t) { return t.get() == trend; });
    if (it == trends.end())
        return;
    if (--trend->refCount > 0)
        return;
    // A trend can be gone while an export list still names it only through a
    // release from elsewhere; the lists never keep a destroyed trend.
    for (auto& [name, list] : exports)
        list.erase(std::remove(list.begin(), list.end(), trend), list.end());
    trends.erase(it);
}

TrendHistory* TrendTable::FindTrend(const NumObj* variable, int32_t interval) const {
    for (auto it = trends.rbegin(); it != trends.rend(); ++it)
        if ((*it)->variable == variable && (*it)->interval == interval)
            return it->get();
    return nullptr;
}

void TrendTable::UpdateTrends(int32_t) {
    // Every history is called each time and does its own interval counting. One without a variable
    // records 0.
    for (const auto& t : trends)
        t->AddSample(t->variable ? static_cast<float>(t->variable->GetDouble()) : 0.0f);
}

void TrendTable::AddTrendExport(SimObjBase* item, NumObj* variable, int32_t capacity, int32_t interval,
                                const std::string& fileName) {
    if (!item || !variable || fileName.empty())
        return;
    TrendHistory* t = AddTrend(item, variable, capacity, interval);
    // Each entry holds its own reference, even when the same trend is listed twice, and the list
    // order becomes the column order.
    exports[fileName].push_back(t);
}

bool TrendTable::WriteTrendExports(const SimulationObjectSystem& system) const {
    for (const auto& [fileName, list] : exports) {
        std::ostringstream out;
        // Keeps a point as the decimal mark whatever the global locale, since a comma would clash
        // with the separator.
        out.imbue(std::locale::classic());
        std::vector<std::vector<float>> columns;
        size_t rows = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const TrendHistory* t = list[i];
            if (i)
                out << ", ";
            out << system.GetItemFullName(t->item) << "[" << (t->variable ? t->variable->GetName() : "") << "]";
            columns.push_back(t->InTimeOrder());
            rows = std::max(rows, columns.back().size());
        }
        out << "\n";
        // Row 0 holds the oldest sample of each column, and shorter columns are filled with 0 at
        // the end. With 5 and 3 samples, the last two rows have 0 in the second column.
        for (size_t r = 0; r < rows; ++r) {
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c)
                    out << ", ";
                if (r < columns[c].size())
                    out << columns[c][r];
                else
                    out << "0";
            }
            out << "\n";
        }
        // The first failure ends the export: files already written stay, and the remaining ones
        // are not tried.
        if (!WriteFileAtomically(fileName, out.str())) {
            GetUserNotice().Show("Problem writing data to '" + fileName + "', operation aborted.", "Tarvik");
            return false;
        }
    }
    return true;
}

// Drops the histories of a variable whatever their reference count, so pointers that users still
// hold to them become invalid.
int TrendTable::ReleaseTrendsOf(const NumObj* variable) {
    int dropped = 0;
    // The index moves on only when nothing was erased, because erasing shifts the next trend into
    // the same slot.
    for (size_t i = 0; i < trends.size();) {
        if (trends[i]->variable == variable) {
            TrendHistory* t = trends[i].get();
            for (auto& [name, list] : exports)
                list.erase(std::remove(list.begin(), list.end(), t), list.end());
            trends.erase(trends.begin() + static_cast<std::ptrdiff_t>(i));
            ++dropped;
        } else {
            ++i;
        }
    }
    return dropped;
}

void TrendTable::Clear() {
    exports.clear();
    trends.clear();
}

namespace {

// The order of the fields must match LoadTrends. Samples go out in time order, so `head` and
// `wrapped` need not be saved.
void SaveOne(Archive& ar, const TrendHistory& t) {
    ar.WriteLong(t.item ? t.item->id : 0);
    ar.WriteString(t.variable ? t.variable->GetName() : std::string());
    ar.WriteLong(t.capacity);
    ar.WriteLong(t.interval);
    std::vector<float> ordered = t.InTimeOrder();
    ar.WriteLong(static_cast<int32_t>(ordered.size()));
    for (float v : ordered)
        ar.WriteFloat(v);
}

} // namespace

void TrendTable::SaveTrends(Archive& ar, bool trendHistorySwitch) const {
    if (!trendHistorySwitch) {
        // The zero count keeps the archive readable by LoadTrends, which then finds no records.
        ar.WriteLong(0);
        return;
    }
    ar.WriteLong(static_cast<int32_t>(trends.size()));
    for (const auto& t : trends)
        SaveOne(ar, *t);
}

void TrendTable::LoadTrends(Archive& ar, float, SimulationObjectSystem& system) {
    int32_t count = ar.ReadLong();
    for (int32_t i = 0; i < count && ar.Good(); ++i) {
        SimObjBase* item = system.FindItem(ar.ReadLong());
        std::string name = ar.ReadStringObject();
        int32_t capacity = ar.ReadLong();
        int32_t interval = ar.ReadLong();
        int32_t n = ar.ReadLong();
        TrendHistory scratch(item, FindDynamicVariable(item, name), 1, interval);
        scratch.counter = 0;
        scratch.capacity = capacity;
        // The samples are read one by one; a count beyond the data stops at its end.
        std::vector<float> values;
        for (int32_t k = 0; k < n && ar.Good(); ++k) {
            float v = ar.ReadFloat();
            if (!ar.Good())
                break;
            values.push_back(v);
        }
        size_t keep = std::min(values.size(), static_cast<size_t>(std::max(capacity, 0)));
        scratch.samples.assign(values.end() - static_cast<std::ptrdiff_t>(keep), values.end());
        if (!scratch.samples.empty())
            scratch.head = scratch.samples.size() - 1;
        // Checked only after the whole record has been read; skipping earlier would leave the
        // archive in the middle of it.
        if (!scratch.variable)
            continue;
        TrendHistory* live = FindTrend(scratch.variable, interval);
        if (!live)
            continue;
        // Must come before the copy, which trims the samples to the live capacity.
        if (static_cast<uint32_t>(capacity) > static_cast<uint32_t>(live->capacity))
            live->capacity = capacity;
        ++live->refCount;
        live->CopySamplesFrom(scratch);
    }
}

void TrendTable::SaveTrendExports(Archive& ar) const {
    // Entries whose trends are all gone are left out, and the count says so.
    int32_t written = 0;
    for (const auto& entry : exports)
        written += entry.second.empty() ? 0 : 1;
    ar.WriteLong(written);
    for (const auto& [fileName, list] : exports) {
        if (list.empty())
            continue;
        ar.WriteString(fileName);
        ar.WriteLong(static_cast<int32_t>(list.size()));
        // Only the item id and variable name are saved for each column. LoadTrendExports asks for
        // capacity 1 and interval 1 when it adds them back.
        for (const TrendHistory* t : list) {
            ar.WriteLong(t->item ? t->item->id : 0);
            ar.WriteString(t->variable ? t->variable->GetName() : std::string());
        }
    }
}

void TrendTable::LoadTrendExports(Archive& ar, float, SimulationObjectSystem& system) {
    // Gives back one reference for each entry. The inner loop runs over a copy because
    // ReleaseTrend can erase entries from the list itself.
    for (auto& [name, list] : exports)
        for (TrendHistory* t : std::vector<TrendHistory*>(list))
            ReleaseTrend(t);
    exports.clear();
    int32_t count = ar.ReadLong();
    for (int32_t i = 0; i < count && ar.Good(); ++i) {
        std::string fileName = ar.ReadStringObject();
        int32_t n = ar.ReadLong();
        for (int32_t k = 0; k < n && ar.Good(); ++k) {
            SimObjBase* item = system.FindItem(ar.ReadLong());
            std::string name = ar.ReadStringObject();
            // An item or variable that is no longer found gives null, and AddTrendExport then
            // leaves that column out.
            AddTrendExport(item, FindDynamicVariable(item, name), 1, 1, fileName);
        }
    }
}

} // namespace tarvik
