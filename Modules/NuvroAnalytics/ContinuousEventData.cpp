/*
 * Samples a collector at intervals, folds each value into running statistics and an optional
 * histogram, and writes the result as JSON members. Update drives it: it reads the tick source
 * around Collect, steps the mean through AddSample, counts the bin, and at the end of a period
 * calls Emit and then Reset. EventTraits supplies the limits, parsing and formatting that depend
 * on the value type, so the template bodies stay common. Emit finishes the statistics in place
 * before the dispatcher reads them through WriteStatistics, so a Reset has to come before further
 * samples. The tick source and its ratio are process-wide state shared by all events.
 */
#include "Modules/NuvroAnalytics/ContinuousEventData.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "Platform/Darwin/MachTime.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
namespace
{
// The source and its ratio belong together: ticks from one source converted with another's ratio
// would give wrong times.
struct TickSourceState
{
    CollectorTickSource source = nullptr;
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    // Set once the platform's ratio has been asked for, so later reads skip the query even if it
    // failed.
    bool platformTimebaseRead = false;
};

// A function-local static, so it is initialised on first use whatever the order in which other
// translation units start up.
TickSourceState& GetTickSourceState()
{
    static TickSourceState s_State;
    return s_State;
}

// What differs between the four value types.
template<typename T>
struct EventTraits;

template<>
struct EventTraits<float>
{
    static float ResetMin() { return std::numeric_limits<float>::max(); }
    // Negated max rather than min(), which for floating types is the smallest positive normal
    // value and would hide negative samples.
    static float ResetMax() { return -std::numeric_limits<float>::max(); }
    static float Sentinel() { return -std::numeric_limits<float>::max(); }
    static float Parse(core::string_ref piece) { return ParseThresholdFloat(piece); }
    static rapidjson::Value ToJson(float value) { return rapidjson::Value(static_cast<double>(value)); }
    static int FormatKey(char* buffer, size_t size, float value) { return snprintf(buffer, size, "%6.6f", static_cast<double>(value)); }
};

template<>
struct EventTraits<double>
{
    static double ResetMin() { return std::numeric_limits<double>::max(); }
    static double ResetMax() { return -std::numeric_limits<double>::max(); }
    static double Sentinel() { return -std::numeric_limits<double>::max(); }
    // The piece passes through float, so the thresholds of a double event carry float precision:
    // 0.1 is held as about 0.1000000015.
    static double Parse(core::string_ref piece) { return static_cast<double>(ParseThresholdFloat(piece)); }
    static rapidjson::Value ToJson(double value) { return rapidjson::Value(value); }
    static int FormatKey(char* buffer, size_t size, double value) { return snprintf(buffer, size, "%6.6f", value); }
};

template<>
struct EventTraits<int32_t>
{
    static int32_t ResetMin() { return std::numeric_limits<int32_t>::max(); }
    static int32_t ResetMax() { return -std::numeric_limits<int32_t>::max(); }
    static int32_t Sentinel() { return -std::numeric_limits<int32_t>::max(); }
    static int32_t Parse(core::string_ref piece) { return ParseInt(piece); }
    static rapidjson::Value ToJson(int32_t value) { return rapidjson::Value(value); }
    static int FormatKey(char* buffer, size_t size, int32_t value) { return snprintf(buffer, size, "%d", value); }
};

template<>
struct EventTraits<int64_t>
{
    static int64_t ResetMin() { return std::numeric_limits<int64_t>::max(); }
    static int64_t ResetMax() { return -std::numeric_limits<int64_t>::max(); }
    static int64_t Sentinel() { return -std::numeric_limits<int64_t>::max(); }
    static int64_t Parse(core::string_ref piece) { return ParseInt64(piece); }
    static rapidjson::Value ToJson(int64_t value) { return rapidjson::Value(value); }
    static int FormatKey(char* buffer, size_t size, int64_t value) { return snprintf(buffer, size, "%lld", static_cast<long long>(value)); }
};

template<>
struct EventTraits<unsigned long long>
{
    static unsigned long long ResetMin() { return std::numeric_limits<unsigned long long>::max(); }
    static unsigned long long ResetMax() { return 0; }
    // No unsigned value lies below 0, so here the sentinel is itself a possible sample: a sample
    // of 0 is counted in bin 0.
    static unsigned long long Sentinel() { return 0; }
    static unsigned long long Parse(core::string_ref piece) { return ParseUInt64(piece); }
    static rapidjson::Value ToJson(unsigned long long value) { return rapidjson::Value(static_cast<uint64_t>(value)); }
    static int FormatKey(char* buffer, size_t size, unsigned long long value) { return snprintf(buffer, size, "%llu", value); }
};

// Welford's step written so that no intermediate is negative; the integer types step
// their mean in truncated divisions and square into their wide sum.
template<typename T, typename Sum>
void AddSample(T value, int32_t count, T& mean, Sum& deviationSum)
{
    // The count must already include the value, so it is at least 1. One factor of the product
    // uses the old mean and the other the new one, which is why d is taken before the mean moves.
    // For 2, 4, 9 the mean goes 2, 3, 5 and the sum 0, 0 + 2 * 1 = 2, 2 + 6 * 4 = 26.
    if constexpr (std::is_floating_point_v<T>)
    {
        if (value > mean)
        {
            const T d = value - mean;
            mean = mean + d / static_cast<T>(count);
            deviationSum += d * (value - mean);
        }
        else
        {
            const T d = mean - value;
            mean = mean - d / static_cast<T>(count);
            deviationSum += d * (mean - value);
        }
    }
    else
    {
        // Differences of two values of T fit the 64-bit range of T's sign, 64-bit values
        // only in 128 bits.
        typedef std::conditional_t<std::is_same_v<T, int64_t>, __int128, std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>> Wide;
        // With integers 1 and 2 the second step has d = 1 and 1 / 2 = 0, so the mean stays 1 and
        // the sum grows by 1 * (2 - 1) = 1.
        if (value > mean)
        {
            const Wide d = static_cast<Wide>(value) - static_cast<Wide>(mean);
            mean = static_cast<T>(static_cast<Wide>(mean) + d / static_cast<Wide>(count));
            deviationSum += static_cast<Sum>(d) * static_cast<Sum>(static_cast<Wide>(value) - static_cast<Wide>(mean));
        }
        else
        {
            const Wide d = static_cast<Wide>(mean) - static_cast<Wide>(value);
            mean = static_cast<T>(static_cast<Wide>(mean) - d / static_cast<Wide>(count));
            deviationSum += static_cast<Sum>(d) * static_cast<Sum>(static_cast<Wide>(mean) - static_cast<Wide>(value));
        }
    }
}

// Integer sums add products of two non-negative factors, so only the upper end needs a test. The
// comparison is made in Sum, before narrowing could drop high bits.
template<typename T, typename Sum>
T ClampedSum(Sum sum)
{
    if constexpr (std::is_floating_point_v<T>)
        return sum;
    else
        return sum > static_cast<Sum>(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max() : static_cast<T>(sum);
}
} // namespace

// Clearing platformTimebaseRead makes a return to the platform clock query its ratio again instead
// of keeping the one installed here. A zero denominator becomes 1, because
// CollectorTicksToNanoseconds divides by it.
void SetCollectorTickSource(CollectorTickSource source, uint32_t numerator, uint32_t denominator)
{
    TickSourceState& state = GetTickSourceState();
    state.source = source;
    state.numerator = numerator;
    state.denominator = denominator != 0 ? denominator : 1;
    state.platformTimebaseRead = false;
}

// Also loads the platform's ratio on the first platform read, so a read has to come before the
// first conversion; Update keeps that order. If the query fails, the ratio already in the state
// stays in use.
uint64_t ReadCollectorTicks()
{
    TickSourceState& state = GetTickSourceState();
    if (state.source != nullptr)
        return state.source();
    if (!state.platformTimebaseRead)
    {
        mach_timebase_info_data_t timebase = {1, 1};
        if (mach_timebase_info(&timebase) == 0 && timebase.denom != 0)
        {
            state.numerator = timebase.numer;
            state.denominator = timebase.denom;
        }
        state.platformTimebaseRead = true;
    }
    return mach_absolute_time();
}

uint64_t CollectorTicksToNanoseconds(uint64_t ticks)
{
    const TickSourceState& state = GetTickSourceState();
    // The product is formed in 128 bits, since ticks times numerator can exceed 64, and the
    // division truncates: 5 ticks at 3/2 give 15 / 2 = 7 ns.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * state.numerator / state.denominator);
}

// Reads an optional sign, digits and an optional fraction, and stops at the first other character
// without reporting an error. "-2.25" gives -(2 + 2 * 0.1 + 5 * 0.01), "4e2" gives 4, and an empty
// piece or one starting with a space gives 0. The sum is built in double and rounded to float once
// at the end.
float ParseThresholdFloat(core::string_ref piece)
{
    size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    double value = 0.0;
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9')
        value = value * 10.0 + (piece[i++] - '0');
    if (i < piece.size() && piece[i] == '.')
    {
        ++i;
        double scale = 0.1;
        while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9')
        {
            value += (piece[i++] - '0') * scale;
            scale *= 0.1;
        }
    }
    return static_cast<float>(negative ? -value : value);
}

// Takes over the settings only: the timers and statistics gathered so far continue under the new
// interval and period.
void EventData::Configure(core::string_ref name, bool enabled, const EventDataConfig& config)
{
    m_Name.assign(name);
    m_Enabled = enabled;
    m_Interval = config.interval;
    m_Period = config.period;
    m_Custom = config.custom;
}

// Takes its own reference, so the caller still has to release the one it holds. A null collector
// is allowed; Update then takes no samples.
template<typename T>
EventDataT<T>::EventDataT(CollectorT<T>* collector) : m_Collector(collector)
{
    if (m_Collector != nullptr)
        m_Collector->AddRef();
    // The minimum, maximum, mean and deviation sum have no initialisers in the class and get their
    // first values here.
    Reset(false);
}

template<typename T>
EventDataT<T>::~EventDataT()
{
    if (m_Collector != nullptr)
        m_Collector->Release();
}

template<typename T>
T EventDataT<T>::GetDeviationSum() const
{
    return ClampedSum<T>(m_DeviationSum);
}

// The minimum starts at the top of the range and the maximum at the bottom, so that the first
// ordinary sample replaces both. Thresholds stay and only their counts return to 0.
template<typename T>
void EventDataT<T>::Reset(bool resetTimers)
{
    m_Count = 0;
    m_Min = EventTraits<T>::ResetMin();
    m_Max = EventTraits<T>::ResetMax();
    m_Mean = 0;
    m_DeviationSum = 0;
    m_CollectorTime = 0;
    for (int32_t& bin : m_Bins)
        bin = 0;
    if (resetTimers)
    {
        m_TimeSinceLastSample = 0.0f;
        m_TimeSinceLastReport = 0.0f;
    }
}

// Samples before it reports, so a sample due in the same update as the report is part of it. While
// the event is disabled its timers stand still, so the paused time is not made up later.
template<typename T>
void EventDataT<T>::Update(IEventDataDispatcher& dispatcher, float dt)
{
    if (!m_Enabled)
        return;
    m_TimeSinceLastSample += dt;
    m_TimeSinceLastReport += dt;
    if (m_TimeSinceLastSample >= m_Interval && m_Collector != nullptr)
    {
        const uint64_t before = ReadCollectorTicks();
        const T value = m_Collector->Collect();
        const uint64_t after = ReadCollectorTicks();
        // Accumulates the total over the period; Emit turns it into the average per sample.
        m_CollectorTime += CollectorTicksToNanoseconds(after - before);
        // A NaN fails both comparisons and leaves the minimum and maximum alone, yet it is counted
        // and turns a floating mean into NaN.
        if (value < m_Min)
            m_Min = value;
        if (value > m_Max)
            m_Max = value;
        ++m_Count;
        AddSample(value, m_Count, m_Mean, m_DeviationSum);
        // At most one sample per update; the excess carries over.
        m_TimeSinceLastSample -= m_Interval;
        if (!m_Thresholds.empty())
            CountInHistogram(value);
    }
    if (m_TimeSinceLastReport >= m_Period)
    {
        // The order matters: WriteStatistics derives the elapsed time from m_TimeSinceLastReport,
        // so the period is subtracted only after the dispatch. Subtracting rather than zeroing
        // carries the excess into the next period, and this also happens when Emit had no sample
        // to send.
        Emit(dispatcher);
        Reset(false);
        m_TimeSinceLastReport -= m_Period;
    }
}

// Needs at least one threshold, or size() - 1 would wrap; Update checks this. A value equal to a
// threshold belongs to that threshold's bin. With the sentinel, 2, 5 and 10 as thresholds, 3 goes
// to bin 2 (5), while 7 and 12 both go to bin 3 (10).
template<typename T>
void EventDataT<T>::CountInHistogram(T value)
{
    const size_t last = m_Thresholds.size() - 1;
    size_t index = last;
    if (last < 1)
        index = 0;
    else
    {
        // The largest threshold is never compared: values above the second largest land in
        // the last bin. A NaN is above none of them and lands in the first.
        for (size_t i = 0; i < last; ++i)
        {
            if (!(value > m_Thresholds[i]))
            {
                index = i;
                break;
            }
        }
    }
    ++m_Bins[index];
}

template<typename T>
void EventDataT<T>::Emit(IEventDataDispatcher& dispatcher)
{
    if (m_Count == 0)
        return;
    // One sample would divide by 0 and two would divide by 1, so the sum can stand as it is below
    // three samples. Both this and the collector time are changed in place: a second Emit without
    // a Reset would divide them again.
    if (m_Count >= 3)
        m_DeviationSum = m_DeviationSum / static_cast<DeviationSum>(m_Count - 1);
    m_CollectorTime /= static_cast<uint64_t>(m_Count);
    dispatcher.Dispatch(*this);
}

template<typename T>
void EventDataT<T>::WriteStatistics(EventStatisticsObject& parameters, EventStatisticsAllocator& allocator) const
{
    parameters.AddMember("min", EventTraits<T>::ToJson(m_Min), allocator);
    parameters.AddMember("max", EventTraits<T>::ToJson(m_Max), allocator);
    parameters.AddMember("mean", EventTraits<T>::ToJson(m_Mean), allocator);
    parameters.AddMember("variance", EventTraits<T>::ToJson(GetDeviationSum()), allocator);
    parameters.AddMember("count", rapidjson::Value(m_Count), allocator);
    const float elapsedMs = m_TimeSinceLastReport * 1000.0f;
    // Converting a negative float to an unsigned integer is undefined, so only positive times are
    // converted.
    const uint64_t elapsed = elapsedMs > 0.0f ? static_cast<uint64_t>(elapsedMs) : 0;
    parameters.AddMember("elapsed_time_ms", rapidjson::Value(elapsed), allocator);
    parameters.AddMember("collector_perf_ns", rapidjson::Value(m_CollectorTime), allocator);
    if (m_Thresholds.empty())
        return;
    // Keys in byte order; of two thresholds with the same text the lower bin's count stays.
    std::map<core::string, int32_t> histogram;
    for (size_t i = 0; i < m_Bins.size(); ++i)
    {
        if (m_Bins[i] == 0)
            continue;
        // The longest text is the largest negative double: a sign, 309 digits, the point and 6
        // decimals make 317 characters plus the terminator.
        char key[400];
        EventTraits<T>::FormatKey(key, sizeof(key), m_Thresholds[i]);
        histogram.try_emplace(key, m_Bins[i]);
    }
    rapidjson::Value object(rapidjson::kObjectType);
    // The allocator argument makes rapidjson copy the key text, which is needed because the map is
    // destroyed on return.
    for (const auto& [key, count] : histogram)
        object.AddMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), allocator), rapidjson::Value(count), allocator);
    parameters.AddMember("histogram", object, allocator);
}

