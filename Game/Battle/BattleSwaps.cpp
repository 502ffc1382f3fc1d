// The battle manager's swaps and knock-outs: what follows each ability (a knock-out, a
// figure locked out of the field, or the battle going on), the battery pickups of a
// knock-out, and the swap itself, presented from the leaving figure to the entering one.

#include <algorithm>
#include <cstdint>
#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

// Waits for one cue of a figure's animator helper: done once an event of that name came.
class SwapCueWait : public ScriptRuntime::Object
{
public:
    // Events without a string parameter and those of other cues are ignored, so one helper can
    // carry several cues while this wait finishes on its own cue.
    void OnSoundEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
    {
        Ref<System::String> name = animationEvent != nullptr ? animationEvent->stringParameter() : nullptr;
        if (name == nullptr || name->ToUtf8() != m_Cue)
            return;
        m_Done = true;
        // A one-time wait takes its handler off after the first match. The handler built here must
        // equal the one added in Listen, with the same target and the same method, or the removal
        // would find nothing. With m_Once false the handler stays on the helper.
        if (m_Once && m_Helper != nullptr)
            m_Helper->remove_SoundEvent(Core::AnimatorHelper::SoundEventHandler(Ref<SwapCueWait>(this), &SwapCueWait::OnSoundEvent));
    }
    // Listens on the helper; without one there is nothing to wait for.
    void Listen(Ref<Core::AnimatorHelper> helper, const char* cue, bool once)
    {
        m_Helper = std::move(helper);
        m_Cue = cue;
        m_Once = once;
        // Set before the handler is added, so a cue that arrives during or after the subscription
        // is not overwritten. A null helper makes the wait done at once, which keeps the loops in
        // SwapFigure from waiting for a cue that cannot come.
        m_Done = m_Helper == nullptr;
        if (m_Helper != nullptr)
            m_Helper->add_SoundEvent(Core::AnimatorHelper::SoundEventHandler(Ref<SwapCueWait>(this), &SwapCueWait::OnSoundEvent));
    }

    Ref<Core::AnimatorHelper> m_Helper;
    std::string m_Cue;
    bool m_Once = true;
    // Polled once a frame by the loops in SwapFigure; nothing is resumed directly by the event.
    bool m_Done = false;
};

namespace
{
// Decides whether swaps and accessory shots report to the connection manager and wait for the
// other player. Without a setup the battle counts as not online.
bool SwapsInOnlineBattle()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

// Compares by identity, not by content, so two records with equal values stay distinct. A missing
// team or record gives -1, a value NextInTeam relies on.
int32_t IndexInTeam(const BattleManager::TeamList& team, const Ref<FigureStats>& record)
{
    for (int32_t i = 0; team != nullptr && i < team->Count(); ++i)
        if ((*team.Get())[i].Get() == record.Get())
            return i;
    return -1;
}

// The next record after the one given, once round the team, that passes the test.
template<typename Test>
Ref<FigureStats> NextInTeam(const BattleManager::TeamList& team, const Ref<FigureStats>& record, Test test)
{
    if (team == nullptr || team->Count() == 0)
        return nullptr;
    const int32_t count = team->Count();
    const int32_t start = IndexInTeam(team, record);
    // With 3 records and the given one at index 1, the steps visit 2, 0 and 1, and the last is
    // refused as the record itself. For a record outside the team, start is -1 and the steps visit
    // 0, 1 and 2, so the full count of steps is needed to reach the last member.
    for (int32_t step = 1; step <= count; ++step)
    {
        Ref<FigureStats> candidate = (*team.Get())[(start + step) % count];
        if (candidate != nullptr && candidate.Get() != record.Get() && test(candidate))
            return candidate;
    }
    return nullptr;
}

// False means that no state was started, be it for a missing figure, a missing animator or a
// refusal by PlayState. Callers wait for an end cue only on true, since without the animation that
// cue would not come.
bool PlayFigureState(const Ref<BattleFigure>& figure, const char* state)
{
    return figure != nullptr && figure->m_Animator != nullptr && figure->PlayState(System::String::New(state), false, 0.0f);
}

} // namespace

// Goes by the name of the definition, so every record that shares this definition counts as
// special, whatever its variant.
bool BattleManager::IsSpecialFigure(const Ref<FigureStats>& record)
{
    return record != nullptr && record->Definition != nullptr && System::String::Utf8Of(record->Definition->Name) == kSpecialFigureKey;
}

