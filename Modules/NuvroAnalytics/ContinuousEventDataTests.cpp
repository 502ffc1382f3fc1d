/*
 * Drives events with queued samples and a fake tick counter, and checks the statistics through the
 * getters and the JSON text they write. MakeEvent builds an event that solely owns its collector;
 * a test then calls Update once for each step, calls Emit if no period ends by itself, and
 * releases the event. The fixture installs the fake ticks before each test and restores the
 * platform's afterwards, because the tick source is shared by the whole process.
 */
#include "Modules/NuvroAnalytics/ContinuousEventData.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace NuvroEngine::Analytics::ContinuousEvent;

// Hands out the queued samples in order, then repeats the last.
template<typename T>
class QueuedCollector final : public CollectorT<T>
{
public:
    // The list must not be empty: Collect falls back on the element at size() - 1.
    explicit QueuedCollector(std::vector<T> samples) : m_Samples(std::move(samples)) {}
    T Collect() override
    {
        ++collected;
        const T value = m_Samples[m_Next < m_Samples.size() ? m_Next : m_Samples.size() - 1];
        ++m_Next;
        return value;
    }
    // Counts the calls, so a test can tell whether an update took a sample.
    int collected = 0;

private:
    std::vector<T> m_Samples;
    size_t m_Next = 0;
};

struct EventSnapshot
{
    int32_t count;
    std::string statistics;
};

// Keeps the statistics each dispatched event writes, as compact JSON text.
class RecordingDispatcher final : public IEventDataDispatcher
{
public:
    // Writes the statistics out during the call, since Update resets the event as soon as Dispatch
    // returns.
    void Dispatch(EventData& event) override
    {
        rapidjson::Document document(rapidjson::kObjectType);
        event.WriteStatistics(document, document.GetAllocator());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        dispatched.push_back(buffer.GetString());
        documents.emplace_back();
        // A deep copy into the new document's own allocator; the local document's pool is freed at
        // the end of this call.
        documents.back().CopyFrom(document, documents.back().GetAllocator());
    }
    std::vector<std::string> dispatched;
    std::vector<rapidjson::Document> documents;
};

// Each sample costs the collector 5 ticks of 3/2 ns.
uint64_t s_FakeTicks = 0;
// Advances on every read, so the two reads around Collect differ by 5 and the converted cost is 15
// / 2 = 7 ns after truncation.
uint64_t FakeTicks()
{
    const uint64_t now = s_FakeTicks;
    s_FakeTicks += 5;
    return now;
}

class ContinuousEventDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_FakeTicks = 0;
        SetCollectorTickSource(&FakeTicks, 3, 2);
    }
    void TearDown() override { SetCollectorTickSource(nullptr); }

    // The caller receives the only reference and ends with Release. An interval of 0 makes each
    // update with a non-negative dt take a sample.
    template<typename T>
    static EventDataT<T>* MakeEvent(std::vector<T> samples, float interval, float period, const char* thresholds = "")
    {
        auto* collector = new QueuedCollector<T>(std::move(samples));
        auto* event = new EventDataT<T>(collector);
        // The event has added its own reference by now, so dropping this one leaves it as the sole
        // owner, and releasing the event destroys the collector too.
        collector->Release();
        EventDataConfig config;
        config.interval = interval;
        config.period = period;
        config.histogramThresholds = thresholds;
        event->Configure("perf.test.v1", true, config);
        return event;
    }

    RecordingDispatcher m_Dispatcher;
};

// The mean is 1 + 1 / 2 = 1 in integers and the sum 1 * (2 - 1) = 1, left undivided for two
// samples. Two updates of 1 s give 2000 ms, and the collector time is (7 + 7) / 2 = 7.
TEST_F(ContinuousEventDataTest, IntSamplesReportTruncatedMeanAndVariance)
{
    EventDataT<int32_t>* event = MakeEvent<int32_t>({1, 2}, 0.0f, 10.0f);
    event->Update(m_Dispatcher, 1.0f);
    event->Update(m_Dispatcher, 1.0f);
    EXPECT_EQ(2, event->GetCount());
    event->Emit(m_Dispatcher);
    ASSERT_EQ(1u, m_Dispatcher.dispatched.size());
    EXPECT_EQ(R"({"min":1,"max":2,"mean":1,"variance":1,"count":2,"elapsed_time_ms":2000,"collector_perf_ns":7})", m_Dispatcher.dispatched[0]);
    event->Release();
}

