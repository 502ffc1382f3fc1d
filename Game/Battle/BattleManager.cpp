/*
 * Coordinates one battle: it tracks the figures and teams, counts appearances and ability uses,
 * locks input while paused, and ties rosters, action managers, cameras and the online session
 * together through events. Awake publishes the manager in a static pointer, OnEnable subscribes to
 * the scene's parts, and OnDisable and OnDestroy undo this. Static accessors let other code reach
 * the manager, the set-up and the last result, and they first check that these belong to the
 * present runtime generation. The closing part registers the class with the script runtime and
 * shows it the references held outside registered fields.
 */
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleRuleHooks.h"

#include <cmath>

#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// The running manager is held without a count, as the engine holds the behaviour; the
// set-up and the result are held by a count of their own. All three are forgotten when
// the script runtime restarts.
BattleManager* s_BattleManagerInstance = nullptr;
BattleSetup* s_CurrentBattleSetup = nullptr;
BattleResult* s_LastBattleResult = nullptr;
// The runtime generation the three pointers above belong to. While it differs from
// RuntimeGeneration(), they must not be followed.
uint64_t s_BattleStaticsGeneration = 0;

// Runs first in every static accessor and setter. The pointers are overwritten, not released,
// because what they point at belongs to an earlier run; giving a count back there would touch an
// object of a runtime that has ended.
void ForgetBattleStaticsOfAnotherRun()
{
    if (s_BattleStaticsGeneration == ScriptRuntime::RuntimeGeneration())
        return;
    s_BattleManagerInstance = nullptr;
    s_CurrentBattleSetup = nullptr;
    s_LastBattleResult = nullptr;
    s_BattleStaticsGeneration = ScriptRuntime::RuntimeGeneration();
}

// Replaces a counted static pointer. Adopt wraps the old pointer in a temporary that takes over
// the slot's count and gives it back at the end of the statement, while Detach moves the new
// value's count into the slot without raising it.
template<typename T>
void StoreCounted(T*& slot, Ref<T> value)
{
    // Must come before the slot is read: a pointer left from an earlier run would otherwise reach
    // Adopt and be released. The slot is a reference to the static itself, so it reads as null
    // after a reset.
    ForgetBattleStaticsOfAnotherRun();
    // Storing the same object again leaves the slot's single count alone; the count carried by the
    // parameter ends with the parameter.
    if (slot == value.Get())
        return;
    if (slot != nullptr)
        Ref<T>::Adopt(slot);
    slot = value.Detach();
}

// Deactivates the component's object when it is active itself.
void HideIfActive(const Ref<NuvroEngine::Component>& component)
{
    if (component == nullptr)
        return;
    Ref<NuvroEngine::GameObject> owner = component->gameObject();
    if (owner->activeSelf())
        owner->SetActive(false);
}

using Handler = BattleEvent<>::Handler;

// The records of a team; a team not filled yet raises the null-reference error.
System::Collections::Generic::List<Ref<FigureStats>>& Records(const BattleSetup::TeamList& team)
{
    if (team.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *team.Get();
}

// A record is out of the battle once its health is 0 or below.
bool IsDefeatedRecord(const Ref<FigureStats>& record)
{
    return record->Health() <= 0;
}
} // namespace

// Hands out the stored pointer as it is, without the destroyed check that RunningInstance makes,
// so a caller may get null or a manager already destroyed.
Ref<BattleManager> BattleManager::Instance()
{
    ForgetBattleStaticsOfAnotherRun();
    return Ref<BattleManager>(s_BattleManagerInstance);
}

// Reads through the plain pointer and so takes no count for a single flag. Without a live manager
// the answer is false: no battle counts as not paused.
bool BattleManager::InstanceIsPaused()
{
    ForgetBattleStaticsOfAnotherRun();
    const BattleManager* battle = s_BattleManagerInstance;
    return !ScriptRuntime::IsNullOrDestroyed(battle) && battle->m_IsPaused;
}

// The result is borrowed, not counted: use it at once and do not keep it, since nothing here holds
// the manager alive for the caller.
const BattleManager* BattleManager::RunningInstance()
{
    ForgetBattleStaticsOfAnotherRun();
    const BattleManager* battle = s_BattleManagerInstance;
    return !ScriptRuntime::IsNullOrDestroyed(battle) ? battle : nullptr;
}

// Null has two meanings here: there is no live manager, or the manager has no first figure yet.
// The pointer is borrowed, as in RunningInstance.
const BattleFigure* BattleManager::InstanceFirstFigure()
{
    ForgetBattleStaticsOfAnotherRun();
    const BattleManager* battle = s_BattleManagerInstance;
    return !ScriptRuntime::IsNullOrDestroyed(battle) ? battle->m_FirstFigure.Get() : nullptr;
}