// Picks the record that replaces a locked active figure. The first choice is the next member in
// team order that may enter; failing that, a locked one is let in and its lock removed. May return
// the active record itself, or null when there is neither a candidate nor an active record.
Ref<FigureStats> BattleManager::ChooseForcedRecord(const TeamList& team, const Ref<FigureStats>& active)
{
    if (Ref<FigureStats> free = NextInTeam(team, active, [](const Ref<FigureStats>& record) { return SwapLock::CanEnter(record); }))
        return free;
    // Only locked figures are left: the one whose lock is smallest comes in and loses it.
    Ref<FigureStats> chosen;
    Ref<Game::Abilities::StatusEffect> chosenLock;
    for (int32_t i = 0; team != nullptr && i < team->Count(); ++i)
    {
        Ref<FigureStats> record = (*team.Get())[i];
        if (record == nullptr || record.Get() == active.Get())
            continue;
        Ref<Game::Abilities::StatusEffect> lock = SwapLock::Find(*record.Get());
        // A member that may not enter but carries no lock is kept out for some other reason, so it
        // is no candidate here.
        if (lock == nullptr)
            continue;
        // The strict comparison keeps the earlier member on a tie: locks of 3, 2 and 2 choose the
        // second. The null test comes first because chosenLock has no value until a record is
        // chosen.
        if (chosen == nullptr || SwapLock::Amount(*lock.Get()) < SwapLock::Amount(*chosenLock.Get()))
        {
            chosen = record;
            chosenLock = lock;
        }
    }
    // Nobody else can come in, so the active figure stays and is freed from its own lock.
    // Otherwise the battle would have no figure able to go on.
    if (chosen == nullptr)
    {
        chosen = active;
        chosenLock = active != nullptr ? SwapLock::Find(*active.Get()) : nullptr;
    }
    if (chosen != nullptr && chosenLock != nullptr)
        chosen->RemoveStatusEffect(chosenLock);
    return chosen;
}

