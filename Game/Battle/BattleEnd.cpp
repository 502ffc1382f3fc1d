// The end of a battle: the wait for the knock-out's presentation, the result with its
// screen, sounds and shot, the publication of the result, the tear-down of the team
// records, the HUD's slide-out, and the quit from the pause menu.

#include <memory>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineMatchState.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// A lost or left session battle ends the run and breaks the win streak.
void EndSessionRun(Game::Online::MatchSession& session)
{
    // OnQuitRequested can come here twice in one quit. The assignments are fixed values, so the
    // second pass changes nothing.
    session.RunCount = 0;
    session.RunEnded = true;
    session.WinStreak = 0;
    session.LastBattleLost = true;
}

void ShowObjectOf(const Ref<NuvroEngine::Component>& component)
{
    // A battle built without the screen carries on with its end instead of stopping here.
    if (component != nullptr)
        component->gameObject()->SetActive(true);
}

void PlaySound(const char* name, Game::Core::SoundGroup group, bool loop, float delay)
{
    // Without an installed player the request is dropped silently. The delay is handed on with the
    // request, so no coroutine here has to wait for it.
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.group = group;
    request.loop = loop;
    request.delay = delay;
    player->Play(request);
}

// Whether every record of a team that has records is of the figure type.
bool WholeTeamOfType(const BattleManager::TeamList& team, int32_t type)
{
    // Without this test an empty team would fall through the loop and count as matching every
    // type.
    if (team == nullptr || team->Count() == 0)
        return false;
    for (const Ref<Game::Figures::FigureStats>& record : *team.Get())
        if (record == nullptr || record->Definition == nullptr || record->Definition->Element != type)
            return false;
    return true;
}

// Needs at least three records: a team of two is refused whatever its values, a team of three
// passes when each ValueB is 1 or more.
bool WholeTeamPainted(const BattleManager::TeamList& team)
{
    if (team == nullptr || team->Count() <= 2)
        return false;
    for (const Ref<Game::Figures::FigureStats>& record : *team.Get())
        if (record == nullptr || record->ValueB() <= 0)
            return false;
    return true;
}

// The winner's figure cheers; side one's with its second layer in full.
void Cheer(const Ref<BattleFigure>& figure, bool firstSide)
{
    // The cheer is decoration, so a winner without an animator is skipped and the rest of the end
    // still runs.
    if (figure == nullptr || figure->m_Animator == nullptr)
        return;
    if (firstSide)
        figure->set_LayerWeightB(1.0f);
    figure->PlayState(System::String::New(BattleManager::kCheerState), false, 0.0f);
}

bool SlowMotionRuns()
{
    // The tween is found by its id alone, so whatever starts the slow motion must give it this id,
    // or the end will not wait for it.
    return Tweening::TweenHost::Manager().IsTweeningById(VisualTexts::kSlowMotionTweenId) > 0;
}

// A local x move of the component's object by the offset.
std::shared_ptr<Tween::Tween> SlideX(const Ref<NuvroEngine::Component>& component, float offset)
{
    if (component == nullptr)
        return nullptr;
    // The end's moves outlive the battle when its scene goes before they end (the game
    // leaves it at once, or loads another battle): a move bound to its transform ends
    // when the transform goes.
    Ref<NuvroEngine::Transform> moved = component->transform();
    // The target is worked out from the position at this moment: with an offset of -350, an x of
    // 100 ends at -250. A second call during the move would aim from wherever the object then is.
    Tweening::FloatTween slide = Tweening::MoveAxis(moved, Tweening::Axis::kX, moved->localPosition().x + offset, BattleManager::kHudSlideSeconds, true);
    slide->SetEase(Tween::Ease::kInBack);
    return slide;
}
} // namespace

bool BattleManager::KnockoutPresentationRuns(const Ref<BattleFigure>& figure)
{
    // The presentation counts as running for as long as the animator's object is active. A figure
    // that is gone, or that has no animator, holds nothing up.
    if (figure != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()) && figure->m_Animator != nullptr &&
        figure->m_Animator->gameObject()->activeSelf())
        return true;
    // A time scale below 1 is waited for only while the knock-out's slow motion brings it
    // back; one that another path left low must not hold the end for ever.
    return NuvroEngine::Time::timeScale() < 1.0f && SlowMotionRuns();
}