// Only mode 2 counts as online. With no set-up stored the answer is false, so a scene started
// without one is treated as offline.
bool BattleManager::CurrentSetupIsOnline()
{
    ForgetBattleStaticsOfAnotherRun();
    const BattleSetup* setup = s_CurrentBattleSetup;
    return !ScriptRuntime::IsNullOrDestroyed(setup) && setup->m_Mode == 2;
}

// Gives the answers of InstanceIsPaused and CurrentSetupIsOnline in one call with one generation
// check. Both conditions are repeated here, so a change to either accessor has to be made in this
// one too. The braces fill the struct by position: paused first, online second.
BattleManager::FrameFlags BattleManager::InstanceFrameFlags()
{
    ForgetBattleStaticsOfAnotherRun();
    const BattleManager* battle = s_BattleManagerInstance;
    const BattleSetup* setup = s_CurrentBattleSetup;
    return {!ScriptRuntime::IsNullOrDestroyed(battle) && battle->m_IsPaused, !ScriptRuntime::IsNullOrDestroyed(setup) && setup->m_Mode == 2};
}

// Stores the bare pointer without StoreCounted, so the parameter's count ends with this call.
// OnDestroy must therefore clear the pointer before the manager goes away.
void BattleManager::SetInstance(Ref<BattleManager> manager)
{
    ForgetBattleStaticsOfAnotherRun();
    s_BattleManagerInstance = manager.Get();
}

Ref<BattleSetup> BattleManager::CurrentSetup()
{
    ForgetBattleStaticsOfAnotherRun();
    return Ref<BattleSetup>(s_CurrentBattleSetup);
}

void BattleManager::SetCurrentSetup(Ref<BattleSetup> setup)
{
    StoreCounted(s_CurrentBattleSetup, std::move(setup));
}

Ref<BattleResult> BattleManager::LastResult()
{
    ForgetBattleStaticsOfAnotherRun();
    return Ref<BattleResult>(s_LastBattleResult);
}

void BattleManager::SetLastResult(Ref<BattleResult> result)
{
    StoreCounted(s_LastBattleResult, std::move(result));
}

// Passing null releases the counts held for the set-up and the result. The manager had no count to
// release, so it is merely forgotten and not destroyed.
void BattleManager::ResetStatics()
{
    SetInstance(nullptr);
    SetCurrentSetup(nullptr);
    SetLastResult(nullptr);
}

// The list is made on first use, so a battle that spawns nothing has none, and readers must expect
// null. An object added twice is listed twice.
void BattleManager::AddSpawned(Ref<NuvroEngine::GameObject> spawned)
{
    if (m_SpawnedObjects == nullptr)
        m_SpawnedObjects = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    m_SpawnedObjects->Add(spawned);
}

// Does nothing before the first AddSpawned. Remove takes out one entry, so an object added twice
// needs two calls.
void BattleManager::RemoveSpawned(Ref<NuvroEngine::GameObject> spawned)
{
    if (m_SpawnedObjects != nullptr)
        m_SpawnedObjects->Remove(spawned);
}

// Sets the starting values that differ from zero. Those of fields registered below without
// kRunState are only defaults that a scene can replace; the others, such as the time scales and
// the music volume, start from here in each new manager.
void BattleManager::ctor()
{
    m_MeterFillScale = 1.0f;
    // The two bench offsets mirror each other on the x axis, 1.5 to one side and 1.5 to the other;
    // change them together to keep the bench symmetrical.
    m_BenchOffsetNear = NuvroEngine::Vector3{1.5f, 0.0f, 0.0f};
    m_BenchOffsetFar = NuvroEngine::Vector3{-1.5f, 0.0f, 0.0f};
    m_EntranceDelay = 3.5f;
    m_EntranceStagger = 0.5f;
    m_FlashDelay = 0.0f;
    m_FlashDuration = 1.0f;
    m_FlashEase = 2;
    m_ArenaOverride = -1;
    m_TestTowerFloor = 10;
    m_TestFirstAccessory = -1;
    m_TestSecondAccessory = -1;
    m_AppPauseTimeScale = 1.0f;
    m_InfoTimeScale = 1.0f;
    m_MusicVolume = 1.0f;
    m_SecondBench = ScriptRuntime::New<System::Collections::Generic::List<Ref<BattleFigure>>>();
}

