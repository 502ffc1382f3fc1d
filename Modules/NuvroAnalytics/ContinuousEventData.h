#pragma once
// Continuous events: named accumulators that sample one numeric source (a collector) at a
// fixed interval, keep running statistics (count, min, max, mean, the sum of squared
// deviations) and an optional histogram, and once per reporting period hand themselves to
// a dispatcher, which turns them into an analytics event. EventDataT holds the statistics
// for float, double, int, 64-bit int and unsigned long long. Main thread; only the
// reference counts change atomically.
//
// The integer deviation sums are kept in 128 bits, so that large samples cannot wrap them;
// the variance is written clamped to the range of the type.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <rapidjson/document.h>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
class RefCount
{
public:
    virtual ~RefCount() = default;
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that brings the count to 0 destroys the object.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_RefCount{1};
};

class Collector : public RefCount
{
};

template<typename T>
class CollectorT : public Collector
{
public:
    virtual T Collect() = 0;
};

class EventData;

class IEventDataDispatcher
{
public:
    virtual ~IEventDataDispatcher() = default;
    virtual void Dispatch(EventData& event) = 0;
};

// The configuration of one event, as the analytics configuration gives it.
struct EventDataConfig
{
    core::string collectorName;
    core::string histogramThresholds; // comma-separated values, in any order
    float interval = 0.0f;            // seconds between samples
    float period = 0.0f;              // seconds between reports
    bool custom = false;              // sent as a user custom event
};

// The parameter object a finished event writes its statistics into.
typedef rapidjson::Value EventStatisticsObject;
typedef rapidjson::MemoryPoolAllocator<> EventStatisticsAllocator;

class EventData : public RefCount
{
public:
    // Advances the event by dt seconds; the dispatcher receives it when a period ends.
    virtual void Update(IEventDataDispatcher& dispatcher, float dt) = 0;
    // Clears the statistics; resetTimers also clears both time accumulators.
    virtual void Reset(bool resetTimers) = 0;
    // Finishes the statistics and dispatches the event, unless it holds no sample.
    virtual void Emit(IEventDataDispatcher& dispatcher) = 0;
    virtual void WriteStatistics(EventStatisticsObject& parameters, EventStatisticsAllocator& allocator) const = 0;
    virtual void Configure(core::string_ref name, bool enabled, const EventDataConfig& config);

    const core::string& GetName() const { return m_Name; }
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsCustom() const { return m_Custom; }
    float GetInterval() const { return m_Interval; }
    float GetPeriod() const { return m_Period; }
    float GetTimeSinceLastSample() const { return m_TimeSinceLastSample; }
    float GetTimeSinceLastReport() const { return m_TimeSinceLastReport; }

protected:
    core::string m_Name;
    float m_TimeSinceLastSample = 0.0f;
    float m_TimeSinceLastReport = 0.0f;
    float m_Interval = 0.0f;
    float m_Period = 0.0f;
    bool m_Enabled = true;
    bool m_Custom = false;
};

// The monotonic tick counter that times the collectors, with its nanoseconds per tick as
// numerator / denominator; tests install their own. Null restores the platform's.
typedef uint64_t (*CollectorTickSource)();
void SetCollectorTickSource(CollectorTickSource source, uint32_t numerator = 1, uint32_t denominator = 1);
uint64_t CollectorTicksToNanoseconds(uint64_t ticks);
uint64_t ReadCollectorTicks();

// Threshold pieces of the configuration text.
float ParseThresholdFloat(core::string_ref piece);

template<typename T>
class EventDataT final : public EventData
{
public:
    explicit EventDataT(CollectorT<T>* collector);
    ~EventDataT() override;

    void Update(IEventDataDispatcher& dispatcher, float dt) override;
    void Reset(bool resetTimers) override;
    void Emit(IEventDataDispatcher& dispatcher) override;
    void WriteStatistics(EventStatisticsObject& parameters, EventStatisticsAllocator& allocator) const override;
    void Configure(core::string_ref name, bool enabled, const EventDataConfig& config) override;

    // Replaces the histogram: a sentinel below every value, then the values sorted.
    void SetHistogramThresholds(int count, const T* values);

    int32_t GetCount() const { return m_Count; }
    T GetMin() const { return m_Min; }
    T GetMax() const { return m_Max; }
    T GetMean() const { return m_Mean; }
    // The running sum of squared deviations; the variance after Emit.
    T GetDeviationSum() const;
    uint64_t GetCollectorTime() const { return m_CollectorTime; }
    const dynamic_array<T>& GetThresholds() const { return m_Thresholds; }
    const dynamic_array<int32_t>& GetBins() const { return m_Bins; }

private:
    // Integers square into 128 bits; floats keep their own precision.
    typedef std::conditional_t<std::is_same_v<T, int32_t>, __int128, std::conditional_t<std::is_integral_v<T>, unsigned __int128, T>> DeviationSum;

    void CountInHistogram(T value);

    int32_t m_Count = 0;
    T m_Min;
    T m_Max;
    T m_Mean;
    DeviationSum m_DeviationSum;
    uint64_t m_CollectorTime = 0;
    CollectorT<T>* m_Collector;
    dynamic_array<T> m_Thresholds;
    dynamic_array<int32_t> m_Bins;
};

extern template class EventDataT<float>;
extern template class EventDataT<double>;
extern template class EventDataT<int32_t>;
extern template class EventDataT<int64_t>;
extern template class EventDataT<unsigned long long>;
} // namespace NuvroEngine::Analytics::ContinuousEvent
