/*
 * Drives the versus lobby as a set of screens with one current at a time. SetScreen carries a
 * change through: it records the old screen in the history, hides what that screen showed, sets up
 * the new one and raises ScreenChanged; Back walks the history and, once it is empty, saves,
 * disconnects and loads the home scene. Entering the home screen also starts local discovery, a
 * broadcaster announcing this player and a listener hearing others, which stops on pause or
 * disable. A player chosen from the nearby list leads to the invitation or the challenge screen.
 */
#include "Game/LocalMultiplayer/Lobby/BattleLobby.h"

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SocialRecords.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::LocalMultiplayer
{
using ScriptRuntime::Ref;

namespace
{
Ref<BattleLobby> s_Instance;

void Show(const Ref<NuvroEngine::GameObject>& part, bool shown)
{
    if (part != nullptr)
        part->SetActive(shown);
}
} // namespace

Ref<BattleLobby> BattleLobby::Instance()
{
    return s_Instance;
}

// Undoes both registrations made in Awake, the one here and the one through which the online code
// finds the lobby.
void BattleLobby::ResetStatics()
{
    s_Instance = nullptr;
    Game::Online::BattleLobby::Install(nullptr);
}

// The list must exist before the first SetScreen or Back, which use it without a null check; it is
// not serialized, so nothing else here creates it.
void BattleLobby::ctor()
{
    history = ScriptRuntime::New<ScreenList>();
}

// Returns null when the child is missing, which leaves that side of discovery off: StartDiscovery
// and StopDiscovery pass over it.
Ref<LanBattleDiscovery> BattleLobby::FindDiscovery(const char* childName)
{
    const Ref<NuvroEngine::Transform> child = transform()->Find(System::String::New(childName));
    return child != nullptr ? child->GetComponent<LanBattleDiscovery>() : nullptr;
}

void BattleLobby::Awake()
{
    s_Instance = this;
    Game::Online::BattleLobby::Install(this);
    // A reference already assigned wins; the search by child name only fills a gap.
    if (broadcaster == nullptr)
        broadcaster = FindDiscovery(kBroadcasterName);
    if (listener == nullptr)
        listener = FindDiscovery(kListenerName);
}

void BattleLobby::OnEnable()
{
    // The object can be enabled many times, and the subscription outlasts OnDisable. The flag
    // keeps it to one; a second handler would handle each choice twice.
    if (nearbyList != nullptr && !m_HeardNearbyList)
    {
        nearbyList->add_PlayerChosen(NearbyPlayerList::ChosenEvent::Handler(this, &BattleLobby::OnNearbyPlayerChosen));
        m_HeardNearbyList = true;
    }
}

void BattleLobby::OnDisable()
{
    StopDiscovery();
}

void BattleLobby::OnDestroy()
{
    if (m_HeardNearbyList && NuvroEngine::Object::op_Implicit(nearbyList.Get()))
        nearbyList->remove_PlayerChosen(NearbyPlayerList::ChosenEvent::Handler(this, &BattleLobby::OnNearbyPlayerChosen));
    m_HeardNearbyList = false;
    // Withdraws the registration only if it is still this object's, so a lobby that has registered
    // since is not removed.
    if (Game::Online::BattleLobby::Instance() == this)
        Game::Online::BattleLobby::Install(nullptr);
}

// Repeated pause or resume messages change nothing, because starting and stopping both skip a side
// that is already in the wanted state.
void BattleLobby::OnApplicationPause(bool paused)
{
    if (paused)
        StopDiscovery();
    else
        StartDiscovery();
}

// The two sides are handled separately, so one that is missing or already running does not hold
// back the other.
void BattleLobby::StartDiscovery()
{
    if (broadcaster != nullptr && !broadcaster->running())
    {
        // The payload is built when the broadcaster starts, and set before Initialize. While it
        // runs, later changes to the player's info are not sent; that takes a stop and a new
        // start.
        Ref<LocalBattlePayload> payload = ScriptRuntime::New<LocalBattlePayload>();
        payload->info = LobbyPlayerInfo::FromSession(Game::Online::MatchSession::Current());
        payload->version = LocalBattlePayload::ApplicationVersion();
        broadcaster->set_broadcastData(NuvroEngine::JsonUtility::ToJson(Ref<ScriptRuntime::Object>(payload.Get())));
        broadcaster->Initialize();
        broadcaster->StartAsServer();
    }
    if (listener != nullptr && !listener->running())
    {
        listener->Initialize();
        listener->StartAsClient();
    }
}

void BattleLobby::StopDiscovery()
{
    for (const Ref<LanBattleDiscovery>& discovery : {broadcaster, listener})
        if (NuvroEngine::Object::op_Implicit(discovery.Get()) && discovery->running())
            discovery->StopBroadcast();
}

// Does nothing when the screen is already current: the new arguments are dropped and no event is
// raised.
void BattleLobby::SetScreen(int32_t newScreen, bool noHistory, Ref<Arguments> arguments)
{
    if (newScreen == screen)
        return;
    // The history holds a screen at most once, at its first place. Going from A to B to A to C
    // gives [A], [A, B] and still [A, B], since A is already in it.
    if (!noHistory && !history->Contains(screen))
        history->Add(screen);
    // Leaving must come before entering, because screens share parts. From searching to offline
    // both use matchmakingRoot; in the other order the root just shown would be hidden again.
    LeaveScreen(screen);
    Show(invitesButton, true);
    // Screen and arguments are stored before EnterScreen and the event, so handlers that read them
    // find the new values.
    screen = newScreen;
    screenArguments = std::move(arguments);
    EnterScreen(screen);
    ScreenChanged.Invoke(screen);
}

void BattleLobby::Back()
{
    if (leaving)
        return;
    if (history->Count() > 0)
    {
        // The entry is removed before the change, and SetScreen is told not to record the screen
        // being left. With [A, B] and C current, Back shows B and leaves [A], so C cannot be
        // returned to by going back.
        const int32_t top = (*history)[history->Count() - 1];
        history->RemoveAt(history->Count() - 1);
        SetScreen(top, true, ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(0));
        return;
    }
    // Set before the work of leaving, so pressing back again while the scene loads does not save,
    // disconnect and load a second time.
    leaving = true;
    Game::Figures::PlayerData::Instance()->Save();
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance(); connection != nullptr)
        connection->Disconnect();
    const std::string scene = Game::FrontEnd::IFrontEndContext::Current().HomeSceneName();
    NuvroEngine::Debug::Log(System::String::New(kLeaveLog + scene));
    Game::FrontEnd::SceneLoader::LoadScene(scene, true);
}

