// The lobby manager and its players: the connection limit, the start once every player is
// ready with and without a minimum, the per-connection player limit, OnValidate's clamps,
// the client's choice of a player id, the lobby scene as offline scene; the player's state
// bytes, its interface column, leaving while ready and the scene-loaded message.

#include "ScriptApi/Networking/NetworkLobbyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/Networking/FakeNetworkScenes.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkLobbyPlayer.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
// A lobby that counts the starts of the game.
class CountingLobbyManager : public NetworkLobbyManager
{
public:
    // Replaces the manager's reaction to everyone being ready, so a test can count starts.
    void OnLobbyServerPlayersReady() override { ++m_GameStarts; }
    int m_GameStarts = 0;
};

// A lobby player whose interface is recorded.
class RecordingLobbyPlayer : public NetworkLobbyPlayer
{
public:
    // Coordinates are cut to whole numbers, which makes an entry such as "label 400,200 Player 0"
    // easy to compare.
    void DrawLabel(Rect position, Ref<System::String> text) override
    {
        m_Drawn.push_back("label " + std::to_string(static_cast<int>(position.x)) + "," + std::to_string(static_cast<int>(position.y)) + " " +
                          System::String::Utf8Of(text));
    }
    // Reports no click, so drawing the interface in a test never sends a message or removes a
    // player.
    bool DrawButton(Rect position, Ref<System::String> text) override
    {
        m_Drawn.push_back("button " + std::to_string(static_cast<int>(position.x)) + "," + std::to_string(static_cast<int>(position.y)) + " " +
                          System::String::Utf8Of(text));
        return false;
    }
    std::vector<std::string> m_Drawn;
};
} // namespace NuvroEngine::Networking

// The body is empty because the counter is plain C++ state, read by the tests directly and not
// registered as a script field.
NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::CountingLobbyManager, NuvroEngine::Networking::NetworkLobbyManager, "ScriptLoop.Tests.dll",
                   "NuvroEngine.Networking.Tests", "CountingLobbyManager")
{
}

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::RecordingLobbyPlayer, NuvroEngine::Networking::NetworkLobbyPlayer, "ScriptLoop.Tests.dll",
                   "NuvroEngine.Networking.Tests", "RecordingLobbyPlayer")
{
}

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Sets up a lobby manager whose lobby scene is the loaded one, with scenes, transport and engine
// calls replaced by fakes. Server tests begin with StartLobbyServer and AddLobbyPlayer, client
// tests with ConnectedLobbyClient.
class NetworkLobbyTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        // Added ahead of the base SetUp, so the image is already listed when that runs.
        m_MoreImages.push_back("NuvroEngine.NetworkingModule.dll");
        NetworkObjectTest::SetUp();
        NetworkScenes::SetActive(&m_Scenes);
        // Matches the lobby scene name given to the manager below, so the manager counts as being
        // in its lobby.
        m_Scenes.m_LoadedScene = "Lobby";
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // These engine calls have no engine behind them in a test, so each gets a fixed answer
        // before the manager is created.
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [] { return 8; });
        m_Fakes->Add<void(bool)>("NuvroEngine.Application::set_runInBackground(System.Boolean)", [](bool) {});
        m_Lobby = AddSceneScript<CountingLobbyManager>("lobby");
        m_Lobby->set_lobbyScene(System::String::New("Lobby"));
        m_Lobby->set_playScene(System::String::New("Arena"));
    }
    void TearDown() override
    {
        // The flag is static and would otherwise carry over from a client test into the next one.
        NetworkClient::s_Active = false;
        // The fixture lets go of its reference before the manager is shut down, and the fakes go
        // last, so engine calls made during the base TearDown still find an answer.
        m_Lobby = nullptr;
        NetworkManager::ShutdownManager();
        NetworkObjectTest::TearDown();
        m_Fakes.reset();
    }
    // A lobby player of the connection in the slot, as the server keeps it.
    Ref<NetworkLobbyPlayer> AddLobbyPlayer(const Ref<NetworkConnection>& conn, uint8_t slot, int16_t controllerId = 0)
    {
        ::GameObject* holder = MakeGameObject("lobby player");
        Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
        Ref<NetworkLobbyPlayer> player = AddScriptOn<NetworkLobbyPlayer>(holder);
        // Activated only once both scripts are on the object, so the identity and the player come
        // up together.
        holder->Activate();
        player->set_slot(slot);
        identity->SetConnectionToClient(conn, controllerId);
        // The connection needs the controller as well as the slot entry: the ready handler
        // searches the connection by controller id, and the connection limit counts players held
        // by connections.
        conn->SetPlayerController(ScriptRuntime::New<NetworkPlayerController>(identity->gameObject(), controllerId));
        (*m_Lobby->lobbySlots().Get())[slot] = player;
        return player;
    }
    void StartLobbyServer()
    {
        StartServer();
        m_Lobby->OnServerStarted();
        // The slot array must exist before AddLobbyPlayer indexes it. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_NE(nullptr, m_Lobby->lobbySlots().Get());
    }
    // Builds what a handler would receive. Only the body is serialized, with no length or type in
    // front, because a handler's reader already stands at the payload.
    static Ref<NetworkMessage> Received(const Ref<NetworkConnection>& conn, const Ref<NetworkMessageBase>& body)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        body->Serialize(writer);
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->conn = conn;
        message->reader = ScriptRuntime::New<NetworkReader>(writer->ToArray());
        return message;
    }
    // Gives null when nothing is registered for the type, which the caller asserts against.
    static Ref<NetworkMessageCallback> HandlerOf(const Ref<NetworkHandlerTable::HandlerDictionary>& handlers, int16_t msgType)
    {
        Ref<NetworkMessageCallback> handler;
        handlers->TryGetValue(msgType, &handler);
        return handler;
    }
    // A client of the lobby whose connection counts as connected.
    Ref<RecordingNetworkConnection> ConnectedLobbyClient()
    {
        Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
        Ref<RecordingNetworkConnection> conn = RecordingNetworkConnection::Make(1, false);
        // Connection and state are set by hand, so no connect exchange takes place; sent messages
        // land in the returned connection's record.
        client->m_Connection = conn;
        client->m_ConnectState = ConnectState::Connected;
        m_Lobby->m_Client = client;
        NetworkClient::s_Active = true;
        return conn;
    }

    FakeNetworkScenes m_Scenes;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<CountingLobbyManager> m_Lobby;
    // The name that the faked scene name call returns; see sceneNamed in the last test.
    std::string m_SceneName;
};