// Stops at the first record still standing: healths 0, -3 and 5 give false at the third, while 0
// and -3 alone give true. An empty list also gives true, and a team not filled yet raises the
// null-reference error in Records.
bool BattleManager::IsTeamDefeated(const TeamList& team)
{
    for (const Ref<FigureStats>& record : Records(team))
        if (!IsDefeatedRecord(record))
            return false;
    return true;
}

// Healths 5, 0 and 12 give 2. It shares IsDefeatedRecord with IsTeamDefeated, so a count of 0 and
// a defeated team always agree.
int32_t BattleManager::CountFirstTeamAlive() const
{
    int32_t alive = 0;
    for (const Ref<FigureStats>& record : Records(m_FirstTeam))
        if (!IsDefeatedRecord(record))
            ++alive;
    return alive;
}

// Reports at most one defeat per call, the first side before the second. If both figures are at 0
// health, only the first is raised now, and the second has to wait for a later call.
void BattleManager::HandleDefeats()
{
    for (const Ref<BattleFigure>* figure : {&m_FirstFigure, &m_SecondFigure})
    {
        // The engine's own test also rejects a figure that was destroyed but is still referenced,
        // so Stats() is read only from a live one.
        if (!NuvroEngine::Object::op_Implicit(figure->Get()) || !IsDefeatedRecord((*figure)->Stats()))
            continue;
        m_DefeatDue.Invoke((*figure)->Stats());
        return;
    }
}

// Takes the mean over all records of both teams together, not the mean of two team means, so a
// larger team weighs more. Levels 10 and 11 against 14 give 35 / 3, which is rounded down to 11.
int32_t BattleManager::AverageLevel() const
{
    // A 64-bit sum cannot overflow from adding up 32-bit levels of teams of any realistic size.
    int64_t levels = 0;
    int32_t records = 0;
    for (const TeamList& team : {m_FirstTeam, m_SecondTeam})
        for (const Ref<FigureStats>& record : Records(team))
        {
            levels += record->ValueA();
            ++records;
        }
    // Asked before the teams are filled there is no mean: 0, never a division by zero.
    if (records == 0)
        return 0;
    // floor rounds towards minus infinity, where a bare cast would cut towards zero. The two agree
    // for positive means and would differ only for negative ones.
    return static_cast<int32_t>(std::floor(static_cast<float>(levels) / static_cast<float>(records)));
}

// Searches by identity: two records with equal contents are counted apart. A record never counted
// gives 0, the same as having no entry.
int32_t BattleManager::GetAppearanceCount(const Ref<FigureStats>& record) const
{
    for (const auto& [counted, count] : m_AppearanceCounts)
        if (counted.Get() == record.Get())
            return count;
    return 0;
}

// Entries start at 1 in CountAppearance and only grow, so having an entry is the same as having a
// count above 0.
bool BattleManager::HasAppeared(const Ref<FigureStats>& record) const
{
    for (const auto& entry : m_AppearanceCounts)
        if (entry.first.Get() == record.Get())
            return true;
    return false;
}

// Keeps one entry per record, which lets the lookups above stop at the first match. The first
// appearance appends an entry with 1, and later ones raise it in place.
void BattleManager::CountAppearance(const Ref<FigureStats>& record)
{
    for (auto& [counted, count] : m_AppearanceCounts)
        if (counted.Get() == record.Get())
        {
            ++count;
            return;
        }
    m_AppearanceCounts.emplace_back(record, 1);
}

// Two-level lookup, by record and then by ability, both by identity. The inner return 0 can end
// the search because CountAbilityUse never makes a second entry for the same record.
int32_t BattleManager::GetUseCount(const Ref<FigureStats>& record, const AbilityRef& ability) const
{
    for (const auto& [counted, abilities] : m_AbilityUseCounts)
        if (counted.Get() == record.Get())
        {
            for (const auto& [used, count] : abilities)
                if (used.Get() == ability.Get())
                    return count;
            return 0;
        }
    return 0;
}

// Finds or creates the record's entry, then finds or creates the ability within it. Using one
// ability twice and another once leaves a single record entry holding the counts 2 and 1.
void BattleManager::CountAbilityUse(const Ref<FigureStats>& record, const AbilityRef& ability)
{
    auto found = m_AbilityUseCounts.begin();
    while (found != m_AbilityUseCounts.end() && found->first.Get() != record.Get())
        ++found;
    if (found == m_AbilityUseCounts.end())
    {
        m_AbilityUseCounts.emplace_back(record, std::vector<std::pair<AbilityRef, int32_t>>{});
        // emplace_back may move the vector's storage and always invalidates the end iterator, so
        // the position is taken afresh from the new last element.
        found = m_AbilityUseCounts.end() - 1;
    }
    for (auto& [used, count] : found->second)
        if (used.Get() == ability.Get())
        {
            ++count;
            return;
        }
    found->second.emplace_back(ability, 1);
}