// Moves a panel between its shown and hidden states on layer 0. Showing acts only from the hidden
// state, so a panel already shown is not replayed. Hiding acts from any state, except that a
// `claim` panel already hidden is left alone.
void BattleLobby::TogglePanel(const Ref<NuvroEngine::Animator>& panel, bool shown, bool sounds, bool claim)
{
    if (panel == nullptr)
        return;
    const char* target = shown ? kPanelShownState : kPanelHiddenState;
    const char* opposite = shown ? kPanelHiddenState : kPanelShownState;
    const NuvroEngine::AnimatorStateInfo state = panel->GetCurrentAnimatorStateInfo(0);
    const bool inHidden = state.IsName(System::String::New(kPanelHiddenState));
    const bool acts = shown ? inHidden : !(claim && inHidden);
    if (acts)
    {
        // If the opposite animation is still running, the target starts at the mirrored point so
        // the panel turns round where it is: hiding stopped at 0.3 continues as showing from 0.7.
        // A finished animation has reached 1 or more, and the target then plays from its start.
        if (state.IsName(System::String::New(opposite)) && state.normalizedTime() < 1.0f)
            panel->CrossFade(System::String::New(target), kPanelReverseSeconds, -1, 1.0f - state.normalizedTime());
        else
            panel->Play(System::String::New(target), -1, 0.0f);
    }
    // An update of zero seconds evaluates the claim panel at once without moving its animation on.
    if (claim)
        panel->Update(0.0f);
    // An ordinary panel plays its sound even when it did not move; a claim panel is heard only
    // when it did. There may be no sound player, and then the panel moves silently.
    if (sounds && (!claim || acts) && Game::Core::ISoundPlayer::Instance() != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = System::String::Utf8Of(panelSound);
        request.volume = kPanelSoundVolume;
        Game::Core::ISoundPlayer::Instance()->Play(request);
    }
}