// The check compares players with slots before the newcomer has a player: 4 against 4 passes, 5
// against 4 is refused.
TEST_F(NetworkLobbyTest, AConnectionIsRefusedOnlyOnceThePlayersOutnumberTheSlots)
{
    StartLobbyServer();
    std::vector<Ref<RecordingNetworkConnection>> conns;
    for (int i = 1; i <= 4; ++i)
    {
        conns.push_back(Connect(i, true));
        AddLobbyPlayer(conns.back(), static_cast<uint8_t>(i - 1));
    }
    auto fifth = Connect(5, true);
    m_Lobby->OnServerConnected(fifth);
    // Counts the fake transport's log entries that disconnect the given connection.
    auto disconnects = [this](int32_t id) {
        return std::count(m_Transport->m_Calls.begin(), m_Transport->m_Calls.end(), "Disconnect host 0 connection " + std::to_string(id));
    };
    EXPECT_EQ(0, disconnects(5)) << "four players in four slots: equal is accepted";
    // The fifth player exists only as a controller on its connection and has no lobby slot, so it
    // is the connections' players that are counted.
    Ref<NetworkIdentity> extra = MakeNetworked("fifth player");
    fifth->SetPlayerController(ScriptRuntime::New<NetworkPlayerController>(extra->gameObject(), static_cast<int16_t>(0)));
    auto sixth = Connect(6, true);
    // Starts after the earlier connections, so the single warning expected belongs to the sixth.
    LogCapture log;
    m_Lobby->OnServerConnected(sixth);
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    EXPECT_EQ(1, disconnects(6)) << "five players: the next is disconnected";
}