// For 2, 4, 9 the sum of squared deviations is 9 + 1 + 16 = 26, and 26 / 2 = 13. For 2, 4 the sum
// 2 is already the variance, as the divisor would be 1.
TEST_F(ContinuousEventDataTest, TheVarianceDividesByCountMinusOneFromThreeSamples)
{
    const struct
    {
        std::vector<double> samples;
        double mean;
        double variance;
    } cases[] = {
        {{7.0}, 7.0, 0.0},
        {{2.0, 4.0}, 3.0, 2.0},
        {{2.0, 4.0, 9.0}, 5.0, 13.0},
        {{1.0, 1.0, 1.0, 1.0}, 1.0, 0.0},
    };
    for (const auto& c : cases)
    {
        EventDataT<double>* event = MakeEvent<double>(c.samples, 0.0f, 100.0f);
        for (size_t i = 0; i < c.samples.size(); ++i)
            event->Update(m_Dispatcher, 0.5f);
        event->Emit(m_Dispatcher);
        EXPECT_DOUBLE_EQ(c.mean, event->GetMean()) << c.samples.size();
        EXPECT_DOUBLE_EQ(c.variance, event->GetDeviationSum()) << c.samples.size();
        event->Release();
    }
}

TEST_F(ContinuousEventDataTest, UnsignedEventWithOneSampleAndAnEmptyWindow)
{
    EventDataT<unsigned long long>* event = MakeEvent<unsigned long long>({7}, 0.0f, 1.0f);
    // The period equals dt, so this one update takes the sample, reports it and resets, with no
    // Emit from the test.
    event->Update(m_Dispatcher, 1.0f);
    ASSERT_EQ(1u, m_Dispatcher.dispatched.size());
    EXPECT_EQ(R"({"min":7,"max":7,"mean":7,"variance":0,"count":1,"elapsed_time_ms":1000,"collector_perf_ns":7})", m_Dispatcher.dispatched[0]);
    EXPECT_EQ(0, event->GetCount()) << "the statistics restart after the report";

    event->SetEnabled(false);
    event->Update(m_Dispatcher, 1.0f);
    EXPECT_EQ(1u, m_Dispatcher.dispatched.size()) << "a disabled event does nothing";
    event->Release();
}

// The interval of 5 s is not reached in two updates, while the period of 1 s ends in both. The
// report timer is still lowered each time, so it returns to 0 instead of growing.
TEST_F(ContinuousEventDataTest, APeriodWithoutSamplesProducesNoEvent)
{
    EventDataT<float>* event = MakeEvent<float>({1.0f}, 5.0f, 1.0f);
    event->Update(m_Dispatcher, 1.0f);
    event->Update(m_Dispatcher, 1.0f);
    EXPECT_TRUE(m_Dispatcher.dispatched.empty());
    EXPECT_EQ(0, event->GetCount());
    EXPECT_FLOAT_EQ(0.0f, event->GetTimeSinceLastReport());
    event->Release();
}

TEST_F(ContinuousEventDataTest, AtMostOneSamplePerUpdateAndTheExcessCarries)
{
    // Built without MakeEvent, so that the test keeps its own collector reference and can read the
    // call count and the reference count after the event is gone.
    auto* collector = new QueuedCollector<float>({1.0f});
    auto* event = new EventDataT<float>(collector);
    EventDataConfig config;
    config.interval = 1.0f;
    config.period = 1000.0f;
    event->Configure("e", true, config);
    // The carried time runs 3.5 - 1 = 2.5, 2.6 - 1 = 1.6, 1.7 - 1 = 0.7; the last step reaches
    // only 0.8, below the interval, and takes no sample.
    const struct
    {
        float dt;
        int collected;
        float carried;
    } steps[] = {{3.5f, 1, 2.5f}, {0.1f, 2, 1.6f}, {0.1f, 3, 0.7f}, {0.1f, 3, 0.8f}};
    for (const auto& step : steps)
    {
        event->Update(m_Dispatcher, step.dt);
        EXPECT_EQ(step.collected, collector->collected) << step.dt;
        EXPECT_NEAR(step.carried, event->GetTimeSinceLastSample(), 1e-5f) << step.collected;
    }
    event->Release();
    EXPECT_EQ(1, collector->GetRefCount()) << "the event gives its collector reference back";
    collector->Release();
}