namespace
{
int32_t TeamHealth(const BattleManager::TeamList& team)
{
    // Summed in 64 bits and capped at the end, so large health values cannot overflow. Negative
    // health counts as 0 and does not reduce what the others have: 100 and -20 give 100.
    int64_t total = 0;
    for (int32_t i = 0; team != nullptr && i < team->Count(); ++i)
        if (const Ref<FigureStats>& record = (*team.Get())[i]; record != nullptr)
            total += std::max(0, record->Health());
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Gives a question mark when the record or its definition is missing, so that the log texts can be
// built without checks of their own.
std::string RecordName(const Ref<FigureStats>& record)
{
    return record != nullptr && record->Definition != nullptr ? System::String::Utf8Of(record->Definition->Name) : std::string("?");
}
} // namespace

std::string BattleManager::ActionLogText(int32_t side, const Ref<FigureStats>& record, const AbilityRef& ability, int32_t damage)
{
    const std::string abilityName = ability != nullptr ? System::String::Utf8Of(ability->DisplayName()) : std::string("?");
    return "Action: side " + std::to_string(side) + ", " + RecordName(record) + ", " + abilityName + ", damage " + std::to_string(damage);
}

std::string BattleManager::DefeatedLogText(int32_t side, const Ref<FigureStats>& record)
{
    return "Figure defeated: side " + std::to_string(side) + ", " + RecordName(record);
}

std::string BattleManager::EndedLogText(bool firstSideWon, int32_t actions)
{
    return "Battle ended: side " + std::string(firstSideWon ? "1" : "2") + " won after " + std::to_string(actions) + " actions";
}

// Takes the health total before the ability acts, so OnAbilityExecuted can work out the damage
// from the difference. It has to run before each ability, or the damage would be measured against
// an older total.
void BattleManager::PauseForAbility(Ref<ActionManager> manager, Ref<FigureStats>, AbilityRef)
{
    // The total kept under a side's name is that of the opposing team, the one its ability is
    // expected to hurt. OnAbilityExecuted reads the fields the same way round, so both places must
    // change together.
    if (manager.Get() == m_FirstActions.Get())
        m_FirstTeamHealthBefore = TeamHealth(m_SecondTeam);
    else
        m_SecondTeamHealthBefore = TeamHealth(m_FirstTeam);
    Pause(true);
}

// Ends the pause that PauseForAbility began, or hands it on. One outcome is handled per call, in a
// fixed order: defeats before locks, and side one before side two. Resume is called here only when
// none of them applies; after a knock-out or a forced swap the battle stays paused, and SwapFigure
// resumes it at its end.
void BattleManager::OnAbilityExecuted(Ref<ActionManager> manager, Ref<FigureStats> record, AbilityRef ability)
{
    ++m_ActionCount;
    const bool firstSide = manager.Get() == m_FirstActions.Get();
    const int32_t healthLeft = TeamHealth(firstSide ? m_SecondTeam : m_FirstTeam);
    // An opposing total of 300 before and 240 after gives 60. If the opposing team gained health
    // on balance, the difference is negative and is logged as 0.
    const int32_t damage = std::max(0, (firstSide ? m_FirstTeamHealthBefore : m_SecondTeamHealthBefore) - healthLeft);
    NuvroEngine::Debug::Log(System::String::New(ActionLogText(firstSide ? 1 : 2, record, ability, damage)));
    CountAbilityUse(record, ability);
    Ref<FigureStats> first = m_FirstFigure != nullptr ? m_FirstFigure->Stats() : nullptr;
    Ref<FigureStats> second = m_SecondFigure != nullptr ? m_SecondFigure->Stats() : nullptr;
    if (first != nullptr && first->IsDefeated())
        HandleDefeat(first, false);
    else if (second != nullptr && second->IsDefeated())
        HandleDefeat(second, false);
    else if (SwapLock::IsLocked(first))
        m_FirstRoster->SelectFigure(ChooseForcedRecord(m_FirstTeam, first), true);
    else if (SwapLock::IsLocked(second))
        m_SecondRoster->SelectFigure(ChooseForcedRecord(m_SecondTeam, second), true);
    else
        Resume();
}

// Handler of the defeat event that SetActiveFigure and SwapFigure subscribe. It respects the
// pause, because the event can come in the middle of an ability whose end will report the same
// defeat.
void BattleManager::OnFigureDefeated(Ref<FigureStats> record)
{
    HandleDefeat(std::move(record), true);
}

// Looks for a defeat without waiting for an event, and handles it even during a pause. Stops at
// the first defeated figure, side one first.
void BattleManager::CheckDefeat()
{
    for (const Ref<BattleFigure>& figure : {m_FirstFigure, m_SecondFigure})
        if (figure != nullptr && figure->Stats() != nullptr && figure->Stats()->IsDefeated())
        {
            HandleDefeat(figure->Stats(), false);
            return;
        }
}

// Common end of the three ways a defeat is noticed. Only the record of a figure now on the field
// counts; one that has already left or sits on the bench is ignored. The team then either loses,
// when no undefeated member remains, or sends in the next one in team order.
void BattleManager::HandleDefeat(Ref<FigureStats> record, bool respectPause)
{
    // An ability that is running reports its knock-out when it ends.
    if (respectPause && m_IsPaused && (m_FirstActions->IsDisabled() || m_SecondActions->IsDisabled()))
        return;
    const bool firstSide = m_FirstFigure != nullptr && record.Get() == m_FirstFigure->Stats().Get();
    if (!firstSide && (m_SecondFigure == nullptr || record.Get() != m_SecondFigure->Stats().Get()))
        return;
    const TeamList& team = firstSide ? m_FirstTeam : m_SecondTeam;
    const Ref<BattleFigure>& figure = firstSide ? m_FirstFigure : m_SecondFigure;
    NuvroEngine::Debug::Log(System::String::New(DefeatedLogText(firstSide ? 1 : 2, record)));
    Ref<FigureStats> next = NextInTeam(team, record, [](const Ref<FigureStats>& candidate) { return !candidate->IsDefeated(); });
    if (next == nullptr)
    {
        TeamDefeated(figure);
        return;
    }
    // Done before the selection, while the defeated figure still stands in its slot and its
    // position can be read.
    SpawnKnockoutBatteries(figure, firstSide);
    (firstSide ? m_FirstRoster : m_SecondRoster)->SelectFigure(next, false);
}

// The figure must not be null; HandleDefeat ensures this by matching the record to a figure in a
// slot first.
void BattleManager::SpawnKnockoutBatteries(const Ref<BattleFigure>& figure, bool firstSide)
{
    BattleTuning* tuning = BattleTuning::Installed();
    const int32_t count = tuning != nullptr ? tuning->KnockoutBatteryCount() : 0;
    if (count <= 0)
        return;
    const Ref<BattleCamera>& camera = firstSide ? m_FirstCamera : m_SecondCamera;
    NuvroEngine::Vector3 point = figure->m_EffectAnchor != nullptr ? figure->m_EffectAnchor->position() : figure->transform()->position();
    // Carries the point from the view of the side's camera to that of the HUD camera by way of the
    // screen, so the pickups appear over the figure. If one of the cameras is missing, the world
    // position is used as it is.
    if (camera != nullptr && camera->m_ViewCamera != nullptr && m_HudCamera != nullptr)
        point = m_HudCamera->ScreenToWorldPoint(camera->m_ViewCamera->WorldToScreenPoint(point));
    Ref<TokenSpawner> spawner = TokenSpawner::Instance();
    for (int32_t l = 0; l < count; ++l)
    {
        const int32_t r = NuvroEngine::Random::Range(-50, 50);
        // Spreads the row evenly about the point, 60 units apart: 3 batteries stand at -60, 0 and
        // 60, and 2 at -30 and 30. The random shift applies to the height alone, and the depth is
        // fixed, so the depth of the converted point does not matter.
        const NuvroEngine::Vector3 at{point.x - 30.0f * static_cast<float>(count - 1) + 60.0f * static_cast<float>(l), point.y + static_cast<float>(r), -600.0f};
        spawner->SpawnBatteryPickup(firstSide, at);
    }
}

// Puts a figure on the field without the presentation that SwapFigure gives. The figure already
// there is released first, which also takes off its defeat handler; a null figure just empties the
// slot.
void BattleManager::SetActiveFigure(Ref<BattleFigure> figure, bool firstSide)
{
    Ref<BattleFigure>& slot = firstSide ? m_FirstFigure : m_SecondFigure;
    ReleaseFigure(slot);
    slot = figure;
    if (figure == nullptr)
        return;
    if (figure->Stats() != nullptr)
        figure->Stats()->add_FigureDefeated(FigureStats::FigureHandler(this, &BattleManager::OnFigureDefeated));
    GiveCameraToFigure(firstSide ? m_FirstCamera : m_SecondCamera, figure);
    (firstSide ? m_FirstActions : m_SecondActions)->SetFigure(figure);
}

// Undoes what putting a figure on the field did and returns its object to the pool. The figure is
// passed by value, so the reference holds even if the caller's slot changes. Null and already
// destroyed objects are passed over.
void BattleManager::ReleaseFigure(Ref<BattleFigure> figure)
{
    if (figure == nullptr || !NuvroEngine::Object::op_Implicit(figure.Get()))
        return;
    // Must come before the stats are cleared, since the handler hangs on the record and the record
    // is reached through the figure. Left in place, it would be added a second time when the same
    // record enters again.
    if (figure->Stats() != nullptr)
        figure->Stats()->remove_FigureDefeated(FigureStats::FigureHandler(this, &BattleManager::OnFigureDefeated));
    figure->SetStats(nullptr);
    Game::Core::ObjectPool::Release(figure->gameObject());
}

void BattleManager::SwapFirst(Ref<FigureStats> record)
{
    StartCoroutine(SwapFigure(std::move(record), true));
}

void BattleManager::SwapSecond(Ref<FigureStats> record)
{
    StartCoroutine(SwapFigure(std::move(record), false));
}

// The whole swap as a coroutine: the old figure leaves, is released, the new one is spawned and
// enters, and the battle resumes. The record must not be null, as it is used even when no figure
// could be spawned.
ScriptRuntime::IEnumerator BattleManager::SwapFigure(Ref<FigureStats> record, bool firstSide)
{
    // A side's swaps run one after the other: a request that comes while one runs waits
    // for its end, so that two swaps never release and spawn the side's figure at once.
    bool& running = firstSide ? m_FirstSwapRunning : m_SecondSwapRunning;
    // Tested again after each frame, so if several requests wait, the first to go on sets the flag
    // and the rest keep waiting. No frame may pass between the end of this loop and setting the
    // flag.
    while (running)
        co_yield nullptr;
    running = true;

    // Null outside online battles. It is kept for the whole swap, so the state reported at the
    // start is followed by the matching report at the end.
    Game::Online::OnlineConnectionManager* connection = SwapsInOnlineBattle() ? Game::Online::OnlineConnectionManager::Instance() : nullptr;
    if (connection != nullptr)
        connection->NotifyState(1, 0);
    Pause(true);

    // Read after the wait above, because an earlier swap may have changed the slot. The record and
    // the position are kept apart from the figure, since the release clears its stats and hands
    // its object to the pool.
    Ref<BattleFigure> oldFigure = firstSide ? m_FirstFigure : m_SecondFigure;
    Ref<FigureStats> old = oldFigure != nullptr ? oldFigure->Stats() : nullptr;
    NuvroEngine::Vector3 place = oldFigure != nullptr ? oldFigure->transform()->position() : NuvroEngine::Vector3{0.0f, 0.0f, 0.0f};
    if (old != nullptr)
        old->RaiseSwappingOut();

    // Leaving.
    if (old != nullptr && old->IsDefeated())
    {
        // The animator is read a frame later. If it is not in the knock-out state then, there is
        // no vanish cue to wait for, and the vanished event is not raised either.
        co_yield nullptr;
        if (oldFigure->m_Animator != nullptr &&
            oldFigure->m_Animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(Texts::kKnockoutState)))
        {
            Ref<SwapCueWait> vanish = ScriptRuntime::New<SwapCueWait>();
            vanish->Listen(oldFigure->m_AnimatorHelper, Texts::kVanishCue, true);
            while (!vanish->m_Done)
                co_yield nullptr;
            old->RaiseVanished();
        }
    }
    else if (old != nullptr && !SwapLock::IsLocked(old))
    {
        if (Ref<Game::Abilities::StatusEffect> lingering = LingeringStatus::Find(*old.Get()))
        {
            // Finishing may take several frames, so the leaving animation starts only once the
            // status is gone from the record.
            LingeringStatus::Finish(*lingering.Get());
            while (LingeringStatus::Find(*old.Get()) != nullptr)
                co_yield nullptr;
        }
        if (PlayFigureState(oldFigure, kLeavingState))
        {
            PlayVoiceLine(*old.Get(), &FigureVoiceTable::leavingVoices, 0.0f);
            RaiseFigureLeaving(old);
            Ref<SwapCueWait> leaving = ScriptRuntime::New<SwapCueWait>();
            // Listening begins in the same frame as the animation, so a cue that comes in a later
            // frame is not missed.
            leaving->Listen(oldFigure->m_AnimatorHelper, kEndOfMoveCue, true);
            while (!leaving->m_Done)
                co_yield nullptr;
        }
    }

