// The multiplayer hub on two players of one loopback room server: connecting (the service
// only when not connected, the chat under the service nickname), a cancel before the room
// exists that leaves once the room is joined, and both match handlers: the searching
// panel hidden, the location agreed, the greeting without an id, the battle's set-up, and
// the scene loaded 0.3 s and one frame later.

#include "Game/Online/Screen/MultiplayerHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Map/GameContext.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Online::MultiplayerHub;
using Game::Online::OnlineConnectionManager;
using Game::Online::PvpBattleScreen;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Runs one hub on the first player of a loopback room, with a recording scene loader and a test
// chat in place of the real ones. The second player acts as the opponent. Frame moves the game and
// then the network, so the tests can step through waits that span several frames.
class MultiplayerHubTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        PvpBattleScreen::ResetStatics();
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        // The hub finds its manager through a static, so the manager has to be installed before
        // MakeHub switches the host on and OnEnable subscribes.
        OnlineConnectionManager::Install(&m_Room->first.manager);
        // A fixed draw makes the location predictable, and 7 cannot be mistaken for the fallback
        // of -1.
        m_Room->first.manager.RandomLocationId = [] { return 7; };
        m_Chat = std::make_unique<Game::Online::TestFriendsChat>();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        m_Hub = MakeHub();
    }
    void TearDown() override
    {
        // The hub and its objects are let go while the manager they refer to still exists.
        m_Hub = nullptr;
        m_Objects.clear();
        OnlineBattleController::StopSession();
        m_Loader.reset();
        m_Chat.reset();
        // The manager is part of the room, so it is uninstalled before the room is destroyed;
        // otherwise the static would point at a dead object.
        OnlineConnectionManager::Install(nullptr);
        m_Room.reset();
        PvpBattleScreen::ResetStatics();
        OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    using OnlineBattleController = Game::Online::OnlineBattleController;

    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    Ref<MultiplayerHub> MakeHub()
    {
        Ref<GameObject> host = Made("hub");
        // The host stays off while the component is added and its references are filled in, so
        // that OnEnable and Start find a complete hub when it is switched on.
        host->SetActive(false);
        Ref<MultiplayerHub> hub = host->AddComponent<MultiplayerHub>();
        hub->DisconnectedPanel = Made("disconnected");
        hub->CommonPanel = Made("common");
        hub->ConnectedPanel = Made("connected");
        hub->SearchingPanel = Made("searching");
        hub->FifthPanel = Made("fifth");
        hub->SearchingText = Made("searchingText")->AddComponent<RichText::RecordingRichText>();
        hub->StatusText = Made("statusText")->AddComponent<RichText::RecordingRichText>();
        // Start only switches panels on, so they must all be hidden before it runs for the tests
        // to tell what it showed.
        hub->HideAll();
        host->SetActive(true);
        return hub;
    }
    bool StatusShown() const { return m_Hub->StatusText->gameObject()->activeSelf(); }
    std::string StatusText() const { return System::String::Utf8Of(m_Hub->StatusText->text()); }
    // A frame of the game and of the network.
    void Frame(double seconds = 0.1)
    {
        // The game goes first and the network second, so a change made by Settle, such as a joined
        // room, is seen by Update in the next call.
        m_Loop.Frame(seconds);
        m_Room->net.Settle();
    }

    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    std::unique_ptr<Game::Online::TestFriendsChat> m_Chat;
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<MultiplayerHub> m_Hub;
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(MultiplayerHubTest, ConnectWhileConnectedSkipsTheServiceButStartsTheChatUnderTheNickname)
{
    // Gives Start its turn before the panels are checked.
    Frame();
    EXPECT_TRUE(m_Hub->ConnectedPanel->activeSelf()) << "the start shows the connected panel";
    EXPECT_TRUE(m_Hub->CommonPanel->activeSelf());
    m_Hub->OnConnectPressed();
    EXPECT_FALSE(StatusShown());
    EXPECT_EQ(std::vector<std::string>{"FIRSTPLAYER2"}, m_Chat->startedClients);
}

TEST_F(MultiplayerHubTest, ConnectWhileDisconnectedShowsTheStatusUntilTheMasterConnection)
{
    // The fixture begins connected, so the connection is dropped and the network settled before
    // the button is pressed.
    m_Room->first.manager.Disconnect();
    m_Room->net.Settle();
    ASSERT_FALSE(m_Room->first.manager.get_IsConnected());
    // Shown by hand because HideAll left it off; otherwise the check below would pass even if the
    // press hid nothing.
    m_Hub->DisconnectedPanel->SetActive(true);
    m_Hub->OnConnectPressed();
    EXPECT_FALSE(m_Hub->DisconnectedPanel->activeSelf());
    EXPECT_TRUE(StatusShown());
    EXPECT_EQ(MultiplayerHub::kConnectingText, StatusText());
    EXPECT_EQ(std::vector<std::string>{"FIRSTPLAYER2"}, m_Chat->startedClients);
    // The loop stops as soon as the status goes, and five frames are the limit, so a connection
    // that never comes fails the checks below instead of hanging the test.
    for (int frame = 0; frame < 5 && StatusShown(); ++frame)
        Frame();
    EXPECT_TRUE(m_Room->first.manager.get_IsConnected());
    EXPECT_FALSE(StatusShown());
    EXPECT_TRUE(m_Hub->ConnectedPanel->activeSelf());
}

TEST_F(MultiplayerHubTest, ACancelBeforeTheRoomWaitsForTheRoomThenLeavesIt)
{
    m_Hub->SearchingPanel->SetActive(true);
    m_Hub->OnCancelPressed();
    EXPECT_FALSE(m_Hub->SearchingPanel->activeSelf());
    EXPECT_TRUE(StatusShown());
    EXPECT_EQ(MultiplayerHub::kCancellingText, StatusText());
    // Update runs here with the cancel pending and no room, so it must leave the status alone.
    Frame();
    EXPECT_TRUE(StatusShown()) << "no room yet";

    m_Room->OpenRoom();
    ASSERT_TRUE(m_Room->first.manager.get_InRoom());
    // Two frames give Update a turn to see the room and ask to leave, and the network a turn to
    // carry it out.
    Frame();
    Frame();
    EXPECT_FALSE(StatusShown());
    EXPECT_FALSE(m_Room->first.manager.get_InRoom());
}

// The side that hears of a location from the opponent.
TEST_F(MultiplayerHubTest, ASyncMessageStartsTheBattleAtItsLocationAndLoadsAfterTheDelayAndAFrame)
{
    Game::Online::TestPlayerSync opponent;
    Frame();
    m_Hub->SearchingPanel->SetActive(true);
    // 5 differs from the 7 the fixture would draw, so arena 5 in the set-up can only have come
    // from the message.
    int32_t location = 5;
    // The handler is called directly, with the number boxed as the event would deliver it.
    m_Hub->OnPlayerSyncMessage(&opponent, Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &location)));
    EXPECT_FALSE(m_Hub->SearchingPanel->activeSelf());
    // The greeting carries no id.
    EXPECT_EQ(std::vector<std::string>{opponent.get_OwnerNickname() + ": FriendProfile "}, m_Chat->sent);

    // Read before another frame runs: the set-up is stored by the handler itself, and only the
    // scene load waits.
    Ref<Game::Battle::BattleSetup> setup = PvpBattleScreen::Setup();
    ASSERT_NE(nullptr, setup.Get());
    // StartOnlineBattle does not assign this field, so the check covers what constructing the
    // set-up with 0 leaves in it.
    EXPECT_EQ(0, setup->m_Kind);
    EXPECT_EQ(2, setup->m_Mode);
    EXPECT_EQ(54, setup->m_OpponentId);
    EXPECT_EQ(5, setup->m_ArenaId);
    EXPECT_EQ(opponent.get_OwnerNickname(), System::String::Utf8Of(setup->m_OpponentName));

    // 0.2 s and 0.09 s make 0.29 s, just short of the delay. The next 0.02 s brings it to 0.31 s
    // and ends the timed wait, and the last frame leaves room for the wait for the end of a frame.
    Frame(0.2);
    Frame(0.09);
    EXPECT_EQ(0u, m_Loader->Count()) << "before 0.3 s";
    Frame(0.02);
    Frame(0.02);
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ(MultiplayerHub::kBattleScene, m_Loader->Last().sceneName);
}