void BattleManager::TeamDefeated(Ref<BattleFigure> figure)
{
    // The reference moves into the coroutine, which owns it over all the frames it waits.
    StartCoroutine(TeamDefeatedRoutine(std::move(figure)));
}

ScriptRuntime::IEnumerator BattleManager::TeamDefeatedRoutine(Ref<BattleFigure> figure)
{
    // Paused before the first wait, so the battle already stands still while the knock-out is
    // presented.
    Pause(true);
    // The test comes before each yield, so with nothing to present the routine goes straight on to
    // the result.
    while (KnockoutPresentationRuns(figure))
        co_yield nullptr;
    // The argument is the beaten figure: side two's current figure means a win, any other figure a
    // loss. This is settled before ReleaseFigure is handed the figure.
    const bool won = figure.Get() == m_SecondFigure.Get();
    NuvroEngine::Debug::Log(System::String::New(EndedLogText(won, m_ActionCount)));
    ReleaseFigure(figure);
    // Stored before EndSequence starts, which is not told the outcome and reads it back from here.
    SetLastResult(ScriptRuntime::New<BattleResult>(won));
    if (won)
    {
        if (m_VictoryScreen != nullptr)
        {
            // The screen has to get the set-up now, because EndSequence clears the current one
            // after a win.
            m_VictoryScreen->Show(Game::Figures::PlayerData::Instance(), CurrentSetup(),
                                  m_ScriptedBattle ? Game::Missions::VictoryScreen::kScriptedMode : Game::Missions::VictoryScreen::kNormalMode);
            ShowObjectOf(m_VictoryScreen);
        }
        if (!ArenaKeepsSound())
        {
            PlaySound(kVictorySting, Game::Core::SoundGroup::EffectsGroup, false, kVictoryStingDelay);
            PlaySound(kVictoryMusic, Game::Core::SoundGroup::MusicGroup, true, kVictoryMusicDelay);
        }
        StartResultShot(m_FirstCamera);
    }
    else
    {
        Ref<BattleSetup> setup = CurrentSetup();
        // The first case that fits decides. A session battle in the tower context with its
        // director enabled falls past the second test and returns to the lobby. The defeat screen
        // is shown in the last case only; the others leave after a wait.
        if (Game::Tower::TowerScreen::IsTowerBattle())
            StartCoroutine(ReturnAfterTowerLoss());
        else if (Game::Tower::TowerBattleContext::IsRunning() && !Game::Tower::TowerBattleContext::DirectorEnabled())
            StartCoroutine(ReturnAfterContextLoss());
        else if (setup != nullptr && setup->IsSessionBattle())
            StartCoroutine(ReturnAfterSessionLoss());
        else
            ShowObjectOf(m_DefeatScreen);
        StartResultShot(m_SecondCamera);
        // StartResultShot copes with a missing camera itself, but the move below needs the
        // transform.
        if (m_SecondCamera != nullptr)
        {
            Tweening::MoveAxis(m_SecondCamera->transform(), Tweening::Axis::kY, kLossCameraHeight, kLossCameraSeconds, true)
                ->SetEase(Tween::Ease::kInOutSine);
        }
    }
    // Started last, after both branches have read the set-up. The return coroutines begin with a
    // wait, so the tear-down is done before they load a scene.
    StartCoroutine(EndSequence());
}

bool BattleManager::ArenaKeepsSound() const
{
    // The flag counts only together with a sound name: an arena flagged to keep its sound but
    // without a name still gets the victory sounds.
    return m_Arena != nullptr && m_Arena->SoundName() != nullptr && m_Arena->SoundName()->Length() > 0 && m_Arena->KeepSound();
}

