// The story path resumption after a load: which path the player is on, the successor of
// the last finished story mission, the item of mission 93, and a load that starts a
// mission without saving the half-read record.

#include "Game/Missions/Model/StoryPathResumer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionList;
using Game::Missions::StoryMissionPaths;
using Game::Missions::StoryPathResumer;
using ScriptRuntime::Ref;

// Builds a script array from the listed ids in their order, as the path fields hold them.
Ref<ScriptRuntime::Array<int32_t>> Path(std::initializer_list<int32_t> ids)
{
    Ref<ScriptRuntime::Array<int32_t>> path = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(ids.size()));
    int32_t at = 0;
    for (int32_t id : ids)
        (*path)[at++] = id;
    return path;
}

// Runs the resumer over two short paths and a small mission list. The same list and paths are also
// installed as the missions' services, so a load through PlayerData meets the same story as a
// direct Resume.
class StoryPathResumerTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        m_List = ScriptRuntime::New<MissionList>();
        m_Paths = ScriptRuntime::New<StoryMissionPaths>();
        // 110 stands early and last in the first path; 94 is on both.
        m_Paths->FirstPath = Path({98, 93, 94, 110, 119, 130, 110});
        m_Paths->SecondPath = Path({105, 119, 94, 121});
        // Every mission named in the paths is defined, as is 101, which stands in neither. A path
        // id without a definition would end the resumption without a start.
        for (int32_t id : {93, 94, 98, 101, 105, 110, 119, 121, 130})
            Define(id, 0);
        // 200 gets another category than the story's missions, so the walk back has a known
        // mission to pass over.
        Define(200, 1);
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List, m_Paths);
        Game::Missions::MissionServices::Install(m_Services.get());
        // The item has to be found under its id in the sources, since the resumption gives it by
        // id when mission 93 is next.
        m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
        m_Item->Id = StoryPathResumer::kItemMissionItem;
        m_Item->StackMode = 10;
        m_Sources.items[m_Item->Id] = m_Item;
    }
    void TearDown() override
    {
        // The services are taken away before they are destroyed, so the installed pointer never
        // refers to a dead object. In the same way the sources let go of the item before it is
        // destroyed.
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        m_Sources.items.clear();
        NuvroEngine::Object::DestroyImmediate(m_Item.Get());
        m_Item = nullptr;
        m_List = nullptr;
        m_Paths = nullptr;
        PlayerDataTestFixture::TearDown();
    }
    // Adds a mission to the list under the given id and category; its title is made from the id.
    void Define(int32_t id, int32_t category)
    {
        Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
        mission->id = id;
        mission->category = category;
        mission->kind = Game::Missions::MissionKind::kCountedEvent;
        mission->title = System::String::New("Story " + std::to_string(id));
        m_List->missions->Add(mission);
    }
    // Appends finished records in the given order. The order matters, because the resumer takes
    // the last main mission in the list as the latest one.
    void Finished(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
        {
            Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
            done->Id = id;
            m_Data->CompletedMissions->Add(done);
        }
    }
    // The ids of the active missions in list order, so that a comparison catches an extra start as
    // well as a missing one.
    std::vector<int32_t> Active() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < m_Data->get_ActiveMissions()->Count(); ++i)
            ids.push_back((*m_Data->get_ActiveMissions())[i]->Id);
        return ids;
    }
    void Resume() { StoryPathResumer(m_List.Get(), m_Paths.Get()).Resume(*m_Data.Get()); }

    Ref<MissionList> m_List;
    Ref<StoryMissionPaths> m_Paths;
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    Ref<Game::Items::ItemDefinition> m_Item;
};

TEST_F(StoryPathResumerTest, NothingResumesBeforeThePathsOpen)
{
    // 98 and 93 would lead to 94 on the first path, but without 101 finished Resume returns before
    // it looks at them.
    Finished({98, 93});
    Resume();
    EXPECT_TRUE(Active().empty());
}

TEST_F(StoryPathResumerTest, APlayerOnNeitherPathStartsTheOneTheKeyChoosesWithoutWalking)
{
    Finished({101, 110});
    Resume();
    EXPECT_EQ((std::vector<int32_t>{105}), Active()) << "the finished 110 is not walked";
    // The started 105 counts as begun and would hold the player on the second path, so it has to
    // go before the unlock key can decide.
    m_Data->RemoveEntry(105);
    m_Data->AddUnlock(StoryPathResumer::kFirstPathKey);
    Resume();
    EXPECT_EQ((std::vector<int32_t>{98}), Active());
}

