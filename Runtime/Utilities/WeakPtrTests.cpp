#include "Runtime/Utilities/WeakPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
int s_Destroyed = 0;

struct Owner
{
    int value = 5;
};

class CountedRecord : public ThreadSharedObject<CountedRecord>
{
public:
    explicit CountedRecord(MemLabelId label) : ThreadSharedObject(label) {}
    ~CountedRecord() override { ++s_Destroyed; }
};
} // namespace

TEST(ThreadSharedObject, StartsWithTheCreatorsReferenceAndTheLastReleaseDestroysIt)
{
    s_Destroyed = 0;
    CountedRecord* record = NewThreadSharedObject<CountedRecord>(kMemDefault);
    EXPECT_EQ(1, record->GetRefCount());
    EXPECT_EQ(kMemDefault.identifier, record->GetMemoryLabel().identifier);
    record->AddRef();
    record->Release();
    EXPECT_EQ(0, s_Destroyed);
    EXPECT_EQ(1, record->GetRefCount());
    record->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(ThreadSharedObject, ReferencesTakenAndDroppedOnSeveralThreadsFreeItOnce)
{
    s_Destroyed = 0;
    CountedRecord* record = NewThreadSharedObject<CountedRecord>(kMemDefault);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([record] {
            for (int i = 0; i < 1000; ++i)
            {
                record->AddRef();
                record->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, record->GetRefCount());
    EXPECT_EQ(0, s_Destroyed);
    record->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(WeakPtr, ReadsTheOwnerUntilItGoesAwayAndKeepsTheRecordWhileHeld)
{
    Owner owner;
    auto* record = NewThreadSharedObject<WeakPtr<Owner>::SharedData>(kMemDefault, &owner);
    WeakPtr<Owner> first(record);
    WeakPtr<Owner> second = first;
    EXPECT_EQ(3, record->GetRefCount());
    EXPECT_EQ(&owner, second.Get());
    EXPECT_EQ(5, first.Get()->value);

    record->ClearObjectAndRelease();
    EXPECT_EQ(nullptr, first.Get());
    EXPECT_FALSE(second.IsAlive());
    EXPECT_EQ(2, record->GetRefCount());
    first = WeakPtr<Owner>();
    EXPECT_EQ(1, record->GetRefCount());
    EXPECT_EQ(nullptr, WeakPtr<Owner>().Get());
}
