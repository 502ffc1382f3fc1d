/*
 * Exercises the Remapper through its public calls: mapping both ways, ranges, exhaustion,
 * reserving room, and removal across pages. Expected IDs are plain numbers because a fresh
 * Remapper gives 2 first and counts up by two, so the order of calls within a test decides them.
 * The last test runs random operations against an ordered map that follows the same counting rule.
 */
#include "Runtime/Serialization/Remapper.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
int s_Exhausted = 0;
// Returns instead of ending the process, so a test can go on to see what the Remapper does after a
// refusal.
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
    // Negative path IDs are valid and get a positive ID like the others.
    EXPECT_EQ(remapper.GetInstanceID({0, -7}), 4);
    EXPECT_EQ(remapper.GetInstanceID({0, 1}), 2);
    PersistentObjectID id;
    ASSERT_TRUE(remapper.GetPersistentObjectID(4, id));
    EXPECT_EQ(id, (PersistentObjectID{0, -7}));
    EXPECT_FALSE(remapper.GetPersistentObjectID(6, id));
    // A failed lookup resets the output, so the object found for ID 4 does not linger in it.
    EXPECT_EQ(id, PersistentObjectID());
    remapper.Remove(2);
    // The freed ID 2 is not given again; the object gets the next new one, after 4.
    EXPECT_EQ(remapper.GetInstanceID({0, 1}), 6);
}

TEST(Remapper, PreallocatedRangesMapPathIDsDirectly)
{
    Remapper remapper;
    remapper.GetInstanceID({0, 1}); // 2
    ASSERT_TRUE(remapper.PreallocateRange(3, 10));
    // The start is the next ID after 2, and the end is 4 + 2 * 10.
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
        // Doubling this path ID and adding the start would overflow 64 bits, so it has to be
        // refused before any arithmetic on it.
        EXPECT_EQ(remapper.GetInstanceID({3, INT64_MAX / 2}), 0);
        EXPECT_EQ(log.Count("lies outside the instance-ID range of its file."), 3);
    }
    {
        // A batch gives what one call at a time gives, refusals and their errors included.
        const int64_t pathIDs[] = {0, 7, 10, 11, -1, INT64_MAX / 2};
        int32_t instanceIDs[6] = {};
        LogCapture log;
        remapper.GetInstanceIDs(3, pathIDs, 6, instanceIDs);
        // Path IDs 0 and 10 are the two ends of the range, 4 and 24; 11 is the first one past it.
        EXPECT_EQ(std::vector<int32_t>(instanceIDs, instanceIDs + 6), (std::vector<int32_t>{4, 18, 24, 0, 0, 0}));
        EXPECT_EQ(log.Count("lies outside the instance-ID range of its file."), 3);
    }
    remapper.ClearRange();
    // With the range cleared, the same object takes the ordinary path and gets the first ID after
    // the range's end of 24.
    EXPECT_EQ(remapper.GetInstanceID({3, 7}), 26);
}

TEST(Remapper, ExhaustionStopsThroughTheHookAndCraftedRangesAreRefused)
{
    SetInstanceIDExhaustedHook(&CountExhausted);
    s_Exhausted = 0;
    Remapper remapper;
    LogCapture log;
    // With no IDs given yet, the largest path ID that fits is 0x3FFFFFFE. The first value is just
    // above that, and the other two would overflow 64 bits if doubled.
    for (int64_t largest : {int64_t(0x40000000), INT64_MAX, INT64_MAX / 2 + 1})
    {
        EXPECT_FALSE(remapper.PreallocateRange(1, largest)) << largest;
        EXPECT_EQ(remapper.GetHighestInstanceID(), 0);
    }
    // A refused range only logs an error; it does not run the hook.
    EXPECT_EQ(s_Exhausted, 0);
    // Leaves m_Highest one below the limit, too little for another step of two.
    ASSERT_TRUE(remapper.ReserveInstanceIDs(0x7FFFFFFE));
    EXPECT_FALSE(remapper.ReserveInstanceIDs(2));
    EXPECT_EQ(s_Exhausted, 1);
    EXPECT_TRUE(log.Contains("The highest instance ID in the Remapper has overflown. The application will now exit."));

    // A stored object met once the IDs are out gets none, and keeps none for later.
    EXPECT_EQ(remapper.GetInstanceID({2, 9}), 0);
    EXPECT_EQ(remapper.GetInstanceID({2, 9}), 0);
    // Both calls for the same object reached the hook, on top of the direct reservation. Had the
    // first one left a 0 in the map, the second would have found it and the count would be 2.
    EXPECT_EQ(s_Exhausted, 3);
    PersistentObjectID id;
    EXPECT_FALSE(remapper.GetPersistentObjectID(0, id));
    // The hook is shared by the whole process, so the default has to be back before other tests
    // run.
    SetInstanceIDExhaustedHook(nullptr);
}

