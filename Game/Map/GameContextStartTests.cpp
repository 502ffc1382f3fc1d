// The scene controller's start: the avatar behind closed nodes, the turn it was asked
// for, the zone music and the introduction played on the first start only.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

// Must be put together exactly as the controller names the resource, because the loads are counted
// by path.
const std::string kIntroPath = std::string(GameContext::kStoryConversationFolder) + GameContext::kIntroConversationName;

// Runs the whole start coroutine on an avatar standing away from the start node.
class GameContextStartTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        TestResourceTable::Install();
        // The same place is also saved, because waking moves the avatar to the saved position. An
        // x of -3 then means it was left alone, and 5 that it was put on the start node.
        m_Avatar->transform()->set_position({-3.0f, 0.0f, -3.0f});
        Game::Figures::SaveSystem::SetString(GameContext::kAvatarPositionKey, "(-3.0, 0.0, -3.0)");
    }
    void TearDown() override
    {
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }
    // The start waits for the end of a frame three times, besides its waits for the scene, the
    // avatar and the title transition. Six frames get it through when nothing holds it up.
    void RunStart()
    {
        Wake();
        for (int frame = 0; frame < 6; ++frame)
            m_Loop.Frame(0.02);
    }
};

TEST_F(GameContextStartTest, OnlyAnAvatarThatReachesTheStartNodeThroughClosedNodesAloneIsPutOnIt)
{
    struct Case
    {
        bool throughOpen, throughClosed, startFlag;
        bool moved;
    };
    // The start asks for the way through open nodes first, so the third row stays put although
    // closed nodes would do as well. In the last row no way exists and the avatar isn't moved
    // either.
    const Case cases[] = {
        {false, true, true, true},
        {false, true, false, true},
        {true, true, true, false},
        {false, false, true, false},
    };
    for (const Case& c : cases)
    {
        // Every row needs a controller that hasn't started. The avatar is kept from row to row, so
        // its node, flips and answers are set back by hand.
        RenewController();
        m_Avatar->transform()->set_position({-3.0f, 0.0f, -3.0f});
        m_Avatar->standsOn = nullptr;
        m_Avatar->flips.clear();
        m_Avatar->reachesThroughOpen = c.throughOpen;
        m_Avatar->reachesThroughClosed = c.throughClosed;
        m_Context->StartNodeFlag = c.startFlag;
        RunStart();
        EXPECT_FLOAT_EQ(c.moved ? 5.0f : -3.0f, AvatarPosition().x) << c.throughOpen << c.throughClosed;
        EXPECT_EQ(c.moved ? m_Context->StartNode.Get() : nullptr, m_Avatar->standsOn.Get());
        ASSERT_EQ(1u, m_Avatar->flips.size());
        // The start copies StartNodeFlag only when it moves the avatar. The second row is moved
        // but not turned, and the third has the flag but is neither moved nor turned.
        EXPECT_EQ(c.moved && c.startFlag, m_Avatar->flips[0]) << "turned as the start node asks";
        EXPECT_FALSE(GameContext::StartedAtStartNode()) << "the flag is taken";
        EXPECT_TRUE(m_Context->get_ZoneTracking());
    }
}

TEST_F(GameContextStartTest, TheStartWaitsForTheAvatarsAnimationAndTakesTheZoneItStandsIn)
{
    // The box reaches from -4 to -2 on x and z, around the avatar's saved place.
    AddZone(4, {-3.0f, 0.0f, -3.0f}, {2.0f, 2.0f, 2.0f});
    // Holds the start in its second wait, which comes before the zone, the touches and the ready
    // flag, so none of them may have changed yet.
    m_Avatar->hasAnimation = false;
    RunStart();
    EXPECT_EQ(0, m_Context->get_CurrentZone());
    EXPECT_FALSE(m_Context->get_ZoneTracking());
    EXPECT_FALSE(m_Context->get_IsReady());
    EXPECT_TRUE(multiTouch.empty());
    m_Avatar->hasAnimation = true;
    // The same coroutine goes on from where it waited; the controller is not woken again.
    for (int frame = 0; frame < 6; ++frame)
        m_Loop.Frame(0.02);
    EXPECT_EQ(4, m_Context->get_CurrentZone());
    EXPECT_TRUE(m_Context->get_ZoneTracking());
    EXPECT_TRUE(m_Context->get_IsReady()) << "ready once the start is through";
    EXPECT_EQ(std::vector<bool>{true}, multiTouch) << "the map takes several touches";
}

TEST_F(GameContextStartTest, TheIntroductionIsPlayedOnTheFirstStartOnly)
{
    RunStart();
    EXPECT_EQ(1, TestResourceTable::LoadsOf(kIntroPath));
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(GameContext::kIntroSeenKey));

    // The controller is new but the saved mark stays, and it alone keeps the introduction from
    // playing again.
    RenewController();
    RunStart();
    EXPECT_TRUE(m_Context->get_ZoneTracking());
    EXPECT_EQ(1, TestResourceTable::LoadsOf(kIntroPath)) << "not again";
}