// Publishes the manager first, so that code reached by the later steps can already find it through
// Instance().
void BattleManager::Awake()
{
    SetInstance(Ref<BattleManager>(this));
    // A stage assigned in the scene wins; the search through the scene runs only when none was
    // set, and may itself find nothing.
    if (m_StageRoot == nullptr)
        m_StageRoot = NuvroEngine::Object::FindObjectOfType<BattleStage>();
    HideIfActive(m_DefeatScreen);
    HideIfActive(m_VictoryScreen);
    HideIfActive(m_PauseMenu);
    HideIfActive(m_HiddenAtStartA);
    HideIfActive(m_HiddenAtStartB);
    HideIfActive(m_HealItemButton);
    Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance();
    if (appManager != nullptr)
    {
        appManager->SetActiveState(true);
        appManager->Resume();
    }
    // Subscribed here and removed in OnDestroy, not in the OnEnable and OnDisable pair, so an
    // invitation is still answered while the component is disabled.
    if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        session->InviteSelected.Add(Handler(this, &BattleManager::QuitForInvite));
}

// Each subscription made here has its matching removal in OnDisable. Add new ones in both places,
// or switching the component off and on would register a handler twice. Parts missing from the
// scene are skipped.
void BattleManager::OnEnable()
{
    for (const Ref<ActionManager>& actions : {m_FirstActions, m_SecondActions})
    {
        if (actions == nullptr)
            continue;
        actions->add_ActionStarted(ActionManager::ManagerEvent::Handler(this, &BattleManager::OnActionStarted));
        actions->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleManager::PauseForAbility));
        actions->add_AbilityExecuted(ActionManager::AbilityEvent::Handler(this, &BattleManager::OnAbilityExecuted));
    }
    if (m_FirstRoster != nullptr)
    {
        m_FirstRoster->add_SwapRequested(TeamRoster::RecordEvent::Handler(this, &BattleManager::SwapFirst));
        // Two events lead to DuckAudio and two to RestoreAudio, so either may run more than once
        // while the roster opens or closes. Only the first roster touches the audio; the second is
        // heard for swaps alone.
        m_FirstRoster->add_Expanded(Handler(this, &BattleManager::DuckAudio));
        m_FirstRoster->add_Engaged(Handler(this, &BattleManager::DuckAudio));
        m_FirstRoster->add_Collapsing(Handler(this, &BattleManager::RestoreAudio));
        m_FirstRoster->add_Collapsed(Handler(this, &BattleManager::RestoreAudio));
    }
    if (m_SecondRoster != nullptr)
        m_SecondRoster->add_SwapRequested(TeamRoster::RecordEvent::Handler(this, &BattleManager::SwapSecond));
    if (m_HealItemButton != nullptr)
    {
        m_HealItemButton->add_Armed(Handler(this, &BattleManager::OnHealArmed));
        m_HealItemButton->add_Disarmed(Handler(this, &BattleManager::OnHealDisarmed));
    }
    if (Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance())
        appManager->add_PauseChanged(Game::Core::PersistentAppManager::FlagHandler(this, &BattleManager::OnAppPauseChanged));
}

// The handlers are built anew for removal, which works because a handler is matched by its object
// and method, not by being the same instance.
void BattleManager::OnDisable()
{
    for (const Ref<ActionManager>& actions : {m_FirstActions, m_SecondActions})
    {
        if (actions == nullptr)
            continue;
        actions->remove_ActionStarted(ActionManager::ManagerEvent::Handler(this, &BattleManager::OnActionStarted));
        actions->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleManager::PauseForAbility));
        actions->remove_AbilityExecuted(ActionManager::AbilityEvent::Handler(this, &BattleManager::OnAbilityExecuted));
    }
    if (m_FirstRoster != nullptr)
    {
        m_FirstRoster->remove_SwapRequested(TeamRoster::RecordEvent::Handler(this, &BattleManager::SwapFirst));
        m_FirstRoster->remove_Expanded(Handler(this, &BattleManager::DuckAudio));
        m_FirstRoster->remove_Engaged(Handler(this, &BattleManager::DuckAudio));
        m_FirstRoster->remove_Collapsing(Handler(this, &BattleManager::RestoreAudio));
        m_FirstRoster->remove_Collapsed(Handler(this, &BattleManager::RestoreAudio));
    }
    if (m_SecondRoster != nullptr)
        m_SecondRoster->remove_SwapRequested(TeamRoster::RecordEvent::Handler(this, &BattleManager::SwapSecond));
    if (m_HealItemButton != nullptr)
    {
        m_HealItemButton->remove_Armed(Handler(this, &BattleManager::OnHealArmed));
        m_HealItemButton->remove_Disarmed(Handler(this, &BattleManager::OnHealDisarmed));
    }
    if (Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance())
        appManager->remove_PauseChanged(Game::Core::PersistentAppManager::FlagHandler(this, &BattleManager::OnAppPauseChanged));
    if (m_PauseMenu != nullptr)
        m_PauseMenu->remove_QuitRequested(Handler(this, &BattleManager::OnQuitRequested));
    // The player is looked up at this moment and may already be gone when the application shuts
    // down; the stop is then skipped.
    if (m_MusicSource != nullptr)
        if (Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance())
            player->StopSource(m_MusicSource);
}