void BattleManager::StartResultShot(const Ref<BattleCamera>& camera)
{
    if (camera == nullptr)
        return;
    // The controller is swapped before the shot starts. If the animator or the controller is
    // missing, the shot still plays with what the camera has.
    if (camera->m_Animator != nullptr && m_ResultCameraController != nullptr)
        camera->m_Animator->set_runtimeAnimatorController(NuvroEngine::CastTo<NuvroEngine::RuntimeAnimatorController>(m_ResultCameraController.Get()));
    camera->StartShot(BattleCamera::ShotCue(System::String::New(kResultShotKind), kResultShotFrames));
}

// Has no yield, so once started it runs to its end in one go and no frame sees the battle half
// torn down.
ScriptRuntime::IEnumerator BattleManager::EndSequence()
{
    if (Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance())
    {
        appManager->ClearPause();
        appManager->SetActiveState(false);
    }
    // A missing result counts as not won.
    const bool won = LastResult() != nullptr && LastResult()->Won();
    Ref<BattleSetup> setup = CurrentSetup();
    Game::Missions::MissionServices& missions = Game::Missions::MissionServices::Current();
    if (won && setup != nullptr && setup->IsSessionBattle())
    {
        // Kind 4 is a session battle too, but it does not step this achievement; it still counts
        // for the team types below.
        if (setup->m_Kind == 3 || setup->m_Kind == 5)
            missions.AddAchievementProgress(kSessionWinAchievement, 1);
        // The types and their achievements are parallel arrays, matched by index, so an entry
        // added to one needs its partner and a higher bound here.
        for (int32_t i = 0; i < 3; ++i)
            if (WholeTeamOfType(m_FirstTeam, kTeamTypes[i]))
                missions.AddAchievementProgress(kTeamTypeAchievements[i], 1);
    }
    if (won && WholeTeamPainted(m_FirstTeam))
        missions.AddAchievementProgress(kAllPaintsAchievement, 0);
    // Done after a win and a loss alike. With the flag cleared, a later quit finds no battle under
    // way and does not charge the penalty again.
    if (setup != nullptr && setup->IsSessionBattle())
    {
        if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
            session->OnlineBattleInProgress = false;
        if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
            connection->LeaveRoom();
        if (Game::Online::OnlineMatchState* matchState = Game::Online::OnlineMatchState::Instance())
            matchState->Reset();
    }
    // Set before the result is published, so a listener that asks finds the battle over.
    m_IsOver = true;
    // Has to come before the set-up is cleared below, since the message carries the current one.
    PublishResult();
    TearDown();
    if (m_StageRoot != nullptr)
        m_StageRoot->gameObject()->SetActive(false);
    SlideHudOut();
    if (won)
    {
        // An arena that keeps its sound also keeps its source: it is neither stopped nor forgotten
        // here.
        if (!ArenaKeepsSound() && m_MusicSource != nullptr)
        {
            if (Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance())
                player->StopSource(m_MusicSource);
            m_MusicSource = nullptr;
        }
        Cheer(m_FirstFigure, true);
        if (m_FirstFigure != nullptr && m_FirstFigure->Stats() != nullptr)
            PlayVoiceLine(*m_FirstFigure->Stats().Get(), &FigureVoiceTable::victoryVoices, 0.0f);
    }
    else
    {
        // The battle lets go of the source at once while the fade still works on it.
        if (m_MusicSource != nullptr)
            Tweening::Fade(m_MusicSource, 0.0f, kLossMusicFadeSeconds);
        m_MusicSource = nullptr;
        Cheer(m_SecondFigure, false);
    }
    StopListeningToConnection();
    // After a loss the set-up stays, because the screens that follow still read it.
    if (won)
        SetCurrentSetup(nullptr);
    co_return;
}

