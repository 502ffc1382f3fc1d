// A sustained ability's run on the side's action manager: the sustain bar takes the
// place of the meter and drains each frame, the behaviour steps at each tick of the
// current phase, phases follow each other by time, and the sustain ends when the bar is
// empty, when the target is knocked out (the rest of the bar goes back to the meter) or
// when the figure is interrupted (the meter is emptied).

#include "Game/Battle/ActionManager.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
namespace
{
// Runs a sustained ability frame by frame: BeginSustain sets the state up, SustainFrame advances
// the timers and drains the bar, and FinishSustain closes the run. Two flags carry the state.
// m_IsSustaining says that the sustain still acts, and m_SustainRunning says that its closing work
// is still due, so code that clears just the first leaves FinishSustain to the next frame.
// Offline, SustainTick, NextSustainPhase and EndSustain are called directly with seed -1. In an
// online battle the first side sends its decisions through SyncSustain and applies them with the
// seed of the accepted request.
ActionManager::StatusTest s_RosterBlockingTest = nullptr;

void ShowBar(const ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent>& bar, bool shown)
{
    if (bar != nullptr)
        bar->gameObject()->SetActive(shown);
}

bool SustainOnline()
{
    // A battle without a setup counts as offline, so its sustain decides locally.
    ScriptRuntime::Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

bool SustainBattlePaused()
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr && battle->IsPaused();
}

ScriptRuntime::Ref<System::String> EndStateOf(const Game::Abilities::AbilityDefinition& ability)
{
    const ScriptRuntime::Ref<System::String>& state = ability.AnimationState();
    return System::String::New((System::String::Utf8Of(state)) + ActionManager::kEndStateSuffix);
}

// Saves the generator and seeds it when a seed is given; puts the state back when done.
class SeededDraws
{
public:
    // A seed of -1 means that none was given and leaves the generator running on. The initialiser
    // saves the state before InitState replaces it; in the other order the saved state would
    // already be the seeded one.
    explicit SeededDraws(int32_t seed) : m_Seeded(seed != -1), m_Saved(NuvroEngine::Random::state())
    {
        if (m_Seeded)
            NuvroEngine::Random::InitState(seed);
    }
    ~SeededDraws()
    {
        // Unseeded draws have to stay consumed: putting the state back for them would hand the
        // same values out again.
        if (m_Seeded)
            NuvroEngine::Random::set_state(m_Saved);
    }
    // A copy would put the saved state back a second time and undo draws made in between.
    SeededDraws(const SeededDraws&) = delete;
    SeededDraws& operator=(const SeededDraws&) = delete;

private:
    bool m_Seeded;
    NuvroEngine::Random::State m_Saved;
};
} // namespace

// The test is a single static hook shared by both sides; null means that no status blocks the
// roster.
void ActionManager::SetRosterBlockingTest(StatusTest test)
{
    s_RosterBlockingTest = test;
}

bool ActionManager::HasRosterBlockingStatus() const
{
    if (s_RosterBlockingTest == nullptr)
        return false;
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *m_ActiveStatuses.Get())
        if (status != nullptr && s_RosterBlockingTest(*status.Get()))
            return true;
    return false;
}

// Asks the battle which manager it holds for the first side, whereas the online decisions read the
// m_IsFirstSide flag.
bool ActionManager::IsFirstSideManager() const
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr && battle->FirstSideActions().Get() == this;
}

ScriptRuntime::Ref<TeamRoster> ActionManager::SideRoster() const
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return nullptr;
    // A manager that is not the battle's first one is taken for the second without a further
    // check.
    return battle->FirstSideActions().Get() == this ? battle->m_FirstRoster : battle->m_SecondRoster;
}

// Only stores the report; SustainFrame, or the charge loop in Act, acts on it at its next pass. A
// report whose interrupted flag is false is stored too, but leaves the handler in place.
void ActionManager::OnInterrupted(ScriptRuntime::Ref<InterruptInfo> info)
{
    // The first interruption is the one the action answers; the record is not heard again.
    if (info != nullptr && info->interrupted && m_Figure != nullptr && m_Figure->Stats() != nullptr)
        m_Figure->Stats()->remove_Interrupted(Game::Figures::FigureStats::InterruptHandler(this, &ActionManager::OnInterrupted));
    m_Interrupt = std::move(info);
}