    // Removal.
    RaiseFigureLeft(old);
    const bool oldDefeated = old != nullptr && old->IsDefeated();
    // From here until the new figure is spawned the side's slot is empty, and it stays so if the
    // pool gives no figure. The swap still runs to its end in that case, so the battle resumes.
    ReleaseFigure(oldFigure);
    (firstSide ? m_FirstFigure : m_SecondFigure) = nullptr;
    // The variant is set before the prefab path is asked for and the skin applied, so both work
    // from the updated record.
    if (!firstSide && IsSpecialFigure(record))
        // The battle's skins of a definition are its variants.
        record->SetVariant(System::String::New(kSpecialFigureSkins[NuvroEngine::Random::Range(0, 4)]));

    // The new figure.
    Ref<BattleFigure> figure = Game::Core::ObjectPool::SpawnByName<BattleFigure>(System::String::New(PoolNameOfPath(FigurePrefabPath(record, firstSide))), place, false);
    if (figure != nullptr)
    {
        (firstSide ? m_FirstFigure : m_SecondFigure) = figure;
        // The record, the handler and the scale are set before the object is activated, so code
        // that runs on activation finds them in place.
        figure->SetStats(record);
        record->add_FigureDefeated(FigureStats::FigureHandler(this, &BattleManager::OnFigureDefeated));
        // Side two is mirrored along its depth axis to face side one.
        figure->transform()->set_localScale(firstSide ? NuvroEngine::Vector3{1.0f, 1.0f, 1.0f} : NuvroEngine::Vector3{1.0f, 1.0f, -1.0f});
        figure->gameObject()->SetActive(true);
        figure->ApplySkin(record->ValueB());

        const Ref<BattleCamera>& camera = firstSide ? m_FirstCamera : m_SecondCamera;
        GiveCameraToFigure(camera, figure);
        if (camera != nullptr)
        {
            camera->set_Stats(record);
            camera->MoveToFramed(false, 0.5f);
        }
        const Ref<ActionManager>& actions = firstSide ? m_FirstActions : m_SecondActions;
        actions->SetFigure(figure);
        BattleTuning* tuning = BattleTuning::Installed();
        // A figure that replaces a defeated one starts with an empty meter whatever the tuning
        // says. After any other swap the tuning decides, and without tuning the meter is kept.
        if (oldDefeated || (tuning != nullptr && tuning->SwapEmptiesMeter()))
            actions->SetMeterFraction(0.0f);
    }
    // The entering figure's element concerns the other side, whose cards show how they stand
    // against it.
    const Ref<TeamRoster>& otherRoster = firstSide ? m_SecondRoster : m_FirstRoster;
    if (record->Definition != nullptr)
        otherRoster->SetCardBadges(record->Definition->Element);
    // Side one's markers are refreshed when its opponent changes; a swap on side one does not do
    // this here.
    if (!firstSide)
        m_FirstActions->RefreshMarkerStates();
    PlayVoiceLine(*record.Get(), &FigureVoiceTable::enteringVoices, kEnteringVoiceDelay);

