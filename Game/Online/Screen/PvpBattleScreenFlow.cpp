// The preparation screen's ways out: the leave per battle kind, the lock-in of the team
// (by the fight button or, online, by the countdown's random fill) and the hand-over of
// the set-up to the battle after the closing animation: at once offline; online once the
// controller is in battle and the opponent's team has arrived, with the start stamped on
// the room when both players are ready in the battle scene.

#include <algorithm>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/SpecialBattleContext.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/OnlinePlayerSync.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/RoomCountdown.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Online/Screen/TeamComboLookup.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Game/Tower/TowerRun.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using Game::Battle::BattleSetup;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Figures::SpecialBattleContext;
using ScriptRuntime::Ref;

namespace
{
// Takes the player out of the screen by one of two roads, back out or on into the battle.
// ConfirmTeam is the gate to the battle: the timer's expiry fills the stage and then calls it too.
// Offline it starts the closing transition itself; online it publishes the team and sets
// m_WaitingForOpponent, and the check that Update runs each frame starts the transition later.
// Both end in HandOver, which gives the static set-up to the battle manager and then clears it.
// Anything that changes the set-up has to run before that.
void Log(const char* text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}

// The controller's session is stopped even when there is no connection manager, so offline exits
// can call this too.
void LeaveOnlineRoom()
{
    if (OnlineConnectionManager* manager = OnlineConnectionManager::Instance())
        manager->LeaveRoom();
    OnlineBattleController::StopSession();
}

// A missing map name becomes an empty string, because a std::string cannot be built from a null
// reference.
std::string ReturnScene()
{
    Ref<System::String> name = Game::Map::GameContext::MapSceneName();
    return name != nullptr ? name->ToUtf8() : std::string();
}

// Decides which battles publish their team and wait for an opponent. The leave asks
// BattleSetup::IsSessionKind instead, so a new online kind has to be considered in both places.
bool IsOnlineKind(int32_t kind)
{
    return kind == 3 || kind == 5;
}

void PlayScreenSound(const char* name)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        sounds->Play(request);
    }
}

void HideComponent(const Ref<NuvroEngine::Component>& component)
{
    if (NuvroEngine::Object::op_Implicit(component.Get()))
        component->gameObject()->SetActive(false);
}
} // namespace

// Returns a reference to a member, not a copy. When the screen has neither a stage nor a picker
// this is the screen's own empty Stage, so callers check the result before using it.
const Ref<TeamStage>& PvpBattleScreen::StageOrPickers() const
{
    return NuvroEngine::Object::op_Implicit(Stage.Get()) || !NuvroEngine::Object::op_Implicit(Picker.Get()) ? Stage : Picker->Stage;
}

void PvpBattleScreen::OnBackPressed()
{
    if (IsLeaving)
        return;
    IsLeaving = true;
    Log(kLeaveLog);
    Ref<BattleSetup> setup = Setup();
    // The kind is copied out here because the shared set-up is cleared before the later branches
    // test it. Without a set-up it is -1, which matches neither the tower's 1 nor the special
    // battles' 2.
    const int32_t kind = setup != nullptr ? setup->m_Kind : -1;
    if (kind == 1)
    {
        // The tower asks first; a decline keeps the screen (and the leave mark).
        if (ConfirmTowerLeave == nullptr || !ConfirmTowerLeave())
            return;
        Game::Tower::TowerRun::Reset();
        Game::FrontEnd::SceneLoader::LoadScene(ReturnScene());
        SpecialBattleContext::set_IsActive(false);
        return;
    }
    SetSetup(nullptr);
    // A special battle with the alternative return set is not caught here and goes on to the tests
    // below.
    if (kind == 2 && !SpecialBattleContext::get_AlternativeReturn())
    {
        Game::FrontEnd::SceneLoader::LoadScene(kSpecialBattlesScene);
        SpecialBattleContext::set_IsActive(false);
        return;
    }
    if (BattleSetup::IsSessionKind(kind))
    {
        LeaveOnlineRoom();
        if (FriendsChat* chat = FriendsChat::Instance())
            chat->SetPresence(2);
        Game::FrontEnd::SceneLoader::LoadScene(kBattleLobbyScene);
        SpecialBattleContext::set_IsActive(false);
        return;
    }
    // The map plays no event left over from before the battle when it opens again.
    Game::Map::GameEvents::SetPendingConversation(std::string());
    LeaveOnlineRoom();
    Game::FrontEnd::SceneLoader::LoadScene(ReturnScene());
    SpecialBattleContext::set_IsActive(false);
}