// 1 is not above 2 and goes to bin 1, 3 to bin 2, and 7 to bin 3. 12 exceeds every threshold and
// joins the last bin, so the key 10 counts 2.
TEST_F(ContinuousEventDataTest, HistogramBinsAreLabelledByTheirUpperBoundInKeyTextOrder)
{
    EventDataT<float>* event = MakeEvent<float>({1.0f, 3.0f, 7.0f, 12.0f}, 0.0f, 100.0f, "10,2,5");
    const dynamic_array<float>& thresholds = event->GetThresholds();
    ASSERT_EQ(4u, thresholds.size());
    EXPECT_EQ(-3.4028235e38f, thresholds[0]);
    EXPECT_EQ(2.0f, thresholds[1]);
    EXPECT_EQ(5.0f, thresholds[2]);
    EXPECT_EQ(10.0f, thresholds[3]);
    for (int i = 0; i < 4; ++i)
        event->Update(m_Dispatcher, 1.0f);
    const dynamic_array<int32_t>& bins = event->GetBins();
    ASSERT_EQ(4u, bins.size());
    EXPECT_EQ(0, bins[0]);
    EXPECT_EQ(1, bins[1]);
    EXPECT_EQ(1, bins[2]);
    EXPECT_EQ(2, bins[3]);
    event->Emit(m_Dispatcher);
    ASSERT_EQ(1u, m_Dispatcher.dispatched.size());
    const std::string& text = m_Dispatcher.dispatched[0];
    // "10.000000" comes before "2.000000" because the keys are compared as text, and the empty
    // sentinel bin is left out.
    EXPECT_NE(std::string::npos, text.find(R"("histogram":{"10.000000":2,"2.000000":1,"5.000000":1})")) << text;

    // An empty threshold text keeps the histogram set before.
    EventDataConfig config;
    config.period = 100.0f;
    event->Configure("e", true, config);
    EXPECT_EQ(4u, event->GetThresholds().size());
    event->Release();
}

TEST_F(ContinuousEventDataTest, ThresholdPiecesParseByTheirType)
{
    // The indices are positions after sorting. Both "-5" and "x" parse to 0, and since the sort
    // keeps equal values in order, "-5" comes first.
    EventDataT<unsigned long long>* unsignedEvent = MakeEvent<unsigned long long>({1}, 0.0f, 1.0f, "-5, 7,x");
    ASSERT_EQ(4u, unsignedEvent->GetThresholds().size());
    EXPECT_EQ(0u, unsignedEvent->GetThresholds()[1]) << "a negative piece";
    EXPECT_EQ(0u, unsignedEvent->GetThresholds()[2]) << "no digits";
    EXPECT_EQ(7u, unsignedEvent->GetThresholds()[3]) << "white space skipped";
    unsignedEvent->Release();

    // The piece " 3" stops at its space and gives 0, and "4e2" stops at the e and gives 4, so the
    // sorted values are -2.25, 0, 1.5, 4.
    EventDataT<float>* floatEvent = MakeEvent<float>({1.0f}, 0.0f, 1.0f, "1.5, 3,-2.25,4e2");
    const dynamic_array<float>& thresholds = floatEvent->GetThresholds();
    ASSERT_EQ(5u, thresholds.size());
    EXPECT_EQ(-2.25f, thresholds[1]);
    EXPECT_EQ(0.0f, thresholds[2]) << "the float parser skips no white space";
    EXPECT_EQ(1.5f, thresholds[3]);
    EXPECT_EQ(4.0f, thresholds[4]) << "no exponent";
    floatEvent->Release();

    EventDataT<int32_t>* intEvent = MakeEvent<int32_t>({1}, 0.0f, 1.0f, " 3,-4");
    ASSERT_EQ(3u, intEvent->GetThresholds().size());
    EXPECT_EQ(-2147483647, intEvent->GetThresholds()[0]);
    EXPECT_EQ(-4, intEvent->GetThresholds()[1]);
    EXPECT_EQ(3, intEvent->GetThresholds()[2]);
    intEvent->Release();
}