// The arrangement shared by the matchmaking, nearby and invites screens: bottom, side and menu
// panels away, shelf and claim panels out. The top panel is left to the caller, as the invitation
// screen hides it.
void BattleLobby::CommonLayout(bool topShown)
{
    TogglePanel(bottomPanel, false, true);
    TogglePanel(sidePanel, false, false);
    TogglePanel(menuPanel, false, true);
    TogglePanel(topPanel, topShown, true);
    TogglePanel(shelfPanel, true, true);
    TogglePanel(claimPanel, true, true, true);
}

// Hides the views that belong to the screen being left. Panels are not touched here; EnterScreen
// arranges them.
void BattleLobby::LeaveScreen(int32_t left)
{
    switch (left)
    {
    case LobbyScreen::kConnecting:
        Show(connectingView, false);
        break;
    case LobbyScreen::kHome:
        Show(homeView, false);
        break;
    case LobbyScreen::kNearbyPlayers:
        if (nearbyList != nullptr)
            nearbyList->gameObject()->SetActive(false);
        break;
    // These screens are listed so that they do not reach the default branch, which would hide
    // matchmaking parts they do not own.
    case LobbyScreen::kFriends:
    case LobbyScreen::kFriendsOffline:
    case LobbyScreen::kResults:
    case LobbyScreen::kRewardShelf:
    case LobbyScreen::kNameEntry:
    case LobbyScreen::kAddFriend:
    case LobbyScreen::kInvites:
        break;
    case LobbyScreen::kChallenge:
    case LobbyScreen::kInvitation:
        Show(matchmakingRoot, false);
        break;
    // Searching and offline have no case of their own and end up here, as does a screen id not
    // named above.
    default:
        Show(matchmakingRoot, false);
        Show(menuExtra, false);
        break;
    }
}

// A screen without a case, such as friends or results, changes nothing here: the panels stay as
// the previous screen left them, and handlers of ScreenChanged can do the rest.
void BattleLobby::EnterScreen(int32_t entered)
{
    switch (entered)
    {
    case LobbyScreen::kConnecting:
        Show(connectingView, true);
        TogglePanel(shelfPanel, false, true);
        TogglePanel(claimPanel, false, true, true);
        break;
    case LobbyScreen::kHome:
        Show(homeView, true);
        TogglePanel(sidePanel, false, false);
        TogglePanel(menuPanel, false, true);
        TogglePanel(topPanel, true, true);
        TogglePanel(bottomPanel, true, true);
        TogglePanel(shelfPanel, true, true);
        TogglePanel(claimPanel, true, true, true);
        // Safe to repeat on every return to home, since sides already running are skipped. Leaving
        // home does not stop discovery, so the listener goes on collecting players for the nearby
        // screen.
        StartDiscovery();
        break;
    case LobbyScreen::kSearching:
    case LobbyScreen::kOffline:
    case LobbyScreen::kChallenge:
        Show(matchmakingRoot, true);
        CommonLayout(true);
        break;
    case LobbyScreen::kInvitation:
        Show(matchmakingRoot, true);
        CommonLayout(false);
        break;
    case LobbyScreen::kNearbyPlayers:
        CommonLayout(true);
        Show(listFrame, false);
        Show(nearbyFrame, true);
        if (nearbyList != nullptr)
        {
            // The list's object is switched on before Show is called on it; LeaveScreen switches
            // it off again.
            nearbyList->gameObject()->SetActive(true);
            nearbyList->Show();
        }
        break;
    case LobbyScreen::kInvites:
        CommonLayout(true);
        break;
    default:
        break;
    }
}