void BattleManager::SlideHudOut()
{
    std::shared_ptr<Tween::Sequence> slide = Tweening::TweenHost::Manager().NewSequence();
    // All moves start at time 0 and run together: side one's widgets go left, side two's and the
    // heal button go right. A missing widget yields no move and is left out.
    for (const auto& [component, offset] : {std::pair<Ref<NuvroEngine::Component>, float>{m_FirstActions, -kHudSlideOffset},
                                            {m_FirstRoster, -kHudSlideOffset},
                                            {m_SecondActions, kHudSlideOffset},
                                            {m_SecondRoster, kHudSlideOffset},
                                            {m_HealItemButton, kHudSlideOffset}})
        if (std::shared_ptr<Tween::Tween> move = SlideX(component, offset))
            slide->Insert(0.0f, move);
    // The callback holds its own reference, so the manager is still there when the slide
    // completes.
    Ref<BattleManager> self(this);
    slide->OnComplete([self] { self->HideSideWidgets(); });
}

void BattleManager::HideSideWidgets()
{
    for (const Ref<NuvroEngine::Component>& widget :
         {Ref<NuvroEngine::Component>(m_FirstActions), Ref<NuvroEngine::Component>(m_FirstRoster), Ref<NuvroEngine::Component>(m_SecondActions),
          Ref<NuvroEngine::Component>(m_SecondRoster), Ref<NuvroEngine::Component>(m_HealItemButton)})
        if (widget != nullptr)
            widget->gameObject()->SetActive(false);
}

void BattleManager::PublishResult()
{
    // The battle's own listeners hear first, without data; the registry's listeners then get a
    // message with the set-up and the result, which is null when the player quit before the end.
    m_ResultPublished.Invoke();
    if (Ref<Game::Core::TypeKeyedRegistry> events = Game::Core::TypeKeyedRegistry::Instance())
        events->TryInvoke(ScriptRuntime::New<BattleEndedMessage>(CurrentSetup(), LastResult()));
}

void BattleManager::TearDown()
{
    TraitsLeaveBattle();
    for (const Ref<ActionManager>& actions : {m_FirstActions, m_SecondActions})
        if (actions != nullptr)
            actions->EndAllEffects();
    Ref<BattleSetup> setup = CurrentSetup();
    if (setup != nullptr)
    {
        // Emptied on the set-up itself, which outlives this battle after a loss.
        if (setup->m_BonusRecordsA != nullptr)
            setup->m_BonusRecordsA->Clear();
        setup->m_BonusAmountA = 0;
        if (setup->IsSessionBattle())
            if (Game::Online::FriendsChat* friends = Game::Online::FriendsChat::Instance())
                friends->SetPresence(Game::Online::FriendsChat::kAfterSessionBattle);
    }
    // A battle without a set-up is treated as kind 0, so its first team is refilled.
    const int32_t kind = setup != nullptr ? setup->m_Kind : 0;
    if (m_FirstTeam != nullptr)
        for (const Ref<FigureStats>& record : *m_FirstTeam.Get())
        {
            if (record == nullptr)
                continue;
            record->EndAllEffects();
            // A form the figure changed into during the battle goes with it: the record
            // is back in its own look with its own abilities.
            record->ClearVariant();
            // The handlers come off before the health is set, so nothing SetHealth raises reaches
            // this battle.
            record->remove_Changed(FigureStats::ChangedHandler(this, &BattleManager::OnFirstTeamRecordChanged));
            record->remove_FigureDefeated(FigureStats::FigureHandler(this, &BattleManager::OnFigureDefeated));
            // Kinds 0 and 3 to 5 refill the record. Kind 1 only cuts what is above the maximum: of
            // 100, 150 becomes 100 and 60 stays 60. Kind 2 leaves the health as the battle left
            // it.
            if (kind == 0 || (kind >= 3 && kind <= 5))
                record->SetHealth(record->MaxHealth());
            else if (kind == 1 && record->Health() > record->MaxHealth())
                record->SetHealth(record->MaxHealth());
        }
    // Side two's records lose their effects and handler but keep their changed form and their
    // health.
    if (m_SecondTeam != nullptr)
        for (const Ref<FigureStats>& record : *m_SecondTeam.Get())
        {
            if (record == nullptr)
                continue;
            record->EndAllEffects();
            record->remove_FigureDefeated(FigureStats::FigureHandler(this, &BattleManager::OnFigureDefeated));
        }
    if (m_AbilityObserver != nullptr)
        m_AbilityObserver->Release();
    // Dropped after its release, so a repeated tear-down does not release it twice.
    m_AbilityObserver = nullptr;
}

