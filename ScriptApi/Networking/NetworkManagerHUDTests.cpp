// The manager's control panel: the shortcuts by platform and state, the start section on
// platform 17, a matchmaker that hides the start section, the stop paths of a connected
// client, the rows of a match list and the matchmaking server choice.

#include "ScriptApi/Networking/NetworkManagerHUD.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Networking/FakeNetworkScenes.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/NetworkingModule/MatchRecords.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
// A panel whose elements are recorded; a button whose text is pressed answers true, and
// the keys held down are the test's.
class RecordingManagerHUD : public NetworkManagerHUD
{
public:
    // The element is recorded before the answer is given, so a pressed button still appears in the
    // drawing. The match is on the whole label, and it holds for each later draw until the test
    // changes m_Pressed.
    bool DrawButton(Rect position, Ref<System::String> text) override
    {
        const std::string label = System::String::Utf8Of(text);
        m_Drawn.push_back("button " + Place(position) + " " + label);
        return label == m_Pressed;
    }
    void DrawLabel(Rect position, Ref<System::String> text) override { m_Drawn.push_back("label " + Place(position) + " " + System::String::Utf8Of(text)); }
    Ref<System::String> DrawTextField(Rect position, Ref<System::String> text) override
    {
        // The record leaves the text out, so expected lists depend on the field's place alone.
        // Returning the text unchanged acts as a user who types nothing.
        m_Drawn.push_back("field " + Place(position));
        return text;
    }
    void DrawBox(Rect position, Ref<System::String> text) override { m_Drawn.push_back("box " + Place(position) + " " + System::String::Utf8Of(text)); }
    bool KeyPressed(int32_t keyCode) override { return m_Keys.count(keyCode) != 0; }
    static std::string Place(Rect r)
    {
        // The casts cut off fractions, so a rect at 10, 40 of width 200 and height 20 becomes
        // "10,40 200x20". The expected strings in the tests rely on this exact form.
        return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " + std::to_string(static_cast<int>(r.width)) + "x" +
               std::to_string(static_cast<int>(r.height));
    }
    // The drawn elements whose text starts so.
    std::vector<std::string> Starting(const std::string& kind) const
    {
        std::vector<std::string> found;
        // Searching backwards from position 0 can match at index 0 alone, which makes this a
        // prefix test. A prefix may therefore include the place as well as the kind, as in "button
        // 10,".
        for (const std::string& drawn : m_Drawn)
            if (drawn.rfind(kind, 0) == 0)
                found.push_back(drawn);
        return found;
    }

    std::vector<std::string> m_Drawn;
    std::string m_Pressed;
    std::set<int32_t> m_Keys;
};

// A manager that counts the starts the panel asks of it.
class StartCountingManager : public NetworkManager
{
public:
    // Counting without starting leaves m_Client unset, so the manager stays idle and the next
    // shortcut can be tried at once. StartServer is not replaced, so S starts a real server in
    // these tests.
    Ref<NetworkClient> StartClient() override
    {
        ++m_ClientStarts;
        return nullptr;
    }
    Ref<NetworkClient> StartHost() override
    {
        ++m_HostStarts;
        return nullptr;
    }
    int m_ClientStarts = 0;
    int m_HostStarts = 0;
};
} // namespace NuvroEngine::Networking

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::RecordingManagerHUD, NuvroEngine::Networking::NetworkManagerHUD, "ScriptLoop.Tests.dll",
                   "NuvroEngine.Networking.Tests", "RecordingManagerHUD")
{
}

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::StartCountingManager, NuvroEngine::Networking::NetworkManager, "ScriptLoop.Tests.dll",
                   "NuvroEngine.Networking.Tests", "StartCountingManager")
{
}

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

class NetworkManagerHUDTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        // The image has to be in the list before the base SetUp runs, as that is where the script
        // runtime is prepared.
        m_MoreImages.push_back("NuvroEngine.NetworkingModule.dll");
        NetworkObjectTest::SetUp();
        NetworkScenes::SetActive(&m_Scenes);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        // The platform is read from the field on each call, so a test can switch it halfway by
        // assigning m_Platform.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; });
        m_Fakes->Add<void(bool)>("NuvroEngine.Application::set_runInBackground(System.Boolean)", [](bool) {});
        ::GameObject* holder = MakeGameObject("manager");
        m_Manager = AddScriptOn<StartCountingManager>(holder);
        m_HUD = AddScriptOn<RecordingManagerHUD>(holder);
        // Activation comes after both scripts are on the object, so the panel can find the manager
        // beside it when it wakes.
        holder->Activate();
    }
    void TearDown() override
    {
        // The references go first, then the manager and the base fixture shut down. The fakes are
        // released last, so engine calls made during the shutdown still get an answer.
        m_HUD = nullptr;
        m_Manager = nullptr;
        NetworkManager::ShutdownManager();
        NetworkObjectTest::TearDown();
        m_Fakes.reset();
    }
    void Draw()
    {
        // Each drawing starts from an empty record, so expectations describe a single pass.
        // m_Pressed is kept, so two draws in a row press the same button twice.
        m_HUD->m_Drawn.clear();
        m_HUD->OnGUI();
    }
    void Press(const char* key)
    {
        // A key code is the character's own value, 'h' being 104. The key is down for one Update
        // and then released, so it cannot leak into the next step.
        m_HUD->m_Keys = {key[0]};
        m_HUD->Update();
        m_HUD->m_Keys.clear();
    }
    // A client whose connection counts as connected.
    void ConnectedClient()
    {
        // The state is written straight into the client, with no connection attempt, and no server
        // is started beside it.
        Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
        client->m_Connection = RecordingNetworkConnection::Make(1, false);
        client->m_ConnectState = ConnectState::Connected;
        m_Manager->m_Client = client;
    }
    void AddMatches(int count)
    {
        // The list is replaced, not extended. AddMatches(3) gives "match 0", "match 1" and "match
        // 2".
        m_Manager->m_Matches = ScriptRuntime::New<NetworkManager::MatchList>();
        for (int i = 0; i < count; ++i)
        {
            Ref<Match::MatchSnapshot> match = ScriptRuntime::New<Match::MatchSnapshot>();
            match->m_Name = System::String::New("match " + std::to_string(i));
            m_Manager->m_Matches->Add(match);
        }
    }

    FakeNetworkScenes m_Scenes;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    int32_t m_Platform = 8;
    Ref<StartCountingManager> m_Manager;
    Ref<RecordingManagerHUD> m_HUD;
};

TEST_F(NetworkManagerHUDTest, TheShortcutsStartAServerAHostOrAClientUnlessThePlatformForbidsIt)
{
    EXPECT_EQ(m_Manager.Get(), m_HUD->manager().Get()) << "found on wake-up";
    Press("h");
    EXPECT_EQ(1, m_Manager->m_HostStarts);
    Press("c");
    EXPECT_EQ(1, m_Manager->m_ClientStarts);
    // The counted starts left no server running, so the check after this shows that S is what
    // turns the server on.
    Press("x");
    EXPECT_FALSE(NetworkServer::active());
    Press("s");
    EXPECT_TRUE(NetworkServer::active());
    Press("h");
    EXPECT_EQ(1, m_Manager->m_HostStarts) << "nothing starts while a server runs";
    Press("x");
    EXPECT_FALSE(NetworkServer::active()) << "X stops the server";

    // The server has been stopped by now, so S and H failing below is due to the platform and not
    // to a running server.
    m_Platform = 17;
    Press("s");
    Press("h");
    EXPECT_FALSE(NetworkServer::active());
    EXPECT_EQ(1, m_Manager->m_HostStarts);
    Press("c");
    EXPECT_EQ(2, m_Manager->m_ClientStarts) << "a client may start on every platform";
}

TEST_F(NetworkManagerHUDTest, OnPlatformSeventeenTheServerButtonsGiveWayToBoxes)
{
    Draw();
    // Rows are 24 apart: 40, 64, 88. The matchmaking button follows after a further gap of 10, at
    // 88 + 24 + 10 = 122.
    EXPECT_EQ((std::vector<std::string>{"button 10,40 200x20 Start a host (H)", "button 10,64 105x20 Join (C)", "field 110,64 95x20",
                                        "button 10,88 200x20 Start a server (S)", "button 10,122 200x20 Use matchmaking"}),
              m_HUD->m_Drawn);
    m_Platform = 17;
    Draw();
    // Without the host row the join row moves up to 40 and the box takes 64. The matchmaking box
    // then sits at 64 + 24 + 10 = 98.
    EXPECT_EQ((std::vector<std::string>{"button 10,40 105x20 Join (C)", "field 110,40 95x20", "box 10,64 200x25 This device cannot be a server",
                                        "box 5,98 220x25 Matchmaking is not available here"}),
              m_HUD->m_Drawn);
}