// The phases are checked before anything is changed, so a refused call leaves the manager's state
// as it was.
void ActionManager::BeginSustain(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, float drainRate, ScriptRuntime::Ref<SustainPhaseList> phases,
                                 ScriptRuntime::Ref<SustainedBehaviour> behaviour)
{
    if (phases == nullptr || phases->Count() == 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "A sustained ability needs at least one phase.");
    m_IsSustaining = true;
    m_SustainRunning = true;
    m_SustainEndPending = false;
    m_SustainedAbility = std::move(ability);
    m_SustainDrainRate = drainRate;
    m_SustainPhases = std::move(phases);
    // A report left over from an earlier action would end this sustain on its first frame.
    m_Interrupt = nullptr;
    if (IsFirstSideManager())
        if (ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance(); player != nullptr)
            player->AddUnlock(kSustainingKey);
    ScriptRuntime::Ref<Game::Figures::FigureStats> record = m_Figure != nullptr ? m_Figure->Stats() : nullptr;
    // The bonus counts only when the figure's record also has the ability unlocked.
    const bool uninterruptible = record != nullptr && BonusKindOf(*m_SustainedAbility.Get()) == kUninterruptibleBonus && record->IsAbilityUnlocked(m_SustainedAbility);
    // Comes before the started event, because that event passes on the m_InterruptSource set here.
    WatchInterrupts(record, uninterruptible);
    m_SustainStarted.Invoke(m_SustainedAbility, m_InterruptSource);
    if (m_SustainedAbility != nullptr)
        PlayChargeSounds(*m_SustainedAbility.Get());
    // The sustain gets the whole width the meter has now: a meter at 102 drained by 10 a second
    // lasts 10.2 s.
    if (m_SustainBar != nullptr && m_MeterBar != nullptr)
        m_SustainBar->SetValue(m_MeterBar->Value());
    ShowBar(m_SustainBar, true);
    ShowBar(m_MeterBar, false);
    m_PhaseIndex = 0;
    m_Phase = (*m_SustainPhases.Get())[0];
    m_SustainBehaviour = std::move(behaviour);
    // The tick timer does start at 0, so the first step waits a full interval. The phase timer has
    // a head start: with an interval of 0.5 and a duration of 1, the first change of phase is due
    // after 0.5 s, while later phases get their full duration.
    m_TickTimer = 0.0f;
    // The first phase starts with its timer at the tick interval, not at 0.
    m_PhaseTimer = m_Phase->tickInterval;
    m_SustainRoster = SideRoster();
    // Nothing would ever step or end a sustain without a behaviour: it ends at once.
    if (m_SustainBehaviour == nullptr)
    {
        // EndSustain swaps the bars and FinishSustain sends the ended event; calling both closes
        // the run inside this call instead of on the next frame.
        EndSustain(-1);
        FinishSustain();
    }
}