namespace
{
// A local static is built on first use, so the sink can be installed at any point of start-up,
// whatever order the files' globals are built in.
std::function<void(Ref<ScriptRuntime::Object>)>& PendingInviteSink()
{
    static std::function<void(Ref<ScriptRuntime::Object>)> sink;
    return sink;
}
} // namespace

void PvpBattleScreen::SetPendingInviteSink(std::function<void(Ref<ScriptRuntime::Object>)> sink)
{
    PendingInviteSink() = std::move(sink);
}

void PvpBattleScreen::OnInviteAccepted()
{
    // The set-up tells whether a battle is being prepared. The local reference keeps it alive for
    // the kind test after the shared one has been looked up.
    Ref<BattleSetup> setup = Setup();
    if (setup == nullptr)
        return;
    // Unlike the back button, an accepted invitation ends the tower run without asking for
    // confirmation.
    if (setup->m_Kind == 1)
        Game::Tower::TowerRun::Reset();
    SetSetup(nullptr);
    Game::Map::GameEvents::SetPendingConversation(std::string());
    LeaveOnlineRoom();
    SpecialBattleContext::set_IsActive(false);
    MatchSession* session = MatchSession::Current();
    // The invitation is handed over before the lobby is loaded, so it is already waiting when the
    // lobby opens. Without a sink or a session the lobby still opens, just without it.
    if (PendingInviteSink() && session != nullptr)
        PendingInviteSink()(session->SelectedInvite);
    Game::FrontEnd::SceneLoader::LoadScene(kBattleLobbyScene);
}

void PvpBattleScreen::ConfirmTeam()
{
    // One lock-in per screen: a second fight tap (or the countdown after a tap) would
    // start a second transition.
    if (m_TeamConfirmed)
        return;
    m_TeamConfirmed = true;
    Ref<BattleSetup> setup = Setup();
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t kind = setup != nullptr ? setup->m_Kind : -1;
    // The story's counter is the player's time of day, which a due timed event holds.
    if (kind == 0 && player != nullptr)
        player->AdvanceTimeOfDay(kStoryAdvance);
    const Ref<TeamStage>& stage = StageOrPickers();
    // The order B, A, C is the team order. Empty slots leave no gap: with figures in A and C only,
    // A's figure becomes the first and C's the second.
    std::vector<Ref<FigureInstance>> team;
    if (NuvroEngine::Object::op_Implicit(stage.Get()))
        for (const Ref<TeamSlot>* slot : {&stage->SlotB, &stage->SlotA, &stage->SlotC})
            if (NuvroEngine::Object::op_Implicit(slot->Get()) && (*slot)->HoldsFigure())
                team.push_back((*slot)->Figure);
    if (player != nullptr)
    {
        // Cleared and refilled so the battle team is exactly what stands on the stage; figures
        // from an earlier team would otherwise stay in it.
        player->get_BattleTeam()->Clear();
        for (const Ref<FigureInstance>& figure : team)
            player->AddToBattleTeam(figure);
    }
    if (kind == 2 && SpecialBattleContext::CurrentId() == SpecialBattleContext::kGreyCardsId && NuvroEngine::Object::op_Implicit(Picker.Get()))
        Picker->TintCardSprites(PvpTeamPicker::kClosedTint);
    // The set-up can be read without a null test because a kind of 1 can only come from an
    // existing one. A negative accessory means that no item was chosen, so nothing is marked as
    // used.
    if (kind == 1 && Game::Tower::TowerRun::HasActiveRun() && setup->m_FirstAccessory >= 0)
        Game::Tower::TowerRun::UsedItemIds()->Add(setup->m_FirstAccessory);
    if (!IsOnlineKind(kind))
    {
        StartBattleTransition(false);
        return;
    }
    PlayScreenSound(kLockInSound);
    // The team is published once, just below, and changes made after that would not reach the
    // opponent. Slots and figure buttons therefore stop taking input first.
    if (NuvroEngine::Object::op_Implicit(SlotBar.Get()))
        for (const Ref<PvpSlot>* slot : {&SlotBar->Slot2, &SlotBar->Slot1, &SlotBar->Slot3})
            if (NuvroEngine::Object::op_Implicit(slot->Get()) && NuvroEngine::Object::op_Implicit((*slot)->Input.Get()))
                (*slot)->Input->set_enabled(false);
    if (NuvroEngine::Object::op_Implicit(Picker.Get()))
        Picker->SetFigureButtonsEnabled(false);
    PublishTeam(team, *setup.Get());
    WaitForOpponentTeam();
}