    // Entering.
    if (PlayFigureState(figure, kEnteringState))
    {
        RaiseFigureEntering(record);
        Ref<SwapCueWait> entering = ScriptRuntime::New<SwapCueWait>();
        entering->Listen(figure->m_AnimatorHelper, kEndOfMoveCue, false);
        while (!entering->m_Done)
            co_yield nullptr;
    }
    else
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kEnteringWait);

    // Side two's special figure can come back: it leaves whole.
    if (!firstSide && IsSpecialFigure(old))
    {
        old->SetHealth(old->MaxHealth());
        old->EndAllStatusEffects();
    }

    // Holds the swap open until no player is waiting any more. The running flag stays set
    // meanwhile, so a queued swap of this side cannot begin.
    if (connection != nullptr)
    {
        connection->NotifyState(0, 5);
        while (connection->AnyPlayerWaiting())
            co_yield nullptr;
    }
    // Every way out of the coroutine after the flag was set must pass here, or later swaps of this
    // side would wait forever. A waiting swap goes on at its next turn and pauses the battle again
    // itself.
    running = false;
    Resume();
    CountAppearance(record);
    RaiseFigureEntered(record);
}

// Starts the accessory shot and leaves the battle paused, even without a camera. OnAccessoryCue
// must follow, since ReturnCameraToFigure is what resumes.
void BattleManager::OnAccessoryStarted(bool firstSide)
{
    if (SwapsInOnlineBattle())
        if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
            connection->NotifyState(1, 0);
    Pause(true);
    const Ref<BattleCamera>& camera = firstSide ? m_FirstCamera : m_SecondCamera;
    if (camera == nullptr || camera->m_Animator == nullptr)
        return;
    // Read before the controller is replaced, as afterwards the animator would report a state of
    // the accessory controller. ReturnCameraToFigure fades back to this hash.
    m_SavedStateHash = camera->m_Animator->GetCurrentAnimatorStateInfo(0).shortNameHash();
    camera->m_Animator->set_runtimeAnimatorController(NuvroEngine::AsCast<NuvroEngine::RuntimeAnimatorController>(m_AccessoryCameraController.Get()));
    camera->PlayState(System::String::New(kAccessoryShotState), false, 0.0f);
}

