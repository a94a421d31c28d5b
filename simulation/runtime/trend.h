#pragma once
// Trend histories: a ring of float samples of one variable, stored every
// interval-th update of the run loop, shared by the 2D trend displays and the
// trend data export, and saved with the dynamic data.
//
// Record of one trend: long item id; string variable name; long capacity;
// long interval; long n; n floats oldest first.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class NumObj;
class SimObjBase;
class SimulationObjectSystem;

class TrendHistory {
public:
    TrendHistory(SimObjBase* item, NumObj* variable, int32_t requestedCapacity, int32_t interval);

    void AddSample(float value);
    void SetCapacity(int32_t n);
    void SetInterval(int32_t n);
    void CopySamplesFrom(const TrendHistory& other);

    void RewindForward(int32_t span);
    void NextForward();
    void RewindBackward(int32_t span);
    void NextBackward();
    float Current() const { return valid ? samples[cursor] : 0.0f; }

    // The stored samples, oldest first.
    std::vector<float> InTimeOrder() const;
    size_t SampleCount() const { return samples.size(); }

    std::vector<float> samples;
    size_t head = 0;
    size_t cursor = 0;
    int32_t step = 1;
    int32_t capacity = 500;
    bool wrapped = false;
    bool valid = false;
    int32_t interval = 1;
    int32_t counter = 0;
    int32_t refCount = 1;
    SimObjBase* item = nullptr; // not owned
    NumObj* variable = nullptr; // not owned
};

// Every trend of a configuration and the export table (file name -> trends).
class TrendTable {
public:
    TrendTable() = default;
    TrendTable(const TrendTable&) = delete;
    TrendTable& operator=(const TrendTable&) = delete;

    TrendHistory* AddTrend(SimObjBase* item, NumObj* variable, int32_t capacity, int32_t interval);
    void ReleaseTrend(TrendHistory* trend);
    TrendHistory* FindTrend(const NumObj* variable, int32_t interval) const;
    void UpdateTrends(int32_t time);
    void AddTrendExport(SimObjBase* item, NumObj* variable, int32_t capacity, int32_t interval,
                        const std::string& fileName);
    bool WriteTrendExports(const SimulationObjectSystem& system) const;
    // Releases every trend on the variable until each is gone; answers how many.
    int ReleaseTrendsOf(const NumObj* variable);
    void Clear();

    void SaveTrends(Archive& ar, bool trendHistorySwitch) const;
    void LoadTrends(Archive& ar, float version, SimulationObjectSystem& system);
    void SaveTrendExports(Archive& ar) const;
    void LoadTrendExports(Archive& ar, float version, SimulationObjectSystem& system);

    const std::vector<std::unique_ptr<TrendHistory>>& Trends() const { return trends; }
    const std::map<std::string, std::vector<TrendHistory*>>& Exports() const { return exports; }

private:
    std::vector<std::unique_ptr<TrendHistory>> trends;
    std::map<std::string, std::vector<TrendHistory*>> exports;
};

// The dynamic variable `name` of the item, or null.
NumObj* FindDynamicVariable(SimObjBase* item, const std::string& name);

} // namespace tarvik