void PvpBattleScreen::WaitForOpponentTeam()
{
    HideComponent(SelectionHint);
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    OnlinePlayerSync* opponent = manager != nullptr ? manager->GetOpponentState() : nullptr;
    // With the opponent's team already here the hand-over is close, so the action button stays and
    // no indicator slides in.
    if (opponent != nullptr && !opponent->get_Team().empty())
        return;
    if (!NuvroEngine::Object::op_Implicit(TeamPanel.Get()) || !NuvroEngine::Object::op_Implicit(TeamPanel->WaitingIndicator.Get()))
        return;
    if (NuvroEngine::Object::op_Implicit(TeamPanel->ActionButton.Get()))
        TeamPanel->ActionButton->gameObject()->SetActive(false);
    Ref<NuvroEngine::GameObject> indicator = TeamPanel->WaitingIndicator;
    indicator->SetActive(true);
    Ref<NuvroEngine::Transform> placed = indicator->transform();
    const NuvroEngine::Vector3 home = placed->localPosition();
    // The resting place is read before the indicator is moved: one at x 20 jumps to 420 and slides
    // back to 20.
    placed->set_localPosition(NuvroEngine::Vector3{home.x + kWaitingSlideDistance, home.y, home.z});
    if (Tweening::Vector3Tween slide = Tweening::LocalMove(placed, home, kWaitingSlideSeconds))
        slide->SetEase(3);
}

void PvpBattleScreen::PublishTeam(const std::vector<Ref<FigureInstance>>& team, const BattleSetup& setup)
{
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    Ref<PlayerData> player = PlayerData::Instance();
    if (manager == nullptr || manager->Service() == nullptr || player == nullptr)
        return;
    using IndexList = System::Collections::Generic::List<int32_t>;
    // The team travels as positions in the player's collection, not as figures. A figure that is
    // not in the collection has index -1 and is left out.
    Ref<IndexList> indexes = ScriptRuntime::New<IndexList>();
    for (const Ref<FigureInstance>& figure : team)
        if (const int32_t index = player->get_CollectionA()->IndexOf(figure); index >= 0)
            indexes->Add(index);
    // The properties go first, then the lock-in call, so the opponent has the team when
    // it hears of the lock-in.
    Realtime::PropertyTable properties;
    properties.Set(PlayerProperties::kTeam, BinarySnapshot::Serialize(indexes.Get()));
    properties.Set(PlayerProperties::kBattleItem, setup.m_FirstAccessory);
    manager->Service()->SetLocalPlayerProperties(properties);
    OnlineConnectionManager::SetLockedIn(true);
    // Arms the check in HandOverOnceOpponentReady. It comes last, after the team and the lock-in
    // have been sent.
    m_WaitingForOpponent = true;
}

// Update calls this every frame, so it has to be cheap while nothing is awaited and must act only
// once.
void PvpBattleScreen::HandOverOnceOpponentReady()
{
    if (!m_WaitingForOpponent || !OnlineBattleController::get_Exists())
        return;
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    OnlinePlayerSync* opponent = manager != nullptr ? manager->GetOpponentState() : nullptr;
    Ref<OnlineBattleController> controller = OnlineBattleController::get_Instance();
    // All of this has to hold in the same frame: an opponent with a team, and a controller whose
    // state is battle. Otherwise the next frame tries again.
    if (opponent == nullptr || opponent->get_Team().empty() || controller == nullptr ||
        System::String::Utf8Of(controller->State) != OnlineBattleController::kBattle)
        return;
    // Cleared before the transition starts; otherwise each frame of the closing animation would
    // start another one.
    m_WaitingForOpponent = false;
    Log(kOpponentTeamLog);
    if (RoomCountdown* countdown = RoomCountdown::get_Instance())
        countdown->Stop();
    if (Ref<BattleSetup> setup = Setup())
    {
        setup->m_SecondTeam->Clear();
        // The team's entries are plain objects, so each is cast, and an entry that is no figure is
        // dropped. The set-up's team can then be shorter than the one received.
        for (const Ref<ScriptRuntime::Object>& entry : opponent->get_Team())
            if (auto* figure = dynamic_cast<FigureInstance*>(entry.Get()))
                setup->m_SecondTeam->Add(Ref<FigureInstance>(figure));
        setup->m_SecondAccessory = opponent->get_BattleItem();
        // The combo lookup takes its own list type, so the figures are copied over in the same
        // order.
        Ref<TeamComboLookup::FigureList> team = ScriptRuntime::New<TeamComboLookup::FigureList>();
        for (int32_t i = 0; i < setup->m_SecondTeam->Count(); ++i)
            team->Add((*setup->m_SecondTeam)[i]);
        const TeamCombo combo = TeamComboLookup::FindBestCombo(*team.Get());
        if (combo.IsCombo())
        {
            setup->m_ComboKind = combo.kind;
            setup->m_ComboValue = combo.value;
            setup->m_ComboMembers->Clear();
            for (const Ref<FigureInstance>& member : combo.members)
                setup->m_ComboMembers->Add(member);
        }
    }
    StartBattleTransition(true);
}