void BattleManager::OnAccessoryCue(bool firstSide)
{
    StartCoroutine(ReturnCameraToFigure(firstSide));
}

ScriptRuntime::IEnumerator BattleManager::ReturnCameraToFigure(bool firstSide)
{
    const Ref<BattleCamera> camera = firstSide ? m_FirstCamera : m_SecondCamera;
    const Ref<NuvroEngine::Animator> animator = camera != nullptr ? camera->m_Animator : nullptr;
    if (animator != nullptr)
    {
        animator->Play(System::String::New(kAccessoryReturnState));
        // Play takes effect when the animator next updates. Asking at once whether it is playing
        // could still give the answer for the previous state and end the wait too early.
        co_yield nullptr;
        co_yield nullptr;
        while (Core::AnimatorHelper::IsPlaying(animator))
            co_yield nullptr;
        // The camera is given back to the figure before the fade, because the saved hash names a
        // state from before the accessory controller was put in.
        GiveCameraToFigure(camera, firstSide ? m_FirstFigure : m_SecondFigure);
        animator->CrossFade(m_SavedStateHash, kCameraReturnFade);
    }
    // Reached without an animator too, so the other player is told and the battle resumes even
    // when there was no shot to return from.
    if (SwapsInOnlineBattle())
        if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
        {
            connection->NotifyState(0, 5);
            while (connection->AnyPlayerWaiting())
                co_yield nullptr;
        }
    Resume();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::SwapCueWait, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "SwapCueWait")
{
    using Game::Battle::SwapCueWait;
    // The helper it listens on, and which holds its handler: a cycle the collector must see.
    c.Field("helper", &SwapCueWait::m_Helper, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("OnSoundEvent", &SwapCueWait::OnSoundEvent);
}
