// The mission list's look-ups and counters, and the player data's mission lifecycle as
// the list's definitions drive it: starts that create nothing, claims of a follow-up that
// is finished already, tracking when the last entry goes, and claims that happen once.

#include "Game/Missions/Model/MissionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Missions/Model/MissionListServices.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionList;
using Game::Missions::MissionListServices;
using ScriptRuntime::Ref;
namespace MissionKind = Game::Missions::MissionKind;

// Kept outside the fixture because the handler is a plain function and has no fixture object to
// write to. It outlives each test, so SetUp clears it.
std::vector<int32_t> s_Tracked;
void NoteTracked(int32_t id)
{
    s_Tracked.push_back(id);
}

// Installs services over an empty mission list, so that the player data under test finds just the
// missions a test adds.
class MissionListTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        m_List = ScriptRuntime::New<MissionList>();
        // The services hold a reference to the same list object, so missions added through m_List
        // later are visible to them at once.
        m_Services = std::make_unique<MissionListServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        s_Tracked.clear();
    }
    void TearDown() override
    {
        // Install was given a bare pointer, so the services are uninstalled before they are
        // destroyed. The base fixture is torn down last, in the reverse of SetUp.
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        m_List = nullptr;
        PlayerDataTestFixture::TearDown();
    }
    // Adds straight to the chosen list, so unlike AddRuntimeMission it does not replace a mission
    // of the same id. The returned reference is the stored object, which lets a test set more
    // fields after the add.
    Ref<MissionDefinition> Add(int32_t id, int32_t kind, int32_t category = 0, bool runtime = false)
    {
        Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
        mission->id = id;
        mission->kind = kind;
        mission->category = category;
        mission->title = System::String::New("Mission " + std::to_string(id));
        (runtime ? m_List->runtimeMissions : m_List->missions)->Add(mission);
        return mission;
    }

    Ref<MissionList> m_List;
    std::unique_ptr<MissionListServices> m_Services;
};

TEST_F(MissionListTest, AnAuthoredMissionWinsOverARuntimeOneOfTheSameId)
{
    const Ref<MissionDefinition> authored = Add(4, MissionKind::kCountedEvent);
    const Ref<MissionDefinition> daily = Add(4, MissionKind::kTaskList, 1, true);
    const Ref<MissionDefinition> onlyDaily = Add(16, MissionKind::kTaskList, 1, true);
    EXPECT_EQ(authored.Get(), m_List->GetMission(4).Get());
    EXPECT_EQ(onlyDaily.Get(), m_List->GetMission(16).Get());
    EXPECT_EQ(nullptr, m_List->GetMission(19).Get());
    EXPECT_FALSE(m_List->Contains(19));
    // Only the daily mission 4 goes, leaving 16 as the one run-time mission, and the authored 4 is
    // still found.
    m_List->RemoveRuntimeMission(4);
    EXPECT_EQ(1, m_List->runtimeMissions->Count());
    EXPECT_EQ(authored.Get(), m_List->GetMission(4).Get());
    // The replacement shares id 16 with the mission already there. The count staying at 1 and the
    // pointer check together show a swap, not a second entry hidden behind the first.
    Ref<MissionDefinition> replacement = ScriptRuntime::New<MissionDefinition>();
    replacement->id = 16;
    m_List->AddRuntimeMission(replacement);
    EXPECT_EQ(1, m_List->runtimeMissions->Count()) << "a daily mission of the same id replaces the old one";
    EXPECT_EQ(replacement.Get(), m_List->GetMission(16).Get());
}

TEST_F(MissionListTest, AMissionsShapeNamesItsOwnConversationOrNone)
{
    const Ref<MissionDefinition> talking = Add(8, MissionKind::kCollectRequirements);
    Ref<NuvroEngine::ScriptableObject> conversation = NuvroEngine::ScriptableObject::CreateInstance<NuvroEngine::ScriptableObject>();
    conversation->set_name(System::String::New("HarbourArrival"));
    talking->linkedAsset = conversation;
    Add(9, MissionKind::kCollectRequirements);
    // One shape serves all three queries, so the empty name for mission 9 also shows that the name
    // read for mission 8 does not linger.
    Game::Missions::MissionShape shape;
    ASSERT_TRUE(m_Services->FindMission(8, shape));
    EXPECT_EQ("HarbourArrival", shape.conversationName);
    ASSERT_TRUE(m_Services->FindMission(9, shape));
    EXPECT_EQ("", shape.conversationName);
    // The mission's linkedAsset still refers to the conversation after this, so the case differs
    // from a link that was never set.
    NuvroEngine::Object::DestroyImmediate(conversation.Get());
    ASSERT_TRUE(m_Services->FindMission(8, shape));
    EXPECT_EQ("", shape.conversationName) << "a destroyed conversation is none";
}

