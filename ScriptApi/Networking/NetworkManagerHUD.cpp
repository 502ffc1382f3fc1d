/*
 * Draws a small control panel in immediate mode and turns its buttons and keys into calls on the
 * NetworkManager of the same object. Awake finds that manager and must run before Update and
 * OnGUI, which use it unchecked while the panel is shown. Each drawing pass works out the whole
 * layout afresh from the state of the manager, the server and the client scene, moving y down as
 * rows are added, and MatchmakingSection continues below. A pressed button acts at once, in the
 * middle of the pass. The registration at the end makes the component known to the script runtime
 * by name.
 */
#include "ScriptApi/Networking/NetworkManagerHUD.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/NetworkingModule/MatchRecords.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
namespace
{
// The values are the character codes of the lower-case letters: 's' is 115, 'h' is 104. They are
// cast to KeyCode when a key is tested.
constexpr int32_t kKeyS = 115;
constexpr int32_t kKeyH = 104;
constexpr int32_t kKeyC = 99;
constexpr int32_t kKeyX = 120;
constexpr float kWide = 200.0f;
constexpr float kRow = 20.0f;
// From the top of one row to the top of the next: 20 for the row and 4 for the gap.
constexpr float kStep = 24.0f;

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Decides what the panel offers: on this platform hosting, serving and matchmaking are withheld,
// while joining as a client stays possible.
bool OnRestrictedPlatform()
{
    return static_cast<int32_t>(NuvroEngine::Application::platform()) == NetworkManagerHUD::kRestrictedPlatform;
}

// The matchmaking hosts the panel offers, with their ports and whether they are secure.
struct ServerChoice
{
    const char* host;
    int32_t port;
    bool secure;
};
// Constants with static lifetime, so the pointer MatchmakingSection takes to one of them stays
// valid.
constexpr ServerChoice kLocalChoice{"localhost", 1337, false};
constexpr ServerChoice kServiceChoice{"matchmaking.nuvro.example", 443, true};
constexpr ServerChoice kStagingChoice{"staging-matchmaking.nuvro.example", 443, true};
} // namespace

void NetworkManagerHUD::ctor()
{
    m_ShowPanel = true;
}

Ref<NetworkManager> NetworkManagerHUD::manager() const
{
    return m_Manager;
}

void NetworkManagerHUD::Awake()
{
    // The object must carry a NetworkManager as well. The lookup happens once, so a manager added
    // later is not noticed.
    m_Manager = GetComponent<NetworkManager>();
}

bool NetworkManagerHUD::DrawButton(Rect position, Ref<System::String> text)
{
    // Drawing and testing are one call: a button whose call is skipped is neither visible nor
    // clickable in that pass.
    return NuvroEngine::GUI::Button(position, std::move(text));
}

void NetworkManagerHUD::DrawLabel(Rect position, Ref<System::String> text)
{
    NuvroEngine::GUI::Label(position, std::move(text));
}

Ref<System::String> NetworkManagerHUD::DrawTextField(Rect position, Ref<System::String> text)
{
    // Returns the text after this pass's typing. The caller has to store it and pass it in again,
    // or the edit is lost.
    return NuvroEngine::GUI::TextField(position, std::move(text));
}

void NetworkManagerHUD::DrawBox(Rect position, Ref<System::String> text)
{
    NuvroEngine::GUI::Box(position, std::move(text));
}

bool NetworkManagerHUD::KeyPressed(int32_t keyCode)
{
    return NuvroEngine::Input::GetKeyDown(static_cast<NuvroEngine::KeyCode>(keyCode));
}

void NetworkManagerHUD::Update()
{
    if (!m_ShowPanel)
        return;
    // A matchmaker that exists blocks the start keys as well, just as it replaces the start
    // buttons in OnGUI.
    if (!m_Manager->IsClientConnected() && !NetworkServer::active() && m_Manager->matchMaker().Get() == nullptr)
    {
        if (!OnRestrictedPlatform())
        {
            if (KeyPressed(kKeyS))
                m_Manager->StartServer();
            if (KeyPressed(kKeyH))
                m_Manager->StartHost();
        }
        if (KeyPressed(kKeyC))
            m_Manager->StartClient();
    }
    // The server state is asked again, because a start above may have just changed it. A connected
    // client beside the server marks a host; without one only the server is stopped.
    if (NetworkServer::active() && KeyPressed(kKeyX))
    {
        if (m_Manager->IsClientConnected())
            m_Manager->StopHost();
        else
            m_Manager->StopServer();
    }
}

bool NetworkManagerHUD::NotConnecting()
{
    Ref<NetworkClient> client = m_Manager->client();
    // The order matters, since each test guards the next against a null. An id of -1 counts as no
    // connection, while an id of 0 gives false. A client that is already connected also gives
    // false, so callers check for that separately.
    return client.Get() == nullptr || client->connection().Get() == nullptr || client->connection()->connectionId() == -1;
}