// Drives the registered ready handler with hand-made messages, first with a minimum that two
// players cannot meet and then with none.
TEST_F(NetworkLobbyTest, TheGameStartsWhenEveryConnectionIsReadyAndTheMinimumIsMet)
{
    StartLobbyServer();
    auto a = Connect(1, true);
    auto b = Connect(2, true);
    AddLobbyPlayer(a, 0);
    AddLobbyPlayer(b, 1);
    Ref<NetworkMessageCallback> ready = HandlerOf(NetworkServer::handlers(), NetworkLobbyManager::kReadyStateType);
    ASSERT_NE(nullptr, ready.Get());
    Ref<LobbyReadyMessage> msg = ScriptRuntime::New<LobbyReadyMessage>();
    // This is a controller id. Both players use controller 0 on their own connection, so the same
    // message serves b although b sits in slot 1.
    msg->slotId = 0;
    msg->readyState = true;
    m_Lobby->set_minPlayers(3);
    ready->Invoke(Received(a, msg));
    EXPECT_EQ(1, b->CountOfType(NetworkLobbyManager::kReadyStateType)) << "every ready connection hears of it";
    ready->Invoke(Received(b, msg));
    EXPECT_EQ(0, m_Lobby->m_GameStarts) << "two ready players, three needed";
    m_Lobby->set_minPlayers(0);
    // Changing the minimum starts nothing by itself; another ready message is needed to run the
    // check again.
    ready->Invoke(Received(b, msg));
    EXPECT_EQ(1, m_Lobby->m_GameStarts);

    // Sent from a known connection but naming a controller it does not hold, which must log an
    // error.
    msg->slotId = 5;
    LogCapture log;
    ready->Invoke(Received(a, msg));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "no controller 5 on the connection";
}

// The per-connection limit stays at its default here, and the one player added already fills it.
TEST_F(NetworkLobbyTest, ASecondPlayerBeyondThePerConnectionLimitIsToldItFailed)
{
    StartLobbyServer();
    auto conn = Connect(1, true);
    AddLobbyPlayer(conn, 0);
    // Drops whatever was sent during setup, so the count below covers only the refused request.
    conn->m_Sent.clear();
    m_Lobby->OnServerAddPlayer(conn, 1);
    EXPECT_EQ(1, conn->CountOfType(NetworkLobbyManager::kAddPlayerFailedType));
    // The refusal must leave the connection's controller list as it was.
    EXPECT_EQ(1, conn->playerControllers()->Count());
}

TEST_F(NetworkLobbyTest, OnValidateBringsTheLimitsIntoRangeAndTheLobbySceneIsTheOfflineScene)
{
    // All three values are out of range: 0 players rises to 1, 5 per connection falls to 1, in
    // line with the total of 1, and a minimum of -2 rises to 0.
    m_Lobby->set_maxPlayers(0);
    m_Lobby->set_maxPlayersPerConnection(5);
    m_Lobby->set_minPlayers(-2);
    m_Lobby->OnValidate();
    EXPECT_EQ(1, m_Lobby->maxPlayers());
    EXPECT_EQ(1, m_Lobby->maxPlayersPerConnection());
    EXPECT_EQ(0, m_Lobby->minPlayers());
    // No offline scene was set by the test; the name comes from the lobby scene given in SetUp.
    EXPECT_EQ("Lobby", System::String::Utf8Of(m_Lobby->offlineScene()));
}

// Id 0 is in use and id 1 has an entry without a player, so 1 is the id to request, even though
// the list already holds as many entries as the limit of 2.
TEST_F(NetworkLobbyTest, AClientAddsItsFirstPlayerIdWhoseControllerIsNotValid)
{
    Ref<RecordingNetworkConnection> conn = ConnectedLobbyClient();
    m_Lobby->set_maxPlayersPerConnection(2);
    Ref<NetworkIdentity> first = MakeNetworked("first");
    conn->SetPlayerController(ScriptRuntime::New<NetworkPlayerController>(first->gameObject(), static_cast<int16_t>(0)));
    // Made without a game object, this controller is not valid; it only takes up the place of id
    // 1.
    conn->playerControllers()->Add(ScriptRuntime::New<NetworkPlayerController>());
    ASSERT_EQ(2, conn->playerControllers()->Count());
    conn->m_Sent.clear();
    m_Lobby->TryToAddPlayer();
    ASSERT_EQ(1, conn->CountOfType(NetworkMessageType::AddPlayer));
    Ref<AddPlayerMessage> added = ScriptRuntime::New<AddPlayerMessage>();
    // The request is read back from the last message sent.
    added->Deserialize(conn->PayloadReader(conn->m_Sent.size() - 1));
    EXPECT_EQ(1, added->playerControllerId);
}