// Receives the connection's EmoteReceived event, from which OnDestroy removes it. A scene without
// a bubble drops the emote silently.
void BattleManager::ShowOpponentEmote(int32_t emoteId)
{
    if (m_OpponentEmoteBubble != nullptr)
        m_OpponentEmoteBubble->Show(emoteId);
}

// Tells listeners first, then detaches from objects that may outlive the manager, then drops its
// own handler lists, and gives up the static pointer last. A handler left in a connection, session
// or spawner would call into a destroyed object.
void BattleManager::OnDestroy()
{
    // Raised before anything is taken apart, so listeners still find the manager's fields and
    // Instance() in place. The list is cleared right after, so it cannot fire for them twice.
    m_TearingDown.Invoke();
    m_TearingDown.Clear();
    BattleRuleHooks::ManagerDestroyed();
    TraitsLeaveBattle();
    if (m_PauseMenu != nullptr)
        m_PauseMenu->remove_QuitRequested(Handler(this, &BattleManager::OnQuitRequested));
    if (m_FirstGauge != nullptr)
        m_FirstGauge->remove_LongPressed(Handler(this, &BattleManager::OpenAccessoryInfo));
    if (m_FirstActions != nullptr && m_FirstActions->m_Markers != nullptr)
        for (const ActionManager::Marker& marker : *m_FirstActions->m_Markers.Get())
            if (marker != nullptr && NuvroEngine::Object::op_Implicit(marker.Get()))
                marker->remove_LongPressed(Game::Abilities::AbilityBar::TappedHandler(this, &BattleManager::OpenAbilityInfo));
    // Only a spawner that lives: making one while the scene is torn down would leave a
    // new object behind in a dying scene.
    if (Ref<TokenSpawner> spawner = TokenSpawner::Existing())
        spawner->remove_TokenTaken(Handler(this, &BattleManager::SignalPeer));
    m_BattleStarting.Clear();
    m_BattleStarted.Clear();
    m_ResultPublished.Clear();
    m_FigureEntered.Clear();
    m_FigureLeft.Clear();
    m_Paused.Clear();
    m_Resumed.Clear();
    // Reset whatever kind of battle this was, so no tower battle still counts as running once the
    // manager is gone.
    Game::Tower::TowerBattleContext::SetRunning(false);
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
    {
        connection->PlayerLeft.Remove(Game::Online::OnlineConnectionManager::PlayerHandler(this, &BattleManager::OnOpponentLeft));
        connection->ConnectionLost.Remove(Handler(this, &BattleManager::OnConnectionLost));
        connection->EmoteReceived.Remove(ScriptRuntime::Delegate<void(int32_t)>(this, &BattleManager::ShowOpponentEmote));
    }
    if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        session->InviteSelected.Remove(Handler(this, &BattleManager::QuitForInvite));
    // When scenes change, the next manager's Awake may run before this one is destroyed. Clearing
    // without the comparison would then wipe out the new manager's entry.
    if (s_BattleManagerInstance == this)
        SetInstance(nullptr);
}

// Pauses do not nest: a second call returns at once and raises no event, and a single Resume ends
// them all. Both action managers and both rosters must be set, as they are used without a null
// check.
void BattleManager::Pause(bool greyOut)
{
    if (m_IsPaused)
        return;
    NuvroEngine::Debug::Log(System::String::New(kPauseLogText));
    m_FirstActions->Disable(greyOut);
    m_SecondActions->Disable(greyOut);
    for (const Ref<TeamRoster>& roster : {m_FirstRoster, m_SecondRoster})
    {
        roster->SetGreyWhenLocked(greyOut);
        roster->SetAcceptsInput(false);
    }
    // Set before the event, so a listener that asks whether the battle is paused already gets
    // true. Resume keeps the same order for false.
    m_IsPaused = true;
    m_Paused.Invoke();
}