TEST_F(NetworkManagerHUDTest, AMatchmakerHidesTheStartSectionAndItsShortcuts)
{
    m_Manager->StartMatchmaker();
    ASSERT_NE(nullptr, m_Manager->matchMaker().Get());
    Draw();
    EXPECT_TRUE(m_HUD->Starting("button 10,40 200x20 Start").empty());
    EXPECT_TRUE(m_HUD->Starting("button 10,64 105x20").empty());
    // The section starts at 40 + 10 = 50, which shows that the hidden start rows take up no space.
    EXPECT_EQ(1u, m_HUD->Starting("button 10,50 200x20 Create a match").size()) << "the matchmaking section starts below the status rows";
    Press("s");
    Press("h");
    Press("c");
    EXPECT_FALSE(NetworkServer::active());
    EXPECT_EQ(0, m_Manager->m_HostStarts);
    EXPECT_EQ(0, m_Manager->m_ClientStarts);
}

TEST_F(NetworkManagerHUDTest, AConnectedClientIsNotStoppedByXButByItsButton)
{
    ConnectedClient();
    ASSERT_TRUE(m_Manager->IsClientConnected());
    Press("x");
    EXPECT_NE(nullptr, m_Manager->client().Get()) << "no server runs, so X does nothing";
    Draw();
    EXPECT_EQ(1u, m_HUD->Starting("button 10,64 200x20 Ready").size());
    EXPECT_EQ(1u, m_HUD->Starting("button 10,88 200x20 Stop (X)").size());
    // The second drawing reaches the stop through the button, which works where the shortcut did
    // not.
    m_HUD->m_Pressed = "Stop (X)";
    Draw();
    EXPECT_EQ(nullptr, m_Manager->client().Get());
}

TEST_F(NetworkManagerHUDTest, ListedMatchesTakeOneRowEachAboveTheButtonThatClearsThem)
{
    m_Manager->StartMatchmaker();
    AddMatches(3);
    Draw();
    const std::vector<std::string> buttons = m_HUD->Starting("button 10,");
    // The comparison below copies the first four entries, so a shorter list has to end the test
    // here.
    ASSERT_GE(buttons.size(), 4u);
    // Match i stands at 50 + 24 * i, and the clearing button takes the next row, 50 + 24 * 3 =
    // 122.
    EXPECT_EQ((std::vector<std::string>{"button 10,50 200x20 Join match 0", "button 10,74 200x20 Join match 1", "button 10,98 200x20 Join match 2",
                                        "button 10,122 200x20 Back"}),
              std::vector<std::string>(buttons.begin(), buttons.begin() + 4));
    m_HUD->m_Pressed = "Back";
    Draw();
    EXPECT_EQ(nullptr, m_Manager->matches().Get());
}

TEST_F(NetworkManagerHUDTest, TheServerChoiceFoldsOnASecondPressAndEachChoiceSetsItsPort)
{
    m_Manager->StartMatchmaker();
    m_HUD->m_Pressed = "Choose a matchmaking server";
    Draw();
    EXPECT_TRUE(m_HUD->serverChoiceOpen());
    // The label is still pressed from the drawing before, so this one toggles the choice shut
    // again.
    Draw();
    EXPECT_FALSE(m_HUD->serverChoiceOpen());

    struct Case
    {
        const char* button;
        int32_t port;
        bool accepted;
    };
    const Case cases[] = {{"Local", 1337, false}, {"Service", 443, true}, {"Staging", 443, true}};
    for (const Case& c : cases)
    {
        // Picking a server folds the choice, so each case has to open it again first.
        m_HUD->m_Pressed = "Choose a matchmaking server";
        Draw();
        ASSERT_TRUE(m_HUD->serverChoiceOpen());
        m_HUD->m_Pressed = c.button;
        // The capture begins just before the drawing that presses the choice, so earlier errors
        // are not counted. "Local" sets port 1337 and still logs one error.
        LogCapture log;
        Draw();
        EXPECT_FALSE(m_HUD->serverChoiceOpen()) << c.button;
        EXPECT_EQ(c.port, m_Manager->m_MatchPort) << c.button;
        EXPECT_EQ(c.accepted ? 0 : 1, log.CountOfType(kLogTypeError)) << c.button << ": a plain address is refused";
    }
}
} // namespace