void NetworkManagerHUD::OnGUI()
{
    if (!m_ShowPanel)
        return;
    const float x = static_cast<float>(m_PanelLeft) + 10.0f;
    float y = static_cast<float>(m_PanelTop) + 40.0f;
    // Read once, so a button that starts or stops something does not switch the remaining rows to
    // another layout halfway through the pass.
    const bool connected = m_Manager->IsClientConnected();
    const bool serving = NetworkServer::active();
    if (!connected && !serving && m_Manager->matchMaker().Get() == nullptr)
    {
        if (NotConnecting())
        {
            if (!OnRestrictedPlatform())
            {
                if (DrawButton(Rect{x, y, kWide, kRow}, Text("Start a host (H)")))
                    m_Manager->StartHost();
                // Moves down only when the host button was drawn. With m_PanelTop 0 the rows are
                // at 40, 64 and 88 and y ends at 112; on the restricted platform, Join is at 40,
                // the notice at 64, and y ends at 88.
                y += kStep;
            }
            if (DrawButton(Rect{x, y, 105.0f, kRow}, Text("Join (C)")))
                m_Manager->StartClient();
            // Stored on each pass, so the next press of Join uses the address as typed so far.
            m_Manager->set_networkAddress(DrawTextField(Rect{static_cast<float>(m_PanelLeft) + 110.0f, y, 95.0f, kRow}, m_Manager->networkAddress()));
            if (OnRestrictedPlatform())
                DrawBox(Rect{x, y + kStep, kWide, 25.0f}, Text("This device cannot be a server"));
            else if (DrawButton(Rect{x, y + kStep, kWide, kRow}, Text("Start a server (S)")))
                m_Manager->StartServer();
            y += 2.0f * kStep;
        }
        else
        {
            DrawLabel(Rect{x, y, kWide, kRow},
                      Text("Joining " + System::String::Utf8Of(m_Manager->networkAddress().Get()) + " port " + std::to_string(m_Manager->networkPort())));
            y = static_cast<float>(m_PanelTop) + 64.0f;
            // Only the client needs stopping, because this branch is reached only when no server
            // is active.
            if (DrawButton(Rect{x, y, kWide, kRow}, Text("Cancel")))
                m_Manager->StopClient();
        }
    }
    else
    {
        // Also reached when only a matchmaker exists. Neither label is drawn then, y stays at
        // m_PanelTop + 40, and the matchmaking section starts at + 50.
        if (serving)
        {
            DrawLabel(Rect{x, y, 300.0f, kRow},
                      Text("Serving on port " + std::to_string(m_Manager->networkPort()) + (m_Manager->useWebSockets() ? " (web sockets)" : "")));
            y = static_cast<float>(m_PanelTop) + 64.0f;
        }
        // For a host this label goes under the server's: with m_PanelTop 0 they are at 40 and 64,
        // and y ends at 88.
        if (connected)
        {
            DrawLabel(Rect{x, y, 300.0f, kRow},
                      Text("Client of " + System::String::Utf8Of(m_Manager->networkAddress().Get()) + " port " + std::to_string(m_Manager->networkPort())));
            y += kStep;
        }
    }
    if (connected && !NetworkClientScene::ready())
    {
        if (DrawButton(Rect{x, y, kWide, kRow}, Text("Ready")))
        {
            // The connection is made ready before a player is asked for on it. The count keeps a
            // client that has to become ready again from asking for a second player.
            NetworkClientScene::Ready(m_Manager->client()->connection());
            if (NetworkClientScene::localPlayers()->Count() == 0)
                NetworkClientScene::AddPlayer(0);
        }
        y += kStep;
    }
    if (serving || connected)
    {
        if (DrawButton(Rect{x, y, kWide, kRow}, Text("Stop (X)")))
            m_Manager->StopHost();
        y += kStep;
    }
    // NotConnecting is asked afresh, unlike the two stored flags, so a Join pressed earlier in
    // this pass can already hide the section.
    if (!serving && !connected && NotConnecting())
        MatchmakingSection(x, y + 10.0f);
}