TEST(Remapper, RoomMadeForNewIDsKeepsTheMappedOnes)
{
    Remapper remapper;
    for (int64_t pathID = 1; pathID <= 100; ++pathID)
        remapper.GetInstanceID({0, pathID});
    // Covers no room at all, less than the 100 entries already held, and far more.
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
    // A second file continues the same count: the first 100 objects used the IDs up to 200, so
    // this one starts at 202.
    for (int64_t pathID = 1; pathID <= 5000; ++pathID)
        EXPECT_EQ(remapper.GetInstanceID({1, pathID}), 200 + 2 * pathID);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10200);
}

TEST(Remapper, IDsAcrossManyPagesAndRemovalsMapBothWays)
{
    Remapper remapper;
    // 5000 IDs: 2 .. 10000, several pages of them.
    for (int64_t pathID = 1; pathID <= 5000; ++pathID)
        ASSERT_EQ(remapper.GetInstanceID({0, pathID}), 2 * pathID);
    // The IDs of whole pages and a few others go; a preallocated range leaves a gap.
    for (int32_t instanceID = 2; instanceID <= 10000; instanceID += 2)
        if ((instanceID >= 2048 && instanceID < 4096) || instanceID == 6000 || instanceID == 10000)
            remapper.Remove(instanceID);
    // The slot is already empty, so the second removal must not lower the page's live count again.
    remapper.Remove(6000); // twice
    // ID 3 shares slot 1 with ID 2, which has to survive; the case table checks that it does.
    remapper.Remove(3);    // never handed out
    // Takes 10002 to 10202, so the next single ID is 10204.
    ASSERT_TRUE(remapper.PreallocateRange(5, 100));
    remapper.ClearRange();
    EXPECT_EQ(remapper.GetInstanceID({1, 1}), 10204);

    struct Case
    {
        int32_t instanceID;
        bool mapped;
        PersistentObjectID id;
    };
    // IDs 2048 to 4094 are slots 1024 to 2047, exactly four pages of 256, and those pages lose
    // their slots. 2046 and 4096 are their neighbours on either side. 10102 falls in the same page
    // as 10204, in a slot that was never filled.
    const Case cases[] = {
        {2, true, {0, 1}},
        {2046, true, {0, 1023}},
        {2048, false, {}},
        {4094, false, {}},
        {4096, true, {0, 2048}},
        {5998, true, {0, 2999}},
        {6000, false, {}},
        {9998, true, {0, 4999}},
        {10000, false, {}},
        {10102, false, {}}, // inside the cleared range
        {10204, true, {1, 1}},
        {10206, false, {}}, // not yet handed out
        {3, false, {}},
        {0, false, {}},
        {-2, false, {}},
        {INT32_MAX, false, {}},
    };
    for (const Case& c : cases)
    {
        PersistentObjectID id;
        EXPECT_EQ(c.mapped, remapper.GetPersistentObjectID(c.instanceID, id)) << c.instanceID;
        EXPECT_EQ(c.id, id) << c.instanceID;
    }
    // A removed object gets a new ID when met again; the others keep theirs.
    EXPECT_EQ(remapper.GetInstanceID({0, 1024}), 10206);
    EXPECT_EQ(remapper.GetInstanceID({0, 3000}), 10208);
    // This neighbour of the removed pages still has its first ID, so the lookup uses up no new
    // one.
    EXPECT_EQ(remapper.GetInstanceID({0, 2048}), 4096);
    PersistentObjectID id;
    ASSERT_TRUE(remapper.GetPersistentObjectID(10206, id));
    EXPECT_EQ(id, (PersistentObjectID{0, 1024}));

    // The last page emptied and then given IDs again.
    Remapper emptied;
    EXPECT_EQ(emptied.GetInstanceID({0, 1}), 2);
    EXPECT_EQ(emptied.GetInstanceID({0, 2}), 4);
    emptied.Remove(2);
    emptied.Remove(4);
    EXPECT_FALSE(emptied.GetPersistentObjectID(4, id));
    // ID 6 is slot 3, in the same page whose slots were freed, so the page's entry is given new
    // slots and not doubled.
    EXPECT_EQ(emptied.GetInstanceID({0, 2}), 6);
    ASSERT_TRUE(emptied.GetPersistentObjectID(6, id));
    EXPECT_EQ(id, (PersistentObjectID{0, 2}));
    // The new slots start out empty, so the removed IDs do not come back with them.
    EXPECT_FALSE(emptied.GetPersistentObjectID(2, id));
}