// Reads the player's battle team, so it has to run after ConfirmTeam has filled it, and before
// HandOver passes the set-up on.
void PvpBattleScreen::MirrorOwnTeamForSpecialBattle()
{
    Ref<BattleSetup> setup = Setup();
    Ref<PlayerData> player = PlayerData::Instance();
    if (setup == nullptr || setup->m_Kind != 2)
        return;
    if (NuvroEngine::Object::op_Implicit(SpecialBattleBanner.Get()))
        SpecialBattleBanner->SlideIn();
    if (SpecialBattleContext::CurrentId() != SpecialBattleContext::kMirrorTeamId || player == nullptr)
        return;
    setup->m_SecondTeam->Clear();
    // Copies are used because both sides would otherwise share the same figure objects, and a
    // change to one in battle would show on the other.
    Ref<SpecialBattleContext::FigureList> mirror = SpecialBattleContext::CopyTeam(player->get_BattleTeam());
    for (const Ref<FigureInstance>& figure : *mirror.Get())
        setup->m_SecondTeam->Add(figure);
}

void PvpBattleScreen::StartBattleTransition(bool online)
{
    // A screen that is not running (no scene object) hands over at once.
    if (!gameObject()->activeInHierarchy())
    {
        HandOver(online);
        return;
    }
    // The coroutine belongs to this screen, so the screen has to stay active until the hand-over
    // at its end.
    StartCoroutine(BattleTransition(online));
}

ScriptRuntime::IEnumerator PvpBattleScreen::BattleTransition(bool online)
{
    if (NuvroEngine::Object::op_Implicit(BackButton.Get()))
        BackButton->gameObject()->SetActive(false);
    HideComponent(SelectionHint);
    // The opponent's team is changed while the animation still plays, so the set-up is complete
    // when HandOver reads it.
    MirrorOwnTeamForSpecialBattle();
    PlayScreenSound(kFightSound);
    PlayClosingTweens(online);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kClosingCameraAt);
    // The fade starts at 1.45 s and takes 0.9 s, so it ends at 2.35 s, ahead of the earliest
    // possible end at 2.45 s.
    if (NuvroEngine::Object::op_Implicit(Music.Get()))
        Tweening::Fade(Music, 0.0f, kMusicFadeSeconds);
    // The sequence ends with the later of the camera's turn and the models' fade.
    const float sequenceEnd = std::max(kClosingCameraAt + kClosingCameraSeconds, ModelFadeDelay + ModelFadeDuration);
    // With no model delay and a 1.45 s fade the end is the camera's 2.45 s, which leaves 1 s to
    // wait. With a 2 s delay it is 3.45 s, which leaves 2 s.
    if (sequenceEnd > kClosingCameraAt)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(sequenceEnd - kClosingCameraAt);
    if (NuvroEngine::Object::op_Implicit(Music.Get()))
        Tweening::TweenHost::KillTarget(Music, false);
    HandOver(online);
}