// The counterpart of Pause, doing nothing unless paused. It opens input on both sides whatever
// state it had before the pause, so a roster locked by OnActionStarted is unlocked too.
void BattleManager::Resume()
{
    if (!m_IsPaused)
        return;
    NuvroEngine::Debug::Log(System::String::New(kResumeLogText));
    m_FirstActions->Enable();
    m_SecondActions->Enable();
    for (const Ref<TeamRoster>& roster : {m_FirstRoster, m_SecondRoster})
    {
        // Greying goes back to true whatever Pause was given, because false applies only for the
        // length of that pause.
        roster->SetGreyWhenLocked(true);
        roster->SetAcceptsInput(true);
    }
    m_IsPaused = false;
    m_Resumed.Invoke();
}

// Routes a cue from a figure's animation to the camera of its own side. Cues from a figure that is
// on neither side at the moment, such as one already swapped out, are ignored, as are those of a
// side without a camera.
void BattleManager::OnFigureShotCue(Ref<BattleFigure> figure, Ref<NuvroEngine::AnimationEvent> cue)
{
    if (figure == nullptr || cue == nullptr)
        return;
    const bool firstSide = figure.Get() == m_FirstFigure.Get();
    if (!firstSide && figure.Get() != m_SecondFigure.Get())
        return;
    const Ref<BattleCamera>& camera = firstSide ? m_FirstCamera : m_SecondCamera;
    if (camera == nullptr)
        return;
    // The cue's function name decides: the return name ends a shot, and any other name starts one.
    // A new kind of cue would therefore be taken as a start unless it is handled here.
    if (System::String::Utf8Of(cue->functionName()) != Core::AnimatorHelper::kReturnShotFunction)
        camera->StartShot(cue);
    else if (camera->m_Partner != nullptr)
        // A clip played from past its start cue returns from no shot: the camera has no
        // partner to give the view back to yet.
        camera->ReturnShot(cue);
}

// Locks the roster of the side that acts, so no swap can be requested during the action. It only
// locks; the unlocking is done elsewhere. Any manager other than the first is taken as the second
// side's.
void BattleManager::OnActionStarted(Ref<ActionManager> manager)
{
    const Ref<TeamRoster>& roster = manager.Get() == m_FirstActions.Get() ? m_FirstRoster : m_SecondRoster;
    roster->SetAcceptsInput(false);
}

void BattleManager::OnFirstTeamRecordChanged()
{
    m_FirstActions->RefreshMarkerStates();
}

// Does the same as OnConnectionLost, but this event passes the player along, hence the separate
// signature. The argument is not examined: whoever leaves, the opponent's name is recoloured.
void BattleManager::OnOpponentLeft(Ref<ScriptRuntime::Object>)
{
    m_OpponentNameLabel->set_color(kAbsentOpponentColour);
}

void BattleManager::OnConnectionLost()
{
    m_OpponentNameLabel->set_color(kAbsentOpponentColour);
}

// Without a connection object there is no peer to tell, so a token taken in an offline battle ends
// here with no effect.
void BattleManager::SignalPeer()
{
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
        connection->SendSignal();
}
} // namespace Game::Battle

namespace
{
void TraverseBattleManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* manager = static_cast<Game::Battle::BattleManager*>(object);
    manager->m_BattleStarting.VisitReferences(visitor);
    manager->m_BattleStarted.VisitReferences(visitor);
    manager->m_ResultPublished.VisitReferences(visitor);
    manager->m_FigureEntering.VisitReferences(visitor);
    manager->m_FigureEntered.VisitReferences(visitor);
    manager->m_FigureLeaving.VisitReferences(visitor);
    manager->m_FigureLeft.VisitReferences(visitor);
    manager->m_TearingDown.VisitReferences(visitor);
    manager->m_DefeatDue.VisitReferences(visitor);
    // The loop binds by reference, so the visitor gets the address of the stored slot and not of a
    // copy. The cast relies on a Ref being laid out as a single object pointer.
    for (auto& entry : manager->m_AppearanceCounts)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.first));
    // Both levels are visited: the record as key, and each ability counted under it.
    for (auto& [record, abilities] : manager->m_AbilityUseCounts)
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&record));
        for (auto& entry : abilities)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.first));
    }
    manager->m_Paused.VisitReferences(visitor);
    manager->m_Resumed.VisitReferences(visitor);
    manager->m_InfoPauseOpened.VisitReferences(visitor);
    manager->m_InfoPauseClosed.VisitReferences(visitor);
}
} // namespace