TEST_F(GameContextStartTest, WithTheCamerasInputKeptOffTheStartZeroesTheHudsCounterWhenThereIsOne)
{
    struct Case
    {
        const char* what;
        bool keepInput;
        bool counter;
    };
    const Case cases[] = {{"input kept off", true, true}, {"input kept off, no counter", true, false}, {"input as it is", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenewController();
        Ref<Game::Map::GameHud> hud = Make("HUD")->AddComponent<Game::Map::GameHud>();
        if (c.counter)
        {
            hud->counterWidget = Make("Counter")->AddComponent<Game::Collection::CounterWidget>();
            // Any value but 0 would do: 7 tells a counter left alone from one set to zero.
            hud->counterWidget->Value = 7;
        }
        m_Context->KeepCameraInput = c.keepInput;
        // Switched on first, because the start only ever switches the input off. In the last row
        // it must still be on afterwards.
        m_Context->TouchCamera->set_InputEnabled(true);
        RunStart();
        EXPECT_TRUE(m_Context->get_ZoneTracking());
        EXPECT_EQ(!c.keepInput, m_Context->TouchCamera->get_InputEnabled());
        if (c.counter)
        {
            EXPECT_EQ(c.keepInput ? 0 : 7, hud->counterWidget->get_Value());
        }
        // The start finds the HUD through its shared instance, so each row removes its own before
        // the next one makes another.
        NuvroEngine::Object::DestroyImmediate(hud->gameObject().Get());
    }
}

TEST_F(GameContextStartTest, APendingStepOfTheMapsMissionProgressIsReportedByOneStartOnly)
{
    Game::Missions::TestMissionServices missions;
    const std::string report = std::string("progress ") + GameContext::kMapProgressKey + " 1";
    // The pending mark is static and outlives the controller. The start clears it when it reports,
    // so the second start finds nothing to do.
    GameContext::SetMapProgressPending(true);
    RunStart();
    EXPECT_EQ(1, std::count(missions.calls.begin(), missions.calls.end(), report));
    EXPECT_FALSE(GameContext::MapProgressPending());

    RenewController();
    RunStart();
    EXPECT_EQ(1, std::count(missions.calls.begin(), missions.calls.end(), report)) << "nothing pending the next time";
}

TEST_F(GameContextStartTest, TheFriendsChatStartsWithTheSessionsIdOnlyWhenTheMapIsTheRunsFirstSceneAndTheSessionAsks)
{
    Game::Online::TestFriendsChat chat;
    Game::Online::TestMatchSession session;
    session.OwnId = System::String::New("PLAYER-7");
    // The refusing session comes first, while the list of started clients is still empty; the
    // asking one then adds the single entry.
    for (bool asks : {false, true})
    {
        session.ConnectChatAtLaunch = asks;
        RenewController();
        Wake();
        // The start in the run's first frame, as the engine runs it for the first scene.
        ASSERT_EQ(1, NuvroEngine::Time::frameCount());
        // The chat is handled before the coroutine's first wait, so the result can be checked at
        // once without running a frame, which would move the frame count past 1.
        m_Context->StartCoroutine(m_Context->Start());
        EXPECT_EQ(asks ? 1u : 0u, chat.startedClients.size()) << asks;
        // Drops the waiting rest of this start before the next pass.
        m_Context->StopAllCoroutines();
    }
    EXPECT_EQ((std::vector<std::string>{"PLAYER-7"}), chat.startedClients);
    RenewController();
    // The session still asks for the chat here, so only the later frame keeps it from starting a
    // second time.
    RunStart();
    EXPECT_EQ(1u, chat.startedClients.size()) << "a start in a later frame";
}

TEST_F(GameContextStartTest, TheStartChecksTheMissionAndTheFigureCollectionsBeforeTrackingTheZones)
{
    Game::Missions::TestMissionServices missions;
    // Indexing alone adds mission 4. With the completed mission of the same id below, the player's
    // mission collection is full.
    missions.missions[4];
    Ref<Game::Missions::CompletedMission> owned = ScriptRuntime::New<Game::Missions::CompletedMission>();
    owned->Id = 4;
    Game::Figures::PlayerData::Instance()->CompletedMissions->Add(owned);
    RunStart();
    const auto awarded = [&missions](const char* achievement) {
        return std::count(missions.calls.begin(), missions.calls.end(), std::string("achievement ") + achievement + " 0");
    };
    // Exactly one award each: the start runs both collection checks once.
    EXPECT_EQ(1, awarded(Game::Figures::PlayerData::kMissionCollectionAchievement));
    EXPECT_EQ(1, awarded(Game::Figures::PlayerData::kSetCompleteAchievement)) << "no set figure left to discover";
    EXPECT_TRUE(m_Context->get_ZoneTracking());
}

TEST_F(GameContextStartTest, TapsOfTheTouchCameraReachTheControllerWhileItIsEnabled)
{
    RunStart();
    m_Context->TouchCamera->IsOverview = false;
    m_Context->TouchCamera->m_MapTapped.Invoke(NuvroEngine::Vector2{1.0f, 2.0f});
    EXPECT_NE(nullptr, m_Context->TapRoutine.Get());
    // Any mode but 0, so that the reset on disabling can be seen.
    m_Context->set_Mode(1);
    m_ControllerObject->SetActive(false);
    EXPECT_EQ(0, m_Context->get_Mode());
    // The first tap's routine is still stored here. Without clearing it the last check couldn't
    // tell whether the disabled controller had taken the second tap.
    m_Context->TapRoutine = nullptr;
    m_Context->TouchCamera->m_MapTapped.Invoke(NuvroEngine::Vector2{1.0f, 2.0f});
    EXPECT_EQ(nullptr, m_Context->TapRoutine.Get());
}
} // namespace