// The endings are looked at before the pause and the disabled state, so a sustain can still close
// while the battle is paused. After them come the animation, the tick, the phase and the drain,
// and a return at one stage skips the later ones for that frame.
void ActionManager::SustainFrame()
{
    if (!m_SustainRunning)
        return;
    // A decision applied elsewhere (the peer's end, a knock-out) has stopped the sustain.
    if (!m_IsSustaining)
    {
        FinishSustain();
        return;
    }
    if (m_Interrupt != nullptr && m_Interrupt->interrupted)
    {
        // FinishSustain finds the same report in m_Interrupt and brings the meter bar back at 0.
        m_IsSustaining = false;
        ShowBar(m_SustainBar, false);
        FinishSustain();
        return;
    }
    if (SustainBattlePaused() || m_IsDisabled)
        return;
    // Checked again on each frame that gets this far, so input opened elsewhere during the sustain
    // is closed again.
    if (m_SustainRoster != nullptr && m_SustainRoster->AcceptsInput())
        m_SustainRoster->SetAcceptsInput(false);
    // The ability's state plays from idle; while it plays, the sustain waits for it.
    const ScriptRuntime::Ref<System::String>& state = m_SustainedAbility != nullptr ? m_SustainedAbility->AnimationState() : nullptr;
    if (m_Figure != nullptr && m_Figure->m_Animator != nullptr && state != nullptr && state->Length() > 0)
    {
        if (Core::AnimatorHelper::IsInState(m_Figure->m_Animator, System::String::New(kIdleStateName)))
            m_Figure->PlayState(state, false, 0.0f);
        if (Core::AnimatorHelper::IsInState(m_Figure->m_Animator, state))
            return;
    }
    // The values from before this frame's changes travel with an online request, so that a refusal
    // can put them back.
    const float prevTick = m_TickTimer;
    const float prevPhase = m_PhaseTimer;
    const float sustainWidth = m_SustainBar != nullptr ? m_SustainBar->Value() : 0.0f;
    const bool online = SustainOnline();
    const float delta = DeltaTime();
    m_TickTimer += delta;
    if (m_TickTimer >= m_Phase->tickInterval)
    {
        // The excess is dropped, not carried over: with frames of 0.05 s an interval of 0.12 gives
        // a step every 0.15 s.
        m_TickTimer = 0.0f;
        if (online)
        {
            if (m_IsFirstSide)
                StartCoroutine(SyncSustain(SustainDecision::Tick, prevTick, prevPhase, sustainWidth));
        }
        else
        {
            // A knock-out clears m_IsSustaining and is closed right here. A failed step only sets
            // m_Interrupt; the frame then stops before its drain, and the next one handles the
            // report.
            SustainTick(-1);
            if (!m_IsSustaining)
            {
                FinishSustain();
                return;
            }
            if (m_Interrupt != nullptr && m_Interrupt->interrupted)
                return;
        }
    }
    // The last phase has no end, so its duration is not read and its timer stands still.
    if (m_PhaseIndex < m_SustainPhases->Count() - 1)
    {
        m_PhaseTimer += delta;
        if (m_PhaseTimer >= m_Phase->duration)
        {
            m_PhaseTimer = 0.0f;
            if (!online)
                NextSustainPhase(-1);
            else if (m_IsFirstSide)
                StartCoroutine(SyncSustain(SustainDecision::Phase, prevTick, prevPhase, sustainWidth));
        }
    }
    if (m_SustainBar == nullptr)
        return;
    // With rate 10, speed modifier 4, multiplier 1 and factor 1 the drain is (10 - 4) * (2 - 1) =
    // 6 a second, or 0.3 in a frame of 0.05 s. A multiplier of 2 stops the drain, and one below 1
    // speeds it up.
    const float drainFactor = m_Figure != nullptr && m_Figure->Stats() != nullptr ? m_Figure->Stats()->DrainFactor : 1.0f;
    m_SustainBar->SetValue(m_SustainBar->Value() -
                           (m_SustainDrainRate - static_cast<float>(m_SpeedModifier)) * (2.0f - m_FillSpeedMultiplier) * delta * drainFactor);
    if (m_SustainBar->Value() <= 0.0f)
    {
        if (!online)
        {
            EndSustain(-1);
            FinishSustain();
        }
        else if (m_IsFirstSide && !m_SustainEndPending)
        {
            // One end at a time: the bar stays empty on the frames until the peer answers.
            StartCoroutine(SyncSustain(SustainDecision::End, prevTick, prevPhase, sustainWidth));
        }
    }
}

// Sends one decision, waits for the answer over as many frames as it takes, and then either
// applies the decision with the answer's seed or puts the caller's earlier values back.
ScriptRuntime::IEnumerator ActionManager::SyncSustain(SustainDecision decision, float prevTick, float prevPhase, float sustainWidth)
{
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    ScriptRuntime::Ref<Game::Online::PendingNetAction> request;
    if (connection != nullptr)
    {
        const ScriptRuntime::Ref<Game::Figures::FigureStats> record = m_Figure != nullptr ? m_Figure->Stats() : nullptr;
        switch (decision)
        {
        case SustainDecision::Tick: request = connection->SendSustainTick(record != nullptr ? record->Value() : 0, ProcessTickCount()); break;
        case SustainDecision::Phase: request = connection->SendSustainPhase(ProcessTickCount()); break;
        case SustainDecision::End: request = connection->SendSustainEnd(ProcessTickCount()); break;
        }
    }
    // Nothing would ever answer: the sustain ends here rather than deciding again forever.
    if (request == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New(kMissingSustainRequestText));
        // The next SustainFrame finds m_IsSustaining cleared and runs FinishSustain.
        if (m_IsSustaining)
            EndSustain(-1);
        co_return;
    }
    if (decision == SustainDecision::End)
        m_SustainEndPending = true;
    while (request->pending)
        co_yield nullptr;
    // Cleared before the answer is read, so that a refused end can be asked for again.
    if (decision == SustainDecision::End)
        m_SustainEndPending = false;
    if (!request->accepted)
    {
        // Putting the values back makes the decision come up again by itself: a tick timer
        // returned to 0.48 passes an interval of 0.5 on the next frame of 0.05 s.
        m_TickTimer = prevTick;
        m_PhaseTimer = prevPhase;
        if (m_SustainBar != nullptr)
            m_SustainBar->SetValue(sustainWidth);
        co_return;
    }
    switch (decision)
    {
    case SustainDecision::Tick: SustainTick(request->seed); break;
    case SustainDecision::Phase: NextSustainPhase(request->seed); break;
    case SustainDecision::End: EndSustain(request->seed); break;
    }
}