void NetworkManagerHUD::MatchmakingSection(float x, float y)
{
    if (OnRestrictedPlatform())
    {
        DrawBox(Rect{static_cast<float>(m_PanelLeft) + 5.0f, y, 220.0f, 25.0f}, Text("Matchmaking is not available here"));
        return;
    }
    // The rest of the pass works with this reference, even if a button below changes the manager's
    // own matchmaker.
    Ref<Match::MatchmakerClient> matchMaker = m_Manager->matchMaker();
    if (matchMaker.Get() == nullptr)
    {
        if (DrawButton(Rect{x, y, kWide, kRow}, Text("Use matchmaking")))
            m_Manager->StartMatchmaker();
        return;
    }
    if (m_Manager->matchInfo().Get() == nullptr)
    {
        Ref<NetworkManager::MatchList> matches = m_Manager->matches();
        if (matches.Get() == nullptr)
        {
            // The result comes through the manager's hook, not from this call. The panel reacts
            // once a later pass finds the match info changed.
            if (DrawButton(Rect{x, y, kWide, kRow}, Text("Create a match")))
                matchMaker->CreateMatch(m_Manager->matchName(), m_Manager->matchSize(), true, System::String::Empty(), System::String::Empty(),
                                        System::String::Empty(), 0, 0,
                                        Match::ConnectionInfoCallback(m_Manager.Get(), &NetworkManager::OnMatchCreated));
            DrawLabel(Rect{x, y + kStep, 100.0f, kRow}, Text("Match name:"));
            m_Manager->set_matchName(DrawTextField(Rect{static_cast<float>(m_PanelLeft) + 110.0f, y + kStep, 100.0f, kRow}, m_Manager->matchName()));
            if (DrawButton(Rect{x, y + 58.0f, kWide, kRow}, Text("Find matches")))
                matchMaker->ListMatches(0, 20, System::String::Empty(), false, 0, 0,
                                        Match::SnapshotListCallback(m_Manager.Get(), &NetworkManager::OnMatchListReceived));
            // Follows from the rows above: the search button starts at 58 and takes one step of
            // 24, which makes 82.
            y += 82.0f;
        }
        else
        {
            const int32_t count = matches->Count();
            // With three matches the buttons are at y, y + 24 and y + 48, Back is at y + 72, and y
            // moves on by 96. With none, Back is at y and y moves on by 24.
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<Match::MatchSnapshot> match = (*matches.Get())[i];
                if (DrawButton(Rect{x, y + kStep * static_cast<float>(i), kWide, kRow}, Text("Join " + System::String::Utf8Of(match->name().Get()))))
                {
                    m_Manager->set_matchName(match->name());
                    matchMaker->JoinMatch(match->networkId(), System::String::Empty(), System::String::Empty(), System::String::Empty(), 0, 0,
                                          Match::ConnectionInfoCallback(m_Manager.Get(), &NetworkManager::OnMatchJoined));
                }
            }
            // Null, not an empty list, is what brings back the controls for creating and finding
            // matches.
            if (DrawButton(Rect{x, y + kStep * static_cast<float>(count), kWide, kRow}, Text("Back")))
                m_Manager->m_Matches = nullptr;
            y += kStep * static_cast<float>(count + 1);
        }
    }
    if (DrawButton(Rect{x, y, kWide, kRow}, Text("Choose a matchmaking server")))
        m_ServerChoiceOpen = !m_ServerChoiceOpen;
    // Tested after the toggle, so the list opens or closes in the same pass as the press.
    if (m_ServerChoiceOpen)
    {
        // The buttons only record a choice, and the host is switched once after all three are
        // drawn; null means none was pressed.
        const ServerChoice* chosen = nullptr;
        if (DrawButton(Rect{x, y + kStep, 100.0f, kRow}, Text("Local")))
            chosen = &kLocalChoice;
        if (DrawButton(Rect{x, y + 2.0f * kStep, 100.0f, kRow}, Text("Service")))
            chosen = &kServiceChoice;
        // Leaves y on the Staging row, so the label and the stop button below land 24 and 48 under
        // it, just as they do under the toggle button when the list is closed.
        y += 3.0f * kStep;
        if (DrawButton(Rect{x, y, 100.0f, kRow}, Text("Staging")))
            chosen = &kStagingChoice;
        if (chosen != nullptr)
        {
            m_Manager->SetMatchmakerHost(Text(chosen->host), chosen->port, chosen->secure);
            m_ServerChoiceOpen = false;
        }
    }
    DrawLabel(Rect{x, y + kStep, 300.0f, kRow}, Text("Matchmaker: " + System::String::Utf8Of(matchMaker->baseUri().Get())));
    // Drawn last, so nothing later in the pass uses the matchmaker after it has been stopped.
    if (DrawButton(Rect{x, y + 2.0f * kStep, kWide, kRow}, Text("Stop matchmaking")))
        m_Manager->StopMatchmaker();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// The strings are the names the runtime knows, and some differ from the C++ members, such as
// "showPanel" for m_ShowPanel. Renaming a member leaves them alone; changing a string changes what
// scripts and saved data refer to.
NUVRO_SCRIPT_CLASS(NetworkManagerHUD, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkManagerHUD")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    // Not saved, because Awake looks the manager up again.
    c.Field("manager", &NetworkManagerHUD::m_Manager, ScriptRuntime::kFieldNotSerialized);
    c.Field("showPanel", &NetworkManagerHUD::m_ShowPanel);
    c.Field("panelLeft", &NetworkManagerHUD::m_PanelLeft);
    c.Field("panelTop", &NetworkManagerHUD::m_PanelTop);
    c.Field("m_ServerChoiceOpen", &NetworkManagerHUD::m_ServerChoiceOpen, kept | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &NetworkManagerHUD::ctor);
    // Registered by name so the engine can call them as messages. The drawing helpers are called
    // only from C++ here and are left out.
    c.Method("Awake", &NetworkManagerHUD::Awake);
    c.Method("Update", &NetworkManagerHUD::Update);
    c.Method("OnGUI", &NetworkManagerHUD::OnGUI);
}
