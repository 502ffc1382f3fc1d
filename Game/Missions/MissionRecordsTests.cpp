// The timed event definition's defaults and shown title, the copies of the mission
// records, and the entry's lazy counters, start stamp, reset and clone.

#include "Game/Missions/TimedEventDefinition.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;

// The records are script objects, so a runtime domain must exist before the first New; each test
// starts its own and shuts it down afterwards.
class MissionRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Mission records tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(MissionRecordsTest, ANewTimedEventHasNoIdNoPrerequisitesAndEmptyTexts)
{
    Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
    // The unset value is -1 rather than 0, so a missing id or prerequisite cannot be mistaken for
    // id 0.
    EXPECT_EQ(-1, event->get_Id());
    EXPECT_EQ(-1, event->get_RequiredMissionId());
    EXPECT_EQ(-1, event->get_PrerequisiteEventId());
    EXPECT_EQ(0, event->get_Name()->Length());
    EXPECT_EQ(0, event->get_DescriptionKey()->Length());
    EXPECT_FALSE(event->get_Repeatable());
    event->Name = System::String::New("Night market");
    EXPECT_EQ("Night market", event->ShownTitle()->ToUtf8()) << "an empty title key shows the name as it is";
}

// Each change is made through the copy and then looked for in the original, which must still hold
// its own values.
TEST_F(MissionRecordsTest, CopiesOfMissionEntriesAreIndependent)
{
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(4);
    // Two slots, both zero: the original's first slot must still read 0 after the copy's is set to
    // 9.
    entry->TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(2);
    entry->CreditedIds = ScriptRuntime::New<Game::Missions::MissionEntry::IntList>();
    entry->CreditedIds->Add(3);
    entry->GetVisitedKeys()->Add(System::String::New("Smith"));
    Ref<Game::Missions::MissionEntry> copy = entry->Copy();
    (*copy->TypeZeroProgress)[0] = 9;
    copy->CreditedIds->Add(5);
    // A count of 1 shows that "Smith" was carried over. Adding "Baker" then makes two keys in the
    // copy, while the original must stay at one.
    ASSERT_EQ(1, copy->GetVisitedKeys()->Count());
    copy->GetVisitedKeys()->Add(System::String::New("Baker"));
    EXPECT_EQ(4, copy->Id);
    EXPECT_EQ(0, (*entry->TypeZeroProgress)[0]);
    EXPECT_EQ(1, entry->CreditedIds->Count());
    EXPECT_EQ(1, entry->GetVisitedKeys()->Count());
}
TEST_F(MissionRecordsTest, AnEntrysCountersAreMadeEmptyOnFirstAccessAndKeptAfter)
{
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(4);
    ASSERT_NE(nullptr, entry->get_CountedIds().Get());
    EXPECT_EQ(0, entry->get_CountedIds()->Count());
    // Added through the getter and counted through the field, which shows that the getter stored
    // the list it made rather than handing out a temporary one.
    entry->get_CountedIds()->Add(93);
    EXPECT_EQ(1, entry->CreditedIds->Count()) << "the same list as the credited ids";
    // The collected keys and the visited keys are one list under two names, so a key added through
    // one is counted through the other.
    entry->get_CollectedKeys()->Add(System::String::New("Smith"));
    EXPECT_EQ(1, entry->GetVisitedKeys()->Count());
    EXPECT_EQ(0, entry->get_TaskCounts()->Length());
    EXPECT_EQ(0, entry->get_RequirementCounts()->Length());
    entry->set_TaskCounts(ScriptRuntime::NewArray<int32_t>(3));
    entry->set_RequirementCounts(ScriptRuntime::NewArray<int32_t>(2));
    EXPECT_EQ(3, entry->get_TaskCounts()->Length());
    EXPECT_EQ(2, entry->get_RequirementCounts()->Length());
    // Compares the objects themselves: the getter must hand back the very array that was set, not
    // a copy of it.
    EXPECT_EQ(entry->TypeFourProgress.Get(), entry->get_TaskCounts().Get());

    // The arrays of 3 and 2 slots must fall back to length 0 and the counted id must go. The
    // collected "Smith" is not checked, because the reset leaves visited keys alone.
    entry->ResetProgress();
    EXPECT_EQ(0, entry->get_CountedIds()->Count());
    EXPECT_EQ(0, entry->get_TaskCounts()->Length());
    EXPECT_EQ(0, entry->get_RequirementCounts()->Length());
}

TEST_F(MissionRecordsTest, TheStartIsStampedOnceAndACloneKeepsTheFlagsButNotTheCollections)
{
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(16);
    // Added before the first stamp, so that the stamping has a key to remove.
    entry->GetVisitedKeys()->Add(System::String::New("Smith"));
    entry->EnsureStartTime();
    const std::string stamp = entry->StartStamp->ToUtf8();
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(0, entry->GetVisitedKeys()->Count()) << "stamping the start empties the collected keys";
    entry->GetVisitedKeys()->Add(System::String::New("Baker"));
    // The surviving "Baker" is the stronger proof that nothing was stamped again, since two stamps
    // taken close together could hold equal ticks.
    entry->EnsureStartTime();
    EXPECT_EQ(stamp, entry->StartStamp->ToUtf8()) << "a stamped entry keeps its stamp";
    EXPECT_EQ(1, entry->GetVisitedKeys()->Count());

    entry->Progress = 7;
    // Leaves IsCompleted and IsAcknowledged clear, so the checks on the clone cover both set and
    // unset flags.
    entry->IsStarted = entry->IsMet = entry->IsTracked = entry->IsDaily = entry->completedDirectly = true;
    // Gives the original a counted id and sized task counts, so the clone's empty ones cannot come
    // from an entry that had none.
    entry->get_CountedIds()->Add(3);
    entry->set_TaskCounts(ScriptRuntime::NewArray<int32_t>(2));
    Ref<Game::Missions::MissionEntry> clone = entry->Clone();
    EXPECT_EQ(16, clone->Id);
    EXPECT_EQ(7, clone->Progress);
    EXPECT_TRUE(clone->IsStarted && clone->IsMet && clone->IsTracked && clone->IsDaily && clone->completedDirectly);
    EXPECT_FALSE(clone->IsCompleted || clone->IsAcknowledged);
    EXPECT_EQ(0, clone->get_CountedIds()->Count());
    EXPECT_EQ(0, clone->get_TaskCounts()->Length());
    EXPECT_EQ(0, clone->GetVisitedKeys()->Count());
    // Both lists exist by now, so this compares two real objects: ids counted on the clone do not
    // reach the original.
    EXPECT_NE(entry->CreditedIds.Get(), clone->CreditedIds.Get());
}
} // namespace