// Closes the run after an ending of either kind. After an ordinary end or a knock-out the bars are
// already swapped, so only an interruption goes past the check on m_Interrupt.
void ActionManager::FinishSustain()
{
    m_SustainRunning = false;
    if (IsFirstSideManager())
        if (ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance(); player != nullptr)
            player->RemoveUnlock(kSustainingKey);
    StopWatchingInterrupts();
    m_SustainEnded.Invoke(m_SustainedAbility, m_InterruptSource);
    if (m_Interrupt == nullptr || !m_Interrupt->interrupted)
        return;
    if (!m_Interrupt->keepPose && m_Figure != nullptr)
        m_Figure->PlayState(System::String::New(kIdleStateName), false, 0.0f);
    if (!SustainBattlePaused() && !HasRosterBlockingStatus() && m_SustainRoster != nullptr)
        m_SustainRoster->SetAcceptsInput(true);
    ShowBar(m_MeterBar, true);
    if (m_MeterBar != nullptr)
        m_MeterBar->SetValue(0.0f);
    RaiseMeterChanged();
}

void ActionManager::SustainTick(int32_t seed)
{
    bool stepped = false;
    {
        // The inner block puts the generator back as soon as the step is done, so the knock-out
        // handling below does not run on the seed.
        SeededDraws draws(seed);
        stepped = m_SustainBehaviour != nullptr && m_SustainBehaviour->SustainStep(m_Phase);
    }
    if (!stepped)
    {
        // A failed step takes the same way out as an interruption: the figure returns to idle and
        // the meter is emptied.
        ScriptRuntime::Ref<InterruptInfo> failed = ScriptRuntime::New<InterruptInfo>();
        failed->interrupted = true;
        failed->keepPose = false;
        m_Interrupt = failed;
        return;
    }
    ScriptRuntime::Ref<Game::Figures::FigureStats> target = m_SustainBehaviour->TargetRecord();
    if (target == nullptr || target->Health() > 0)
        return;
    // The target is knocked out: what is left of the sustain goes back to the meter. The
    // roster's input stays off here; the next figure's arrival gives it back.
    m_IsSustaining = false;
    ShowBar(m_MeterBar, true);
    if (m_MeterBar != nullptr && m_SustainBar != nullptr)
        m_MeterBar->SetValue(m_SustainBar->Value());
    RaiseMeterChanged();
    ShowBar(m_SustainBar, false);
    if (m_Figure != nullptr && m_SustainedAbility != nullptr)
        m_Figure->PlayState(EndStateOf(*m_SustainedAbility.Get()), true, 0.0f);
}

void ActionManager::NextSustainPhase(int32_t seed)
{
    SeededDraws draws(seed);
    const int32_t last = m_SustainPhases->Count() - 1;
    // Keeps the index inside the list even when an online answer arrives late: with three phases 1
    // becomes 2, and 2 stays 2.
    m_PhaseIndex = m_PhaseIndex + 1 > last ? last : (m_PhaseIndex + 1 < 0 ? 0 : m_PhaseIndex + 1);
    m_Phase = (*m_SustainPhases.Get())[m_PhaseIndex];
}

// Leaves m_SustainRunning set, so FinishSustain still has to follow, from the caller or from the
// next SustainFrame.
void ActionManager::EndSustain(int32_t seed)
{
    SeededDraws draws(seed);
    if (m_SustainBar != nullptr)
        m_SustainBar->SetValue(0.0f);
    ShowBar(m_SustainBar, false);
    ShowBar(m_MeterBar, true);
    if (m_MeterBar != nullptr)
        m_MeterBar->SetValue(0.0f);
    RaiseMeterChanged();
    m_IsSustaining = false;
    if (m_Figure != nullptr && m_SustainedAbility != nullptr)
        m_Figure->PlayState(EndStateOf(*m_SustainedAbility.Get()), true, 0.0f);
    if (!HasRosterBlockingStatus())
        if (ScriptRuntime::Ref<TeamRoster> roster = SideRoster(); roster != nullptr)
            roster->SetAcceptsInput(true);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::InterruptInfo, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "InterruptInfo")
{
    using Game::Battle::InterruptInfo;
    c.Field("interrupted", &InterruptInfo::interrupted);
    c.Field("keepPose", &InterruptInfo::keepPose);
}

NUVRO_SCRIPT_CLASS(Game::Battle::SustainedBehaviour, Game::Battle::ActionBehaviour, "Game.Battle.dll", "Game.Battle", "SustainedBehaviour") {}