ScriptRuntime::IEnumerator BattleManager::ReturnAfterTowerLoss()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kReturnWait);
    Game::FrontEnd::SceneLoader::LoadScene(Game::Tower::TowerScreen::kSceneName, true);
}

ScriptRuntime::IEnumerator BattleManager::ReturnAfterContextLoss()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kReturnWait);
    // Saved before the load, so the mark is already there when the next scene starts.
    Game::Figures::SaveSystem::SetInt(kContextLossKey, 1);
    Game::FrontEnd::SceneLoader::LoadScene(Game::Tower::TowerBattleContext::ReturnScene(), true);
}

ScriptRuntime::IEnumerator BattleManager::ReturnAfterSessionLoss()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kReturnWait);
    if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
    {
        // The points are added before the run is closed, and the rating drops for kind 3 only.
        // Without a session nothing is booked, but the lobby still loads.
        session->BattlePoints += session->LossPoints();
        EndSessionRun(*session);
        if (session->InProgressBattleKind == 3)
            Game::Figures::PlayerData::Instance()->AdjustRating(-session->LossPenalty(), false);
    }
    Game::FrontEnd::SceneLoader::LoadScene(kLobbyScene, true);
}

void BattleManager::QuitForInvite()
{
    NuvroEngine::Debug::Log(System::String::New(kInviteQuitText));
    // Read before OnQuitRequested, which drops the current set-up.
    Ref<BattleSetup> setup = CurrentSetup();
    if (setup != nullptr && setup->m_Kind == 1)
        Game::Tower::TowerScreen::ResetBattleState();
    OnQuitRequested();
    if (Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance())
        appManager->ClearPause();
    // The online layer takes the invitation up once the lobby has loaded.
    if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        Game::Online::PendingInvite::Set(session->SelectedInvite);
    Game::FrontEnd::SceneLoader::LoadScene(kLobbyScene, true);
}

void BattleManager::OnQuitRequested()
{
    // Taken off first, so the menu cannot send this battle through the quit a second time.
    if (m_PauseMenu != nullptr)
        m_PauseMenu->remove_QuitRequested(BattleEvent<>::Handler(this, &BattleManager::OnQuitRequested));
    Ref<BattleSetup> setup = CurrentSetup();
    Game::Online::MatchSession* session = Game::Online::MatchSession::Current();
    if (session != nullptr && setup != nullptr && setup->IsSessionBattle())
    {
        // Leaving a host battle under way costs the loss penalty, kept at once, and ends the run.
        if (session->OnlineBattleInProgress && session->InProgressBattleKind == 3)
        {
            Game::Figures::PlayerData::Instance()->AdjustRating(-session->LossPenalty(), true);
            EndSessionRun(*session);
        }
        // Cleared only after the penalty test above has read it.
        session->OnlineBattleInProgress = false;
        // Without a win, kinds 3 and 4 end the run even when no battle was under way; kind 5
        // leaves it alone. A local battle of kind 4 thus loses its run but pays no penalty.
        if ((setup->m_Kind == 3 || setup->m_Kind == 4) && (LastResult() == nullptr || !LastResult()->Won()))
            EndSessionRun(*session);
    }
    m_IsOver = true;
    // Same order as in EndSequence: over, published, torn down, and the set-up dropped last.
    // Unlike a loss, a quit does not keep the set-up.
    PublishResult();
    TearDown();
    StopListeningToConnection();
    SetCurrentSetup(nullptr);
}

void BattleManager::StopListeningToConnection()
{
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
    {
        // A freshly built handler for the same object and method takes off the one added earlier,
        // so no handler needs to be stored.
        connection->PlayerLeft.Remove(Game::Online::OnlineConnectionManager::PlayerHandler(this, &BattleManager::OnOpponentLeft));
        connection->ConnectionLost.Remove(BattleEvent<>::Handler(this, &BattleManager::OnConnectionLost));
    }
}
} // namespace Game::Battle