// The strings are the names the script side knows, so a C++ member can be renamed freely, but
// changing a string cuts it off from scenes and scripts that use the old one.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleManager, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleManager")
{
    using Game::Battle::BattleManager;
    c.Traverse(&TraverseBattleManager);
    c.Field("hudCamera", &BattleManager::m_HudCamera);
    c.Field("opponentEmoteBubble", &BattleManager::m_OpponentEmoteBubble);
    c.Field("splitView", &BattleManager::m_SplitView);
    c.Field("firstCamera", &BattleManager::m_FirstCamera);
    c.Field("secondCamera", &BattleManager::m_SecondCamera);
    c.Field("firstActions", &BattleManager::m_FirstActions);
    c.Field("secondActions", &BattleManager::m_SecondActions);
    c.Field("firstRoster", &BattleManager::m_FirstRoster);
    c.Field("secondRoster", &BattleManager::m_SecondRoster);
    c.Field("firstGauge", &BattleManager::m_FirstGauge);
    c.Field("secondGauge", &BattleManager::m_SecondGauge);
    c.Field("sessionWidgetA", &BattleManager::m_SessionWidgetA);
    c.Field("sessionWidgetB", &BattleManager::m_SessionWidgetB);
    c.Field("opponentNameLabel", &BattleManager::m_OpponentNameLabel);
    c.Field("hiddenAtStartA", &BattleManager::m_HiddenAtStartA);
    c.Field("hiddenAtStartB", &BattleManager::m_HiddenAtStartB);
    c.Field("pauseFader", &BattleManager::m_PauseFader);
    c.Field("stageRoot", &BattleManager::m_StageRoot);
    c.Field("defeatScreen", &BattleManager::m_DefeatScreen);
    c.Field("victoryScreen", &BattleManager::m_VictoryScreen);
    c.Field("coinCounter", &BattleManager::m_CoinCounter);
    c.Field("m_SpawnedObjects", &BattleManager::m_SpawnedObjects);
    c.Field("levelUpDisplay", &BattleManager::m_LevelUpDisplay);
    c.Field("pauseMenu", &BattleManager::m_PauseMenu);
    c.Field("buttonRow", &BattleManager::m_ButtonRow);
    c.Field("healItemButton", &BattleManager::m_HealItemButton);
    c.Field("announcer", &BattleManager::m_Announcer);
    c.Field("firstCountdownText", &BattleManager::m_FirstCountdownText);
    c.Field("secondCountdownText", &BattleManager::m_SecondCountdownText);
    c.Field("meterFillScale", &BattleManager::m_MeterFillScale);
    c.Field("introCameraController", &BattleManager::m_IntroCameraController);
    c.Field("resultCameraController", &BattleManager::m_ResultCameraController);
    c.Field("accessoryCameraController", &BattleManager::m_AccessoryCameraController);
    c.Field("benchOffsetNear", &BattleManager::m_BenchOffsetNear);
    c.Field("benchOffsetFar", &BattleManager::m_BenchOffsetFar);
    c.Field("entranceDelay", &BattleManager::m_EntranceDelay);
    c.Field("entranceStagger", &BattleManager::m_EntranceStagger);
    c.Field("flashDelay", &BattleManager::m_FlashDelay);
    c.Field("flashDuration", &BattleManager::m_FlashDuration);
    c.Field("flashEase", &BattleManager::m_FlashEase);
    c.Field("defaultFirstTeam", &BattleManager::m_DefaultFirstTeam);
    c.Field("defaultSecondTeam", &BattleManager::m_DefaultSecondTeam);
    c.Field("defaultFirstFigures", &BattleManager::m_DefaultFirstFigures);
    c.Field("defaultSecondFigures", &BattleManager::m_DefaultSecondFigures);
    c.Field("arenaOverride", &BattleManager::m_ArenaOverride);
    c.Field("testMode", &BattleManager::m_TestMode);
    c.Field("testTowerFloor", &BattleManager::m_TestTowerFloor);
    c.Field("testFirstAccessory", &BattleManager::m_TestFirstAccessory);
    c.Field("testSecondAccessory", &BattleManager::m_TestSecondAccessory);
    // The run-time state is the battle's own: a scene stores none of it, so that a loaded
    // manager starts without a record of an arena or teams it never had.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    // From here on each field carries kRunState. Giving a new run-time field this flag keeps it
    // out of saved scenes; leaving it off makes the field part of them.
    c.Field("FirstFigure", &BattleManager::m_FirstFigure, kRunState);
    c.Field("SecondFigure", &BattleManager::m_SecondFigure, kRunState);
    c.Field("FirstTeam", &BattleManager::m_FirstTeam, kRunState);
    c.Field("SecondTeam", &BattleManager::m_SecondTeam, kRunState);
    c.Field("arena", &BattleManager::m_Arena, kRunState);
    c.Field("isStarted", &BattleManager::m_IsStarted, kRunState);
    c.Field("isOver", &BattleManager::m_IsOver, kRunState);
    c.Field("actionCount", &BattleManager::m_ActionCount, kRunState);
    c.Field("firstTeamHealthBefore", &BattleManager::m_FirstTeamHealthBefore, kRunState);
    c.Field("secondTeamHealthBefore", &BattleManager::m_SecondTeamHealthBefore, kRunState);
    c.Field("appPauseTimeScale", &BattleManager::m_AppPauseTimeScale, kRunState);
    c.Field("infoTimeScale", &BattleManager::m_InfoTimeScale, kRunState);
    c.Field("isInfoOpen", &BattleManager::m_IsInfoOpen, kRunState);
    c.Field("actionsLocked", &BattleManager::m_ActionsLocked, kRunState);
    c.Field("keepTimeScale", &BattleManager::m_KeepTimeScale, kRunState);
    c.Field("directStart", &BattleManager::m_DirectStart, kRunState);
    c.Field("savedGaugePosition", &BattleManager::m_SavedGaugePosition, kRunState);
    c.Field("introDone", &BattleManager::m_IntroDone, kRunState);
    c.Field("firstBench", &BattleManager::m_FirstBench, kRunState);
    c.Field("secondBench", &BattleManager::m_SecondBench, kRunState);
    c.Field("savedStateHash", &BattleManager::m_SavedStateHash, kRunState);
    c.Field("isPaused", &BattleManager::m_IsPaused, kRunState);
    c.Field("overlayOpen", &BattleManager::m_OverlayOpen, kRunState);
    c.Field("musicSource", &BattleManager::m_MusicSource, kRunState);
    c.Field("musicVolume", &BattleManager::m_MusicVolume, kRunState);
    c.Field("scriptedBattle", &BattleManager::m_ScriptedBattle, kRunState);
    c.Field("abilityObserver", &BattleManager::m_AbilityObserver, kRunState);
    c.Field("accessoryInfoPanel", &BattleManager::m_AccessoryInfoPanel, kRunState);
    c.Field("infoPanel", &BattleManager::m_InfoPanel, kRunState);
    c.Field("selectedInfoMarker", &BattleManager::m_SelectedInfoMarker, kRunState);
    c.Method("ctor", &BattleManager::ctor);
    c.Method("AddSpawned", &BattleManager::AddSpawned);
    c.Method("RemoveSpawned", &BattleManager::RemoveSpawned);
    c.Method("Start", &BattleManager::Start);
    c.Method("IntroSequence", &BattleManager::IntroSequence);
    c.Method("OnIntroCue", &BattleManager::OnIntroCue);
    c.Method("OnFigureShotCue", &BattleManager::OnFigureShotCue);
    c.Method("Awake", &BattleManager::Awake);
    c.Method("OnEnable", &BattleManager::OnEnable);
    c.Method("OnDisable", &BattleManager::OnDisable);
    c.Method("OnDestroy", &BattleManager::OnDestroy);
    c.Method("Pause", &BattleManager::Pause);
    c.Method("Resume", &BattleManager::Resume);
    // The get_ prefix follows the .NET convention for property getters, so scripts read these as
    // properties and not as method calls.
    c.Method("get_IsPaused", &BattleManager::IsPaused);
    c.Method("get_IsStarted", &BattleManager::IsStarted);
    c.Method("get_IsOver", &BattleManager::IsOver);
    c.Method("get_IsInProgress", &BattleManager::IsInProgress);
    c.Method("get_CountFirstTeamAlive", &BattleManager::CountFirstTeamAlive);
    c.Method("get_IsFirstTeamDefeated", &BattleManager::IsFirstTeamDefeated);
    c.Method("get_IsSecondTeamDefeated", &BattleManager::IsSecondTeamDefeated);
    c.Method("HandleDefeats", &BattleManager::HandleDefeats);
    c.Method("get_AverageLevel", &BattleManager::AverageLevel);
}

// Registers the stage type with no fields or methods of its own. The entry makes it known to the
// runtime as a behaviour, which the search by type in BattleManager::Awake depends on.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleStage, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleStage") {}