TEST_F(MissionListTest, ListsByCategoryAndGroupAndTheSerials)
{
    // The authored list becomes 1, 2, 5 and the run-time list 3. Category 1 then holds 2, 5 and 3,
    // and missions 1 and 5 keep the default group.
    Add(1, 0, 0);
    Add(2, 0, 1)->groupNumber = 7;
    Add(3, 0, 1, true)->groupNumber = 7;
    Add(5, 0, 1);
    EXPECT_EQ(3, m_List->GetByCategory(1)->Count());
    EXPECT_EQ(2, m_List->GetSideMissions(false)->Count());
    const Ref<MissionList::MissionDefinitionList> side = m_List->GetSideMissions(true);
    ASSERT_EQ(3, side->Count());
    // The order is 2, 5, 3: although 3 was added before 5, it comes last because the authored list
    // is copied first.
    EXPECT_EQ(3, (*side)[2]->id) << "run-time missions follow the authored ones";
    EXPECT_EQ(1, m_List->CountByGroup(7)) << "groups count only authored missions";
    // Missions 1 and 5 are the two in the default group 54.
    EXPECT_EQ(2, m_List->CountByGroup(54));
    EXPECT_EQ((std::vector<int32_t>{2, 5}), m_Services->KindOneMissionIds());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 5}), m_Services->MissionIds()) << "the authored missions only";
    EXPECT_EQ(0, m_List->NextSerialA());
    EXPECT_EQ(1, m_List->NextSerialA());
    // NextSerialC still gives 0 after two calls of NextSerialA, so the counters do not share
    // state.
    EXPECT_EQ(0, m_List->NextSerialC());
}

TEST_F(MissionListTest, TheDistrictAndUnlockItemLookUpsGiveTheFirstRecordOfTheId)
{
    auto district = [](int32_t id) {
        Ref<Game::Missions::DistrictRecord> record = ScriptRuntime::New<Game::Missions::DistrictRecord>();
        record->id = id;
        return record;
    };
    auto item = [](int32_t id) {
        Ref<Game::Missions::UnlockItemRecord> record = ScriptRuntime::New<Game::Missions::UnlockItemRecord>();
        record->id = id;
        return record;
    };
    EXPECT_EQ(nullptr, m_List->FindDistrict(0).Get()) << "a new list holds no records";
    const Ref<Game::Missions::DistrictRecord> first = district(2);
    // Districts() hands out the list's own reference, so the Add changes the list that
    // FindDistrict searches.
    m_List->Districts()->Add(district(1));
    m_List->Districts()->Add(first);
    // A second record with id 2 follows the first; comparing pointers tells them apart, which
    // comparing ids could not.
    m_List->Districts()->Add(district(2));
    EXPECT_EQ(first.Get(), m_List->FindDistrict(2).Get());
    EXPECT_EQ(nullptr, m_List->FindDistrict(3).Get());
    const Ref<Game::Missions::UnlockItemRecord> firstItem = item(40);
    m_List->UnlockItems()->Add(firstItem);
    m_List->UnlockItems()->Add(item(40));
    EXPECT_EQ(firstItem.Get(), m_List->FindUnlockItem(40).Get());
    // Id 2 exists among the districts but not among the unlock items.
    EXPECT_EQ(nullptr, m_List->FindUnlockItem(2).Get()) << "the two lists are apart";
}

TEST_F(MissionListTest, AStartOfAStartedOrFinishedMissionCreatesNothing)
{
    Add(4, MissionKind::kCountedEvent);
    Add(16, MissionKind::kCountedEvent);
    m_Data->StartMission(4, PlayerData::MissionStart::Ordinary);
    // The 2 serves as a mark: an entry created afresh by the second start would not carry it.
    m_Data->FindEntry(4)->Progress = 2;
    m_Data->StartMission(4, PlayerData::MissionStart::Ordinary);
    ASSERT_EQ(1, m_Data->get_ActiveMissions()->Count());
    EXPECT_EQ(2, m_Data->FindEntry(4)->Progress) << "the existing entry keeps its counters";
    // Mission 16 is completed without having been started. The finished count is taken afterwards,
    // so the start that follows must leave it unchanged.
    m_Data->CompleteMissionNow(16, false);
    const int32_t finished = m_Data->get_CompletedMissions()->Count();
    m_Data->StartMission(16, PlayerData::MissionStart::Ordinary);
    EXPECT_EQ(nullptr, m_Data->FindEntry(16).Get());
    EXPECT_EQ(finished, m_Data->get_CompletedMissions()->Count());
}