// Static because the screen that started it may be gone by the time the battle scene runs it, so
// it must not use any member of the screen.
ScriptRuntime::IEnumerator PvpBattleScreen::WaitUntilBothReady()
{
    // The syncs are looked up again every frame: a player who leaves takes its sync away.
    for (;;)
    {
        OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
        OnlinePlayerSync* own = manager != nullptr ? manager->GetSharedState() : nullptr;
        OnlinePlayerSync* opponent = manager != nullptr ? manager->GetOpponentState() : nullptr;
        // A missing sync counts as not ready, so the wait goes on until both players are present
        // and both flags are set in the same frame.
        if (own != nullptr && opponent != nullptr && own->IsReadyInBattle && opponent->IsReadyInBattle)
            break;
        co_yield nullptr;
    }
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    // Both players run this coroutine, but only the master writes, so the room gets a single start
    // time. It is the server's time, which both can compare with, not a local clock.
    if (manager != nullptr && manager->Service() != nullptr && manager->IsMasterClient())
    {
        Realtime::PropertyTable start;
        start.Set(RoomProperties::kBattleStartTime, manager->ServerTimestamp());
        manager->Service()->SetRoomProperties(start);
    }
}

void PvpBattleScreen::OnTimerExpired()
{
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    OnlinePlayerSync* own = manager != nullptr ? manager->GetSharedState() : nullptr;
    // Both marks are tested: the shared one for a lock-in that has been sent, and the screen's own
    // for one made here.
    if ((own != nullptr && own->IsLockedIn) || m_TeamConfirmed)
        return;
    Log(kTimerExpiredLog);
    Ref<PlayerData> player = PlayerData::Instance();
    // Only figures from the player's collection that the picker allows and that are not yet in the
    // battle team can be drawn.
    std::vector<Ref<FigureInstance>> candidates;
    if (player != nullptr)
        for (const Ref<FigureInstance>& figure : *player->get_CollectionA().Get())
            if (figure != nullptr && !player->IsInBattleTeam(figure) && NuvroEngine::Object::op_Implicit(Picker.Get()) && Picker->IsFigureAllowed(figure))
                candidates.push_back(figure);
    if (NuvroEngine::Object::op_Implicit(Picker.Get()))
    {
        // A figure still held by the player is dropped and the info panel closed before the slots
        // are looked at and filled.
        Picker->DropHeldFigure();
        Picker->CloseInfoPanel();
    }
    const Ref<TeamStage>& stage = StageOrPickers();
    if (NuvroEngine::Object::op_Implicit(stage.Get()) && NuvroEngine::Object::op_Implicit(Picker.Get()))
        for (const Ref<TeamSlot>* slot : {&stage->SlotB, &stage->SlotA, &stage->SlotC})
        {
            // Filled slots keep the player's choice. When the candidates run out the remaining
            // slots stay empty, and this test also keeps the draw from running on an empty list.
            if (!NuvroEngine::Object::op_Implicit(slot->Get()) || (*slot)->HoldsFigure() || candidates.empty())
                continue;
            // The upper bound is not included: three candidates give 0, 1 or 2, each a valid
            // index.
            const int32_t pick = NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size()));
            Picker->PlaceFigure(candidates[static_cast<size_t>(pick)], *slot);
            // The drawn figure leaves the list, so it cannot be placed in a second slot.
            candidates.erase(candidates.begin() + pick);
        }
    // The team is locked in even if some slots are still empty.
    ConfirmTeam();
}

void PvpBattleScreen::HandOver(bool online)
{
    // The battle manager gets the set-up here, before the screen's shared reference to it is
    // cleared at the end.
    Game::Battle::BattleManager::SetCurrentSetup(Setup());
    if (online)
        OnlineBattleController::SendHeartbeatStatic();
    // Online, the loader also gets the wait for both players; offline there is nobody to wait for.
    if (online)
        Game::FrontEnd::SceneLoader::LoadScene(Game::Battle::BattleManager::kBattleSceneName, true, std::string(), false, WaitUntilBothReady());
    else
        Game::FrontEnd::SceneLoader::LoadScene(Game::Battle::BattleManager::kBattleSceneName);
    SetSetup(nullptr);
}

// Calling it on an empty slot does nothing, so a slot can be released twice.
void PvpBattleScreen::ReleaseSlotModel(Ref<TeamSlot> slot)
{
    if (slot == nullptr || slot->Model == nullptr)
        return;
    // The slot's own reference still holds the model after the release, so its turn and scale can
    // be put back to neutral for the next user before the slot lets go.
    Game::Core::ObjectPool::Release(slot->Model);
    Ref<NuvroEngine::Transform> placed = slot->Model->transform();
    placed->set_localRotation(NuvroEngine::Quaternion::identity());
    placed->set_localScale(NuvroEngine::Vector3{1, 1, 1});
    slot->Model = nullptr;
    slot->Figure = nullptr;
}
} // namespace Game::Online
