#include "Runtime/Serialization/Remapper.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

namespace
{
int s_Exhausted = 0;
void CountExhausted()
{
    ++s_Exhausted;
}
}

TEST(Remapper, StoredObjectsGetPositiveEvenIDsBothWays)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetInstanceID({-1, 5}), 0);
    EXPECT_EQ(remapper.GetInstanceID({0, 1}), 2);
    EXPECT_EQ(remapper.GetInstanceID({0, -7}), 4);
    EXPECT_EQ(remapper.GetInstanceID({0, 1}), 2);
    PersistentObjectID id;
    ASSERT_TRUE(remapper.GetPersistentObjectID(4, id));
    EXPECT_EQ(id, (PersistentObjectID{0, -7}));
    EXPECT_FALSE(remapper.GetPersistentObjectID(6, id));
    EXPECT_EQ(id, PersistentObjectID());
    remapper.Remove(2);
    EXPECT_EQ(remapper.GetInstanceID({0, 1}), 6);
}

TEST(Remapper, PreallocatedRangesMapPathIDsDirectly)
{
    Remapper remapper;
    remapper.GetInstanceID({0, 1}); // 2
    ASSERT_TRUE(remapper.PreallocateRange(3, 10));
    EXPECT_EQ(remapper.GetRangeStart(), 4);
    EXPECT_EQ(remapper.GetRangeEnd(), 24);
    EXPECT_EQ(remapper.GetInstanceID({3, 7}), 18);
    PersistentObjectID id;
    ASSERT_TRUE(remapper.GetPersistentObjectID(18, id));
    EXPECT_EQ(id, (PersistentObjectID{3, 7}));
    {
        // Path IDs the range does not cover are refused, not wrapped.
        LogCapture log;
        EXPECT_EQ(remapper.GetInstanceID({3, 11}), 0);
        EXPECT_EQ(remapper.GetInstanceID({3, -1}), 0);
        EXPECT_EQ(remapper.GetInstanceID({3, INT64_MAX / 2}), 0);
        EXPECT_EQ(log.Count("lies outside the instance-ID range of its file."), 3);
    }
    remapper.ClearRange();
    EXPECT_EQ(remapper.GetInstanceID({3, 7}), 26);
}

TEST(Remapper, ExhaustionStopsThroughTheHookAndCraftedRangesAreRefused)
{
    SetInstanceIDExhaustedHook(&CountExhausted);
    s_Exhausted = 0;
    Remapper remapper;
    LogCapture log;
    for (int64_t largest : {int64_t(0x40000000), INT64_MAX, INT64_MAX / 2 + 1})
    {
        EXPECT_FALSE(remapper.PreallocateRange(1, largest)) << largest;
        EXPECT_EQ(remapper.GetHighestInstanceID(), 0);
    }
    EXPECT_EQ(s_Exhausted, 0);
    ASSERT_TRUE(remapper.ReserveInstanceIDs(0x7FFFFFFE));
    EXPECT_FALSE(remapper.ReserveInstanceIDs(2));
    EXPECT_EQ(s_Exhausted, 1);
    EXPECT_TRUE(log.Contains("The highest instance ID in the Remapper has overflown. The application will now exit."));

    // A stored object met once the IDs are out gets none, and keeps none for later.
    EXPECT_EQ(remapper.GetInstanceID({2, 9}), 0);
    EXPECT_EQ(remapper.GetInstanceID({2, 9}), 0);
    EXPECT_EQ(s_Exhausted, 3);
    PersistentObjectID id;
    EXPECT_FALSE(remapper.GetPersistentObjectID(0, id));
    SetInstanceIDExhaustedHook(nullptr);
}

TEST(Remapper, RoomMadeForNewIDsKeepsTheMappedOnes)
{
    Remapper remapper;
    for (int64_t pathID = 1; pathID <= 100; ++pathID)
        remapper.GetInstanceID({0, pathID});
    for (size_t count : {size_t(0), size_t(10), size_t(5000)})
    {
        remapper.ReserveForNewIDs(count);
        for (int64_t pathID = 1; pathID <= 100; ++pathID)
        {
            EXPECT_EQ(remapper.GetInstanceID({0, pathID}), 2 * pathID) << count;
            PersistentObjectID id;
            ASSERT_TRUE(remapper.GetPersistentObjectID(int32_t(2 * pathID), id));
            EXPECT_EQ(id, (PersistentObjectID{0, pathID}));
        }
    }
    for (int64_t pathID = 1; pathID <= 5000; ++pathID)
        EXPECT_EQ(remapper.GetInstanceID({1, pathID}), 200 + 2 * pathID);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10200);
}