// Random meetings (one or a few at once), removals and reservations against a plain model: an ordered map from
// stored object to ID, new IDs counting up by two. Files 0 and 1 are reserved for closely
// numbered path IDs, file 2 for far-apart ones, and path IDs run past every reservation.
TEST(Remapper, MeetingsRemovalsAndReservationsMatchAPlainMap)
{
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 random(12345);
    Remapper remapper;
    std::map<PersistentObjectID, int32_t> model;
    int32_t highest = 0;
    // Plays the part of GetInstanceID in the model: returns the known ID or assigns the next one.
    // Each lookup must therefore reach both sides, in the same order.
    const auto expect = [&](const PersistentObjectID& id) {
        auto found = model.find(id);
        if (found != model.end())
            return found->second;
        highest += 2;
        model.emplace(id, highest);
        return highest;
    };
    const auto check = [&](const PersistentObjectID& id) { ASSERT_EQ(expect(id), remapper.GetInstanceID(id)) << id.fileIndex << " " << id.pathID; };
    for (int step = 0; step < 20000; ++step)
    {
        const int action = int(random() % 100);
        const int32_t fileIndex = int32_t(random() % 3);
        if (action < 2)
        {
            const size_t count = random() % 300;
            // Values below 400 always pass the close-numbering test, even with a count of 0, while
            // 1 << 40 always fails it. So files 0 and 1 get arrays and file 2 stays in the map.
            const int64_t largest = fileIndex == 2 ? int64_t(1) << 40 : int64_t(random() % 400);
            remapper.ReserveForNewIDsOfFile(fileIndex, largest, count);
        }
        else if (action < 20 && !model.empty())
        {
            auto victim = model.begin();
            std::advance(victim, random() % model.size());
            remapper.Remove(victim->second);
            model.erase(victim);
        }
        else if (action < 30)
        {
            // A few path IDs of one file at once, a repeated one among them.
            int64_t pathIDs[4] = {int64_t(random() % 600) - 20, int64_t(random() % 600), 0, int64_t(random() % 600)};
            // A repeat must give the ID its first appearance got, even when that ID was made
            // earlier in the same batch.
            pathIDs[2] = pathIDs[0];
            if (fileIndex == 2)
                for (int64_t& pathID : pathIDs)
                    pathID *= int64_t(1) << 30;
            int32_t instanceIDs[4] = {};
            remapper.GetInstanceIDs(fileIndex, pathIDs, 4, instanceIDs);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(expect(PersistentObjectID{fileIndex, pathIDs[i]}), instanceIDs[i]) << fileIndex << " " << pathIDs[i];
        }
        else
        {
            // Runs from -20 to 579: negative ones never fit an array, and those from 400 up lie
            // past any reservation. Some IDs thus start in the map and move once an array grows
            // over them.
            int64_t pathID = int64_t(random() % 600) - 20;
            if (fileIndex == 2)
                pathID *= int64_t(1) << 30;
            check(PersistentObjectID{fileIndex, pathID});
            // A fatal assertion inside the lambda leaves only the lambda, so the loop has to stop
            // itself.
            if (HasFatalFailure())
                return;
        }
    }
    // After all the steps, each surviving object must map both ways, wherever its ID is kept by
    // then.
    for (const auto& [id, instanceID] : model)
    {
        PersistentObjectID back;
        ASSERT_TRUE(remapper.GetPersistentObjectID(instanceID, back)) << instanceID;
        EXPECT_EQ(id, back);
        EXPECT_EQ(instanceID, remapper.GetInstanceID(id));
    }
    PersistentObjectID none;
    // The ID after the model's highest must be unknown, so the Remapper has not handed out more
    // than the model.
    EXPECT_FALSE(remapper.GetPersistentObjectID(highest + 2, none));
}
