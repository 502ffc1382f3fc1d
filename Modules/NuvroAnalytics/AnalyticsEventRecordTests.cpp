#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace NuvroEngine::Analytics;

namespace
{
class AnalyticsEventRecordPool : public ::testing::Test
{
protected:
    AnalyticsEventRecordPool() { AnalyticsEventRecord::TrimPool(); }
    ~AnalyticsEventRecordPool() override { AnalyticsEventRecord::TrimPool(); }
};

TEST_F(AnalyticsEventRecordPool, AReleasedRecordIsTakenAgainEmptiedWithItsCapacity)
{
    AnalyticsEventRecord* record = AnalyticsEventRecord::Create();
    record->TypeNameText() = "analytics.appRunning.v1";
    record->JsonText().assign(300, 'j');
    record->SetFlags(5);
    record->SetVersionMarker(AnalyticsEventRecord::kLineFormat);
    record->SetOwner(this);
    record->AddRef();
    record->Release();
    EXPECT_EQ(AnalyticsEventRecord::CountPooled(), 0u) << "a record still held is not pooled";
    record->Release();
    EXPECT_EQ(AnalyticsEventRecord::CountPooled(), 1u);

    AnalyticsEventRecord* again = AnalyticsEventRecord::Create();
    EXPECT_EQ(again, record);
    EXPECT_EQ(AnalyticsEventRecord::CountPooled(), 0u);
    EXPECT_EQ(again->GetReferenceCount(), 1);
    EXPECT_TRUE(again->GetTypeName().empty());
    EXPECT_TRUE(again->GetJson().empty());
    EXPECT_TRUE(again->GetDispatcherText().empty());
    EXPECT_EQ(again->GetFlags(), 0);
    EXPECT_EQ(again->GetVersionMarker(), 0);
    EXPECT_EQ(again->GetOwner(), nullptr);
    EXPECT_GE(again->GetJson().capacity(), 300u);
    again->Release();
}

TEST_F(AnalyticsEventRecordPool, ThePoolIsBoundedAndGivesBackLargeTexts)
{
    std::vector<AnalyticsEventRecord*> records;
    for (size_t i = 0; i < AnalyticsEventRecord::kPoolCapacity + 5; ++i)
        records.push_back(AnalyticsEventRecord::Create());
    for (AnalyticsEventRecord* record : records)
        record->Release();
    EXPECT_EQ(AnalyticsEventRecord::CountPooled(), AnalyticsEventRecord::kPoolCapacity);
    AnalyticsEventRecord::TrimPool();
    EXPECT_EQ(AnalyticsEventRecord::CountPooled(), 0u);

    AnalyticsEventRecord* large = AnalyticsEventRecord::Create();
    large->JsonText().assign(AnalyticsEventRecord::kPooledTextCapacity + 1, 'x');
    large->Release();
    AnalyticsEventRecord* again = AnalyticsEventRecord::Create();
    ASSERT_EQ(again, large);
    EXPECT_LE(again->GetJson().capacity(), AnalyticsEventRecord::kPooledTextCapacity);
    again->Release();
}

TEST_F(AnalyticsEventRecordPool, RecordsReleasedByAWorkerReturnToThePool)
{
    // The dispatcher's worker drops the last reference while the main thread writes new
    // records from the pool.
    constexpr int kRecords = 200;
    std::vector<AnalyticsEventRecord*> records;
    for (int i = 0; i < kRecords; ++i)
    {
        AnalyticsEventRecord* record = AnalyticsEventRecord::Create();
        record->JsonText() = "{\"n\":" + std::to_string(i) + "}";
        records.push_back(record);
    }
    std::thread worker([&records] {
        for (AnalyticsEventRecord* record : records)
            record->Release();
    });
    for (int i = 0; i < kRecords; ++i)
    {
        AnalyticsEventRecord* record = AnalyticsEventRecord::Create();
        EXPECT_TRUE(record->GetJson().empty());
        record->JsonText() = "{}";
        record->Release();
    }
    worker.join();
    EXPECT_LE(AnalyticsEventRecord::CountPooled(), AnalyticsEventRecord::kPoolCapacity);
    EXPECT_GE(AnalyticsEventRecord::CountPooled(), 1u);
}
} // namespace