// Kept at file level because the listener is a plain function with no object to write to. The test
// sets it back to -1 first, so a message that never arrives shows up as -1 and not as an older
// value.
int32_t s_ReceivedLocation = -1;
void OnLocationReceived(Game::Online::OnlinePlayerSync*, Ref<ScriptRuntime::Object> data)
{
    s_ReceivedLocation = *static_cast<const int32_t*>(ScriptRuntime::Unbox(data.Get()));
}

// The side whose match became ready draws the location and sends it to the opponent.
TEST_F(MultiplayerHubTest, AReadyMatchSendsTheDrawnLocationGreetsTheOpponentAndStartsTheBattle)
{
    s_ReceivedLocation = -1;
    // The listener sits on the second player's manager, so it hears what the first player's hub
    // sends across the room.
    m_Room->second.manager.PlayerSyncMessage.Add(&OnLocationReceived);
    m_Hub->SearchingPanel->SetActive(true);
    m_Room->OpenRoom();
    // Ends at the first load or after 20 frames, which is 2 s at 0.1 s each and well beyond the
    // 0.3 s delay.
    for (int frame = 0; frame < 20 && m_Loader->Count() == 0; ++frame)
        Frame();
    // Removed before the first ASSERT, since a failing one returns from the test and would leave
    // the listener attached.
    m_Room->second.manager.PlayerSyncMessage.Remove(&OnLocationReceived);
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_FALSE(m_Hub->SearchingPanel->activeSelf());
    // The opponent must receive the same 7 that ends up as the arena of the hub's own set-up
    // below.
    EXPECT_EQ(7, s_ReceivedLocation);
    EXPECT_EQ(std::vector<std::string>{"SECONDPLAYER: FriendProfile "}, m_Chat->sent);
    Ref<Game::Battle::BattleSetup> setup = PvpBattleScreen::Setup();
    ASSERT_NE(nullptr, setup.Get());
    EXPECT_EQ(7, setup->m_ArenaId);
    EXPECT_EQ("SECONDPLAYER", System::String::Utf8Of(setup->m_OpponentName));
}
TEST_F(MultiplayerHubTest, LeavingLoadsTheReturnSceneWithItsTransition)
{
    Game::Map::GameContext::SetMapSceneName(System::String::New("Map"));
    MultiplayerHub::OnLeavePressed();
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ("Map", m_Loader->Last().sceneName);
    EXPECT_TRUE(m_Loader->Last().showTransition);
    // The fixture's TearDown does not reset GameContext itself, so the test clears the scene name
    // it set.
    Game::Map::GameContext::ResetStatics();
}
} // namespace