TEST_F(NetworkLobbyTest, APlayersStateIsTheMaskTheSlotAndTheReadyFlag)
{
    StartLobbyServer();
    Ref<NetworkLobbyPlayer> player = AddLobbyPlayer(Connect(1, true), 2);
    player->set_isReady(true);
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    EXPECT_TRUE(player->OnSerialize(writer, false));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 1}), ByteArrayContents(writer->ToArray().Get()));

    // A mask of 0 followed by slot 3 and not ready: the reader must stop after the mask, so slot 2
    // and ready survive.
    Ref<NetworkWriter> masked = ScriptRuntime::New<NetworkWriter>();
    masked->WritePackedUInt32(0);
    masked->WriteByte(3);
    masked->WriteBool(false);
    player->OnDeserialize(ScriptRuntime::New<NetworkReader>(masked->ToArray()), false);
    EXPECT_EQ(2, player->slot());
    EXPECT_TRUE(player->isReady());
}

// x is 100 + 100 * 3 = 400. The player is not local, so it gets two labels and no buttons.
TEST_F(NetworkLobbyTest, ThePlayerInSlotThreeDrawsItsColumnAtFourHundred)
{
    ::GameObject* holder = MakeGameObject("slot three");
    AddScriptOn<NetworkIdentity>(holder);
    Ref<RecordingLobbyPlayer> player = AddScriptOn<RecordingLobbyPlayer>(holder);
    holder->Activate();
    player->set_slot(3);
    player->OnGUI();
    ASSERT_EQ(2u, player->m_Drawn.size());
    // The number is the net id, which is 0 because the object was never spawned.
    EXPECT_EQ("label 400,200 Player 0", player->m_Drawn[0]);
    EXPECT_EQ("label 400,225 Ready: no", player->m_Drawn[1]);
}

// The first half tries to leave while ready; the second loads the lobby, then the arena, then the
// arena again as a player that is no longer local.
TEST_F(NetworkLobbyTest, AReadyLocalPlayerCannotLeaveAndOnlyOtherScenesReportTheirLoad)
{
    Ref<RecordingNetworkConnection> conn = ConnectedLobbyClient();
    NetworkClientScene::Ready(conn);
    ::GameObject* holder = MakeGameObject("local");
    Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
    Ref<NetworkLobbyPlayer> player = AddScriptOn<NetworkLobbyPlayer>(holder);
    holder->Activate();
    // LeaveLobby and OnSceneLoaded both ask for a local player; without this the refusal below
    // would not show that the ready flag caused it.
    identity->SetLocalPlayer(0);
    NetworkClientScene::InternalAddPlayer(identity, 0);
    player->set_isReady(true);
    conn->m_Sent.clear();
    player->LeaveLobby();
    EXPECT_EQ(0, conn->CountOfType(NetworkMessageType::RemovePlayer));
    EXPECT_EQ(1, NetworkClientScene::localPlayers()->Count());

    using NuvroEngine::SceneManagement::LoadSceneMode;
    using NuvroEngine::SceneManagement::Scene;
    // The scene value itself carries no name. The name is stored in the fixture, so it holds for
    // whichever scene is asked until the next call.
    auto sceneNamed = [this](const char* name) {
        Scene scene{};
        m_SceneName = name;
        return scene;
    };
    // Ignores the scene handle and answers with the stored name.
    m_Fakes->Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [this](int32_t) -> ScriptRuntime::Object* {
        return System::String::New(m_SceneName).DetachFloating();
    }).Static();
    player->OnSceneLoaded(sceneNamed("Lobby"), LoadSceneMode::Single);
    EXPECT_EQ(0, conn->CountOfType(NetworkLobbyManager::kSceneLoadedType)) << "the lobby again";
    player->OnSceneLoaded(sceneNamed("Arena"), LoadSceneMode::Single);
    EXPECT_EQ(1, conn->CountOfType(NetworkLobbyManager::kSceneLoadedType));
    // The count must stay at 1, the report from the load just before.
    identity->SetNotLocalPlayer();
    player->OnSceneLoaded(sceneNamed("Arena"), LoadSceneMode::Single);
    EXPECT_EQ(1, conn->CountOfType(NetworkLobbyManager::kSceneLoadedType)) << "not a local player";
}
} // namespace
