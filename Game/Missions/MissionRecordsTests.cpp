// The timed event definition's defaults and shown title, and the copies of the mission
// records.

#include "Game/Missions/TimedEventDefinition.h"

#include <gtest/gtest.h>

#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;

class MissionRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Mission records tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(MissionRecordsTest, ANewTimedEventHasNoIdNoPrerequisitesAndEmptyTexts)
{
    Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
    EXPECT_EQ(-1, event->get_Id());
    EXPECT_EQ(-1, event->get_RequiredMissionId());
    EXPECT_EQ(-1, event->get_PrerequisiteEventId());
    EXPECT_EQ(0, event->get_Name()->Length());
    EXPECT_EQ(0, event->get_DescriptionKey()->Length());
    EXPECT_FALSE(event->get_Repeatable());
    event->Name = System::String::New("Night market");
    EXPECT_EQ("Night market", event->ShownTitle()->ToUtf8()) << "an empty title key shows the name as it is";
}

TEST_F(MissionRecordsTest, CopiesOfMissionEntriesAreIndependent)
{
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(4);
    entry->TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(2);
    entry->CreditedIds = ScriptRuntime::New<Game::Missions::MissionEntry::IntList>();
    entry->CreditedIds->Add(3);
    entry->GetVisitedKeys()->Add(System::String::New("Smith"));
    Ref<Game::Missions::MissionEntry> copy = entry->Copy();
    (*copy->TypeZeroProgress)[0] = 9;
    copy->CreditedIds->Add(5);
    ASSERT_EQ(1, copy->GetVisitedKeys()->Count());
    copy->GetVisitedKeys()->Add(System::String::New("Baker"));
    EXPECT_EQ(4, copy->Id);
    EXPECT_EQ(0, (*entry->TypeZeroProgress)[0]);
    EXPECT_EQ(1, entry->CreditedIds->Count());
    EXPECT_EQ(1, entry->GetVisitedKeys()->Count());
}
} // namespace