// A chosen player who has already invited this one is answered rather than challenged: the first
// pending invitation with the same sender id opens the invitation screen. Without a session or a
// match, the challenge screen opens.
void BattleLobby::OnNearbyPlayerChosen(Ref<LobbyPlayerInfo> player)
{
    if (player.Get() == nullptr)
        return;
    if (const Game::Online::MatchSession* session = Game::Online::MatchSession::Current(); session != nullptr)
        for (const Ref<Game::Online::BattleInvitation>& invitation : session->PendingInvitations())
            if (invitation.Get() != nullptr && OrdinalEquals(invitation->senderId.Get(), player->id.Get()))
            {
                // The invitation screen receives one argument, the invitation itself; the
                // challenge screen below receives two, the player and a flag.
                Ref<Arguments> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
                (*arguments)[0] = invitation;
                SetScreen(LobbyScreen::kInvitation, false, arguments);
                return;
            }
    Ref<Arguments> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(2);
    (*arguments)[0] = player;
    // The array holds object references, so the flag has to be boxed, and Box reads it through a
    // pointer, hence the named variable.
    const bool nearby = true;
    (*arguments)[1] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<bool>(), &nearby));
    SetScreen(LobbyScreen::kChallenge, false, arguments);
}

// ScreenChanged is not among the fields registered below, so the references held by its handlers
// are reported to the visitor here.
void BattleLobby::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<BattleLobby*>(object)->ScreenChanged.VisitReferences(visitor);
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::BattleLobby, NuvroEngine::NovaBehaviour, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "BattleLobby")
{
    using Game::LocalMultiplayer::BattleLobby;
    // For state that belongs to one run of the lobby: these fields are registered but neither
    // public nor saved, unlike the panels, views and discovery references listed first.
    constexpr int32_t kRuntimeOnly = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("topPanel", &BattleLobby::topPanel);
    c.Field("bottomPanel", &BattleLobby::bottomPanel);
    c.Field("shelfPanel", &BattleLobby::shelfPanel);
    c.Field("claimPanel", &BattleLobby::claimPanel);
    c.Field("sidePanel", &BattleLobby::sidePanel);
    c.Field("menuPanel", &BattleLobby::menuPanel);
    c.Field("connectingView", &BattleLobby::connectingView);
    c.Field("homeView", &BattleLobby::homeView);
    c.Field("matchmakingRoot", &BattleLobby::matchmakingRoot);
    c.Field("menuExtra", &BattleLobby::menuExtra);
    c.Field("listFrame", &BattleLobby::listFrame);
    c.Field("nearbyFrame", &BattleLobby::nearbyFrame);
    c.Field("invitesButton", &BattleLobby::invitesButton);
    c.Field("nearbyList", &BattleLobby::nearbyList);
    c.Field("broadcaster", &BattleLobby::broadcaster);
    c.Field("listener", &BattleLobby::listener);
    c.Field("panelSound", &BattleLobby::panelSound);
    c.Field("screen", &BattleLobby::screen, kRuntimeOnly);
    c.Field("history", &BattleLobby::history, kRuntimeOnly);
    c.Field("screenArguments", &BattleLobby::screenArguments, kRuntimeOnly);
    c.Field("leaving", &BattleLobby::leaving, kRuntimeOnly);
    c.Traverse(&BattleLobby::Traverse);
    // Registers by name the methods the script side may call. A renamed method needs its string
    // kept in step, because the compiler does not check the text.
    c.Method("ctor", &BattleLobby::ctor);
    c.Method("Awake", &BattleLobby::Awake);
    c.Method("OnEnable", &BattleLobby::OnEnable);
    c.Method("OnDisable", &BattleLobby::OnDisable);
    c.Method("OnDestroy", &BattleLobby::OnDestroy);
    c.Method("OnApplicationPause", &BattleLobby::OnApplicationPause);
    c.Method("SetScreen", &BattleLobby::SetScreen);
    c.Method("Back", &BattleLobby::Back);
    c.Method("OnNearbyPlayerChosen", &BattleLobby::OnNearbyPlayerChosen);
}
