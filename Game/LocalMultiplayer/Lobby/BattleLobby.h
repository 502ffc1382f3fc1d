#pragma once
// The versus lobby scene's hub: it shows one of fourteen screens at a time with a back
// history (a stack in which a screen stands once), answers back navigation (the history's
// top, else leaving the scene once: the player data saved, the online connection dropped
// and the return scene loaded), slides its panels in and out (a panel still moving the
// other way reverses from where it is), and runs the two local network discovery
// components, started when Home is entered and when the application resumes, stopped when
// it pauses and when the lobby is disabled. It publishes itself as Instance while it lives,
// so the lobby's panels reach the listening discovery through it.

#include <cstdint>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/LocalMultiplayer/LanBattleDiscovery.h"
#include "Game/LocalMultiplayer/Lobby/NearbyPlayerList.h"
#include "Game/Online/LobbyPlayerEntry.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::LocalMultiplayer
{
namespace LobbyScreen
{
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kConnecting = 1;
inline constexpr int32_t kHome = 2;
inline constexpr int32_t kSearching = 3;
inline constexpr int32_t kOffline = 4;
inline constexpr int32_t kFriends = 5;
inline constexpr int32_t kFriendsOffline = 6;
inline constexpr int32_t kNearbyPlayers = 7;
inline constexpr int32_t kResults = 8;
inline constexpr int32_t kRewardShelf = 9;
inline constexpr int32_t kNameEntry = 10;
inline constexpr int32_t kAddFriend = 11;
inline constexpr int32_t kInvites = 12;
inline constexpr int32_t kChallenge = 13;
inline constexpr int32_t kInvitation = 14;
} // namespace LobbyScreen

class BattleLobby : public NuvroEngine::NovaBehaviour, public Game::Online::BattleLobby
{
public:
    using ScreenEvent = Game::Core::ScriptEvent<int32_t>;
    using ScreenList = System::Collections::Generic::List<int32_t>;
    using Arguments = ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    static constexpr const char* kBroadcasterName = "Broadcaster";
    static constexpr const char* kListenerName = "Listener";
    static constexpr const char* kPanelShownState = "PanelShown";
    static constexpr const char* kPanelHiddenState = "PanelHidden";
    static constexpr float kPanelReverseSeconds = 0.12f;
    static constexpr float kPanelSoundVolume = 0.75f;
    static constexpr const char* kLeaveLog = "BattleLobby: leaving for ";

    // The live lobby, set on awake and left set by the lobby; none before the first.
    static ScriptRuntime::Ref<BattleLobby> Instance();
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnApplicationPause(bool paused);

    void SetScreen(int32_t newScreen, bool noHistory, ScriptRuntime::Ref<Arguments> arguments);
    void Back();
    void StartDiscovery();
    void StopDiscovery();
    // Shows or hides an animated panel; a panel still moving the other way reverses from
    // where it is. The claim panel ignores a hide while hidden and sounds only when it acted.
    void TogglePanel(const ScriptRuntime::Ref<NuvroEngine::Animator>& panel, bool shown, bool sounds, bool claimPanel = false);
    // A player chosen in the nearby list: its invitation when it has invited the player,
    // else a challenge to it as a nearby player.
    void OnNearbyPlayerChosen(ScriptRuntime::Ref<LobbyPlayerInfo> player);
    bool PlayerListBusy() const override { return false; }

    void add_ScreenChanged(const ScreenEvent::Handler& handler) { ScreenChanged.Add(handler); }
    void remove_ScreenChanged(const ScreenEvent::Handler& handler) { ScreenChanged.Remove(handler); }
    int32_t get_Screen() const { return screen; }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScreenEvent ScreenChanged;
    ScriptRuntime::Ref<NuvroEngine::Animator> topPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> bottomPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> shelfPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> claimPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> sidePanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> menuPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> connectingView;
    ScriptRuntime::Ref<NuvroEngine::GameObject> homeView;
    ScriptRuntime::Ref<NuvroEngine::GameObject> matchmakingRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> menuExtra;
    ScriptRuntime::Ref<NuvroEngine::GameObject> listFrame;
    ScriptRuntime::Ref<NuvroEngine::GameObject> nearbyFrame;
    ScriptRuntime::Ref<NuvroEngine::GameObject> invitesButton;
    ScriptRuntime::Ref<NearbyPlayerList> nearbyList;
    ScriptRuntime::Ref<LanBattleDiscovery> broadcaster;
    ScriptRuntime::Ref<LanBattleDiscovery> listener;
    ScriptRuntime::Ref<System::String> panelSound;
    int32_t screen;
    ScriptRuntime::Ref<ScreenList> history;
    ScriptRuntime::Ref<Arguments> screenArguments;
    bool leaving;

private:
    void LeaveScreen(int32_t left);
    void EnterScreen(int32_t entered);
    void CommonLayout(bool topShown);
    ScriptRuntime::Ref<LanBattleDiscovery> FindDiscovery(const char* childName);

    bool m_HeardNearbyList = false;
};
} // namespace Game::LocalMultiplayer