TEST_F(ContinuousEventDataTest, NaNLandsInTheFirstBin)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EventDataT<float>* event = MakeEvent<float>({nan}, 0.0f, 100.0f, "1,2");
    event->Update(m_Dispatcher, 1.0f);
    // The comparison with the sentinel is already false for NaN, so the search ends at index 0.
    EXPECT_EQ(1, event->GetBins()[0]);
    event->Release();
}

TEST_F(ContinuousEventDataTest, LargeIntegerSamplesDoNotWrapTheDeviationSum)
{
    // Squared deviations of samples at the ends of the range exceed 64 bits.
    EventDataT<unsigned long long>* wide = MakeEvent<unsigned long long>({0, 18446744073709551615ull, 0}, 0.0f, 100.0f);
    for (int i = 0; i < 3; ++i)
        wide->Update(m_Dispatcher, 1.0f);
    wide->Emit(m_Dispatcher);
    EXPECT_EQ(18446744073709551615ull, wide->GetDeviationSum()) << "clamped to the largest value, not wrapped";
    wide->Release();

    // The second difference is 4294967294, beyond 32 bits, and is taken in 64. The total of about
    // 1.23e19 would not fit a signed 64-bit sum either.
    EventDataT<int32_t>* narrow = MakeEvent<int32_t>({-2147483647, 2147483647, -2147483647}, 0.0f, 100.0f);
    for (int i = 0; i < 3; ++i)
        narrow->Update(m_Dispatcher, 1.0f);
    EXPECT_EQ(-2147483647, narrow->GetMin());
    EXPECT_EQ(2147483647, narrow->GetMax());
    narrow->Emit(m_Dispatcher);
    EXPECT_EQ(2147483647, narrow->GetDeviationSum());
    narrow->Release();

    // 64-bit samples a full range apart: their difference alone needs more than 64 bits.
    const int64_t most = std::numeric_limits<int64_t>::max();
    EventDataT<int64_t>* signedWide = MakeEvent<int64_t>({-most, most, -most}, 0.0f, 100.0f);
    for (int i = 0; i < 3; ++i)
        signedWide->Update(m_Dispatcher, 1.0f);
    EXPECT_EQ(-most, signedWide->GetMin());
    EXPECT_EQ(most, signedWide->GetMax());
    // The mean steps from -most to 0 and then to -(most / 3), which is negative but well above the
    // lowest sample.
    EXPECT_LT(signedWide->GetMean(), 0) << "the mean lies between the samples";
    EXPECT_GT(signedWide->GetMean(), -most);
    signedWide->Emit(m_Dispatcher);
    EXPECT_EQ(most, signedWide->GetDeviationSum());
    signedWide->Release();
}

// 64-bit events write their statistics and histogram keys as whole numbers.
TEST_F(ContinuousEventDataTest, SixtyFourBitEventsWriteWholeNumbers)
{
    // Sample and threshold both exceed 32 bits, so a narrowing anywhere on the way would show.
    EventDataT<int64_t>* event = MakeEvent<int64_t>({5000000000, -3}, 0.0f, 100.0f, "6000000000,-1");
    for (int i = 0; i < 2; ++i)
        event->Update(m_Dispatcher, 1.0f);
    ASSERT_EQ(event->GetThresholds().size(), 3u);
    EXPECT_EQ(event->GetThresholds()[2], 6000000000);
    // The step is 5000000003 / 2 = 2500000001 after truncation, and 5000000000 - 2500000001 =
    // 2499999999; the exact mean would be 2499999998.5.
    EXPECT_EQ(event->GetMean(), 2499999999) << "truncated steps";
    rapidjson::Document parameters(rapidjson::kObjectType);
    // Called without Emit, so the variance and collector time are still running totals; only the
    // minimum, maximum and histogram are checked.
    event->WriteStatistics(parameters, parameters.GetAllocator());
    EXPECT_EQ(parameters["max"].GetInt64(), 5000000000);
    EXPECT_EQ(parameters["min"].GetInt64(), -3);
    ASSERT_TRUE(parameters.HasMember("histogram")) << "thresholds given";
    event->Release();
}
} // namespace