TEST_F(StoryPathResumerTest, TheCrossingMissionsMovePlayersToTheOtherPath)
{
    struct Case
    {
        std::initializer_list<int32_t> finished;
        int32_t resumed;
    };
    // The missions are traced through the first path 98, 93, 94, 110, 119, 130, 110 and the second
    // path 105, 119, 94, 121. 94 is followed by 110 on the first and by 121 on the second, and 119
    // by 130 on the first and by 94 on the second, so the resumed id also tells which path was
    // taken.
    const Case cases[] = {
        {{101, 98, 93, 94}, 121},  // began with 98, finished 94: the second path
        {{101, 98, 93}, 94},       // began with 98: the first path
        {{101, 105, 119}, 130},    // began with 105, finished 119: the first path
        {{101, 105}, 119},         // began with 105: the second path
    };
    for (const Case& c : cases)
    {
        // Both lists are emptied between cases: an old record could decide the path, and an old
        // active entry would show up beside the expected one.
        m_Data->CompletedMissions->Clear();
        while (m_Data->get_ActiveMissions()->Count() > 0)
            m_Data->RemoveEntry((*m_Data->get_ActiveMissions())[0]->Id);
        Finished(c.finished);
        Resume();
        EXPECT_EQ((std::vector<int32_t>{c.resumed}), Active()) << "resumed " << c.resumed;
    }
}

TEST_F(StoryPathResumerTest, TheLastFinishedStoryMissionIsFoundPastSideAndUnknownOnes)
{
    // Read from the end, 999 has no definition and 200 is no main mission, so 98 is the last story
    // mission and 93 follows it.
    Finished({101, 98, 200, 999});
    Resume();
    EXPECT_EQ((std::vector<int32_t>{93}), Active());
}

TEST_F(StoryPathResumerTest, TheLastPlaceOfAPathResumesNothingUnlessTheMissionAlsoStandsEarlier)
{
    // 121 stands at index 3 of four, where the search no longer looks, so no follower is found and
    // no mission starts.
    Finished({101, 105, 121});
    Resume();
    EXPECT_TRUE(Active().empty()) << "121 is the second path's last mission";
    m_Data->CompletedMissions->Clear();
    Finished({101, 98, 110});
    Resume();
    EXPECT_EQ((std::vector<int32_t>{119}), Active()) << "110 stands last and also fourth: it resumes after the fourth";
}

TEST_F(StoryPathResumerTest, TheItemMissionGivesItsItemOnceAndAnActiveSuccessorKeepsItsCounters)
{
    Finished({101, 98});
    Resume();
    ASSERT_EQ((std::vector<int32_t>{93}), Active());
    EXPECT_EQ(1, m_Data->CountItems(StoryPathResumer::kItemMissionItem));
    // A changed counter makes a restart visible: if the second resumption made the entry anew, the
    // 4 would be lost.
    m_Data->FindEntry(93)->Progress = 4;
    Resume();
    EXPECT_EQ(1, m_Data->CountItems(StoryPathResumer::kItemMissionItem)) << "a second load gives no second item";
    EXPECT_EQ((std::vector<int32_t>{93}), Active());
    EXPECT_EQ(4, m_Data->FindEntry(93)->Progress);
}

TEST_F(StoryPathResumerTest, ALoadResumesThePathWithoutSavingTheRecordItIsReading)
{
    Finished({101});
    m_Data->Save();
    // The count is taken after the explicit save, so any further one could only come from the load
    // itself.
    const int32_t saves = m_Store.saveCount;
    LogCapture log;
    ASSERT_TRUE(PlayerData::Reload());
    // The player data is fetched again after the reload, so the checks look at the instance now in
    // force and not at the one held before.
    m_Data = PlayerData::Instance();
    // With 101 alone finished and no unlock key the load starts 105. That start asks for a save
    // while the record is still being read, which is logged and not carried out.
    EXPECT_EQ((std::vector<int32_t>{105}), Active()) << "the load ends with the story's resumption";
    EXPECT_TRUE(log.Contains(PlayerData::kSaveWhileLoadingText));
    EXPECT_EQ(saves, m_Store.saveCount);
    EXPECT_FALSE(m_Data->IsLoading());
    m_Data->Save();
    EXPECT_EQ(saves + 1, m_Store.saveCount) << "saving works again once the load is over";
}
} // namespace