// An empty threshold text leaves the present histogram in place; it does not remove it.
template<typename T>
void EventDataT<T>::Configure(core::string_ref name, bool enabled, const EventDataConfig& config)
{
    EventData::Configure(name, enabled, config);
    if (config.histogramThresholds.empty())
        return;
    dynamic_array<core::string_ref> pieces(kMemTempAlloc);
    Split(config.histogramThresholds, ',', pieces);
    dynamic_array<T> values(kMemTempAlloc);
    values.reserve(pieces.size());
    for (core::string_ref piece : pieces)
        values.push_back(EventTraits<T>::Parse(piece));
    SetHistogramThresholds(static_cast<int>(values.size()), values.data());
}

// A count of 0 or null values removes the histogram. The old thresholds are cleared first, so
// values must not point into them. Replacing thresholds also drops the bin counts, while the other
// statistics go on.
template<typename T>
void EventDataT<T>::SetHistogramThresholds(int count, const T* values)
{
    m_Thresholds.clear_dealloc();
    m_Bins.clear_dealloc();
    if (count <= 0 || values == nullptr)
        return;
    m_Thresholds.reserve(static_cast<size_t>(count) + 1);
    m_Thresholds.push_back(EventTraits<T>::Sentinel());
    for (int i = 0; i < count; ++i)
        m_Thresholds.push_back(values[i]);
    // An insertion sort: a NaN threshold cannot lead it out of range.
    for (size_t i = 2; i < m_Thresholds.size(); ++i)
    {
        const T key = m_Thresholds[i];
        size_t j = i;
        while (j > 1 && key < m_Thresholds[j - 1])
        {
            m_Thresholds[j] = m_Thresholds[j - 1];
            --j;
        }
        m_Thresholds[j] = key;
    }
    m_Bins.resize_initialized(m_Thresholds.size(), 0);
}

// The header declares these instantiations extern, so they have to be provided here. Another value
// type needs an EventTraits specialisation and a line in both places.
template class EventDataT<float>;
template class EventDataT<double>;
template class EventDataT<int32_t>;
template class EventDataT<int64_t>;
template class EventDataT<unsigned long long>;
} // namespace NuvroEngine::Analytics::ContinuousEvent