TEST_F(MissionListTest, ACollectionOrTaskEntryIsSizedByItsDefinition)
{
    Ref<MissionDefinition> collection = Add(4, MissionKind::kCollectRequirements);
    // The slots are never filled, because only the array's length decides how many counters an
    // entry gets.
    collection->requirements = ScriptRuntime::NewArray<Ref<Game::Missions::MissionRequirement>>(2);
    Ref<MissionDefinition> tasks = Add(16, MissionKind::kTaskList);
    tasks->tasks = ScriptRuntime::NewArray<Ref<Game::Missions::MissionTask>>(3);
    // This task list is given no tasks. Its entry must still get an array, of length 0, and not a
    // null one.
    Add(19, MissionKind::kTaskList);
    m_Data->StartMission(4, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(16, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(19, PlayerData::MissionStart::Ordinary);
    EXPECT_EQ(2, m_Data->FindEntry(4)->TypeZeroProgress->Length());
    EXPECT_EQ(3, m_Data->FindEntry(16)->TypeFourProgress->Length());
    ASSERT_NE(nullptr, m_Data->FindEntry(19)->TypeFourProgress.Get());
    EXPECT_EQ(0, m_Data->FindEntry(19)->TypeFourProgress->Length());
}

// A mission that counts other missions takes credit at its own start for those already met. Of the
// listed 93, 94 and 98, the first two are met but unclaimed, so progress starts at 2 of 3.
TEST_F(MissionListTest, ACompleteMissionsStartCountsTheMetUnclaimedListedMissionsOnly)
{
    for (int32_t id : {93, 94, 98, 101})
        Add(id, MissionKind::kCountedEvent);
    Ref<MissionDefinition> chain = Add(119, MissionKind::kCompleteMissions);
    for (int32_t id : {93, 94, 98})
        chain->idList->Add(id);
    chain->targetCount = 3;
    // Completing 98 before 119 starts makes it a claimed mission rather than a met one, which is
    // why it earns no credit.
    m_Data->CompleteMissionNow(98, false);
    m_Data->StartMission(93, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(94, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(101, PlayerData::MissionStart::Ordinary);
    // The flag is set directly, which makes the missions met while their entries stay active.
    m_Data->FindEntry(93)->IsMet = true;
    m_Data->FindEntry(94)->IsMet = true;
    m_Data->FindEntry(101)->IsMet = true;
    m_Data->StartMission(119, PlayerData::MissionStart::Ordinary);
    const Ref<Game::Missions::MissionEntry> entry = m_Data->FindEntry(119);
    ASSERT_NE(nullptr, entry.Get());
    EXPECT_EQ(2, entry->Progress) << "98 was claimed before the start and 101 is not listed";
    ASSERT_NE(nullptr, entry->CreditedIds.Get());
    // A count of 2 together with the two Contains checks leaves no room for 98 or 101.
    EXPECT_EQ(2, entry->CreditedIds->Count());
    EXPECT_TRUE(entry->CreditedIds->Contains(93));
    EXPECT_TRUE(entry->CreditedIds->Contains(94));
}

TEST_F(MissionListTest, AClaimWhoseFollowUpIsFinishedStartsNothingAndTheLastClaimUntracks)
{
    Add(4, MissionKind::kCountedEvent)->nextMissionId = 16;
    Add(16, MissionKind::kCountedEvent);
    // The follow-up is finished first, so the claim of 4 has a next mission that must not be
    // started again.
    m_Data->CompleteMissionNow(16, false);
    m_Data->StartMission(4, PlayerData::MissionStart::Ordinary);
    // The only active entry has to be tracked at this point, or its claim would not show what
    // happens to tracking.
    ASSERT_TRUE(m_Data->FindEntry(4)->IsTracked);
    // The handler is added after the start, so the ids it notes come from the claim alone.
    m_Data->add_TrackedMissionChanged(PlayerData::TrackedMissionChangedHandler(&NoteTracked));
    m_Data->CompleteEntry(4, true);
    EXPECT_EQ(0, m_Data->get_ActiveMissions()->Count()) << "the finished follow-up gets no new entry";
    // Asserted because back() on an empty vector is undefined. The last id noted is -1, meaning
    // that no mission is tracked.
    ASSERT_FALSE(s_Tracked.empty());
    EXPECT_EQ(-1, s_Tracked.back());
}

TEST_F(MissionListTest, AClaimHappensOnce)
{
    Add(4, MissionKind::kCountedEvent)->nextMissionId = 16;
    Add(16, MissionKind::kCountedEvent);
    m_Data->StartMission(4, PlayerData::MissionStart::Ordinary);
    m_Data->CompleteEntry(4, true);
    // The first claim started 16; the mark of 5 would be lost if the second claim started it
    // afresh.
    m_Data->FindEntry(16)->Progress = 5;
    // Read after the first claim, whose own saves must not count. Neither of the next two calls
    // finds an entry: 4 is already claimed and 77 was never started.
    const int32_t saves = m_Store.saveCount;
    m_Data->CompleteEntry(4, true);
    m_Data->CompleteEntry(77, true);
    int32_t records = 0;
    // Counts the finished records of mission 4, since a duplicate would not show in a simple
    // look-up by id.
    for (int32_t i = 0; i < m_Data->get_CompletedMissions()->Count(); ++i)
        records += (*m_Data->get_CompletedMissions())[i]->Id == 4 ? 1 : 0;
    EXPECT_EQ(1, records) << "a second claim adds no second finished record";
    ASSERT_EQ(1, m_Data->get_ActiveMissions()->Count());
    EXPECT_EQ(5, m_Data->FindEntry(16)->Progress) << "the follow-up is not restarted";
    EXPECT_EQ(saves, m_Store.saveCount) << "a claim of no entry saves nothing";
}
} // namespace
