/*
 * Turns repeated use of one ability into smaller amounts. The sides' finished-ability and
 * finished-stage events lead to RecordUse, which updates that side's pair of last id and count and
 * then raises the change event. The reducing methods go the other way: GetReduction matches the
 * figure and ability against those pairs, FindStep turns the count into a settings step, and
 * ReduceInt and ReduceFloat apply its fraction. A tracker must be constructed through ctor, which
 * subscribes it and makes it the shared instance; Dispose undoes both.
 */
#include "Game/Battle/Penalty/RepeatUseTracker.h"

#include <algorithm>

#include "Game/Abilities/AmountRounding.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::Abilities
{
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<RepeatUseTracker> s_RepeatUseTracker;

using FinishedHandler = ScriptRuntime::Delegate<void(Ref<ActionManager>, Ref<RepeatUseTracker::Stats>, Ref<AbilityDefinition>)>;
using StageHandler = ScriptRuntime::Delegate<void(Ref<AbilityDefinition>, Ref<RepeatUseTracker::Stats>)>;

// The stats of the side's active figure, none while figures are being swapped.
Ref<RepeatUseTracker::Stats> ActiveStats(const Ref<Game::Battle::BattleFigure>& figure)
{
    return figure.Get() != nullptr ? figure->Stats() : nullptr;
}
} // namespace

Ref<RepeatUseTracker> RepeatUseTracker::Instance()
{
    return Ref<RepeatUseTracker>(s_RepeatUseTracker.Get());
}

void RepeatUseTracker::ResetStatics()
{
    s_RepeatUseTracker.Clear();
}

Ref<RepeatPenaltyStep> RepeatUseTracker::FindStep(int32_t count)
{
    // Read from the current settings at each call, so changed steps take effect on the next
    // lookup.
    const Game::Battle::BattleTuning::PenaltyStepList steps = Game::Battle::BattleTuning::Current().RepeatPenaltySteps();
    Ref<RepeatPenaltyStep> reached;
    if (steps.Get() == nullptr)
        return reached;
    // The loop does not stop at the first match, so a later entry replaces an earlier one. With
    // steps 2 and then 4, a count of 5 gives the step for 4; listed the other way round it gives
    // the step for 2.
    for (const Ref<RepeatPenaltyStep>& step : *steps.Get())
        if (step.Get() != nullptr && step->Uses <= count)
            reached = step;
    return reached;
}

Ref<RepeatUseTracker> RepeatUseTracker::Create(Ref<BattleManager> battle)
{
    Ref<RepeatUseTracker> tracker = ScriptRuntime::New<RepeatUseTracker>();
    // The fields have no initialisers, so the object is not usable until ctor has run.
    tracker->ctor(std::move(battle));
    return tracker;
}

void RepeatUseTracker::ctor(Ref<BattleManager> battle)
{
    m_Battle = std::move(battle);
    m_FirstLastId = 0;
    m_FirstCount = 0;
    m_SecondLastId = 0;
    m_SecondCount = 0;
    if (m_Battle.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Subscribe(m_Battle->FirstSideActions().Get());
    Subscribe(m_Battle->SecondSideActions().Get());
    m_Battle->add_TearingDown(Game::Battle::BattleEvent<>::Handler(this, &RepeatUseTracker::Dispose));
    // Comes last: a null battle or side throws above, and the previous instance then stays in
    // place.
    s_RepeatUseTracker.Set(Ref<RepeatUseTracker>(this));
}

void RepeatUseTracker::Subscribe(ActionManager* side)
{
    if (side == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    side->add_AbilityExecuted(FinishedHandler(this, &RepeatUseTracker::OnAbilityFinished));
    side->add_StageFinished(StageHandler(this, &RepeatUseTracker::OnStageFinished));
}

void RepeatUseTracker::Unsubscribe(ActionManager* side)
{
    if (side == nullptr)
        return;
    // The handler is built afresh from the same object and method, which is what matches it to the
    // one added in Subscribe.
    side->remove_AbilityExecuted(FinishedHandler(this, &RepeatUseTracker::OnAbilityFinished));
    side->remove_StageFinished(StageHandler(this, &RepeatUseTracker::OnStageFinished));
}

void RepeatUseTracker::Dispose()
{
    // The battle and the streaks are kept, so a disposed tracker still reports its last counts.
    if (m_Battle.Get() != nullptr)
    {
        Unsubscribe(m_Battle->FirstSideActions().Get());
        Unsubscribe(m_Battle->SecondSideActions().Get());
        m_Battle->remove_TearingDown(Game::Battle::BattleEvent<>::Handler(this, &RepeatUseTracker::Dispose));
    }
    // A newer battle's tracker may already be the instance, and disposing an older one must not
    // clear it.
    if (Instance().Get() == this)
        s_RepeatUseTracker.Clear();
}

void RepeatUseTracker::OnAbilityFinished(Ref<ActionManager>, Ref<Stats> user, Ref<AbilityDefinition> ability)
{
    // Staged abilities are left to the stage event; the two handlers test opposite conditions, so
    // one use is not counted by both.
    if (ability.Get() != nullptr && !ability->IsStaged())
        RecordUse(ability, user);
}

void RepeatUseTracker::OnStageFinished(Ref<AbilityDefinition> ability, Ref<Stats> user)
{
    if (ability.Get() != nullptr && ability->IsStaged())
        RecordUse(ability, user);
}

void RepeatUseTracker::RecordUse(const Ref<AbilityDefinition>& ability, const Ref<Stats>& user)
{
    const int32_t id = ability->get_ValueB();
    // Returns before the change event as well, so listeners hear nothing of this ability.
    if (id == kUncountedAbilityId)
        return;
    int32_t* lastId = nullptr;
    int32_t* count = nullptr;
    ActionManager* side = nullptr;
    // The null test is needed because a side without a figure also yields null stats, and a null
    // user would otherwise match it.
    if (user.Get() != nullptr && user.Get() == ActiveStats(m_Battle->FirstFigure()).Get())
    {
        lastId = &m_FirstLastId;
        count = &m_FirstCount;
        side = m_Battle->FirstSideActions().Get();
    }
    else if (user.Get() != nullptr && user.Get() == ActiveStats(m_Battle->SecondFigure()).Get())
    {
        lastId = &m_SecondLastId;
        count = &m_SecondCount;
        side = m_Battle->SecondSideActions().Get();
    }
    else
        return;

    // A count still above 0 on a limited ability means its round is unfinished. With a limit of 3,
    // uses 1 and 2 hold the streak; the third puts the count back to 0 before the event and so
    // adds one to it.
    const int32_t uses = side != nullptr ? side->GetUseCount(user, ability) : 0;
    const int32_t limit = ability->UseLimit();
    // Taken before the stored id is overwritten below.
    const bool same = id == *lastId;
    if (uses != 0 && limit != 0)
    {
        // Part-way through a use-limited ability's counted uses: the streak holds.
        if (!same)
        {
            *lastId = id;
            *count = 0;
        }
    }
    else if (same && ability->Diminishes())
        ++*count;
    else
    {
        *lastId = id;
        *count = ability->Diminishes() ? 1 : 0;
    }
    // Also raised when the streak was merely held, so a listener cannot take it as proof of a
    // changed count.
    m_Changed.Invoke();
}

float RepeatUseTracker::GetReduction(Ref<Stats> stats, Ref<AbilityDefinition> ability)
{
    if (ability.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Only the id is swapped for the partner's; whether the ability diminishes is still asked of
    // the ability passed in.
    int32_t id = ability->get_ValueB();
    if (id == kUncountedAbilityId)
        id = kPartnerAbilityId;
    int32_t count = 0;
    if (stats.Get() != nullptr && stats.Get() == ActiveStats(m_Battle->FirstFigure()).Get() && id == m_FirstLastId)
        count = m_FirstCount;
    else if (stats.Get() != nullptr && stats.Get() == ActiveStats(m_Battle->SecondFigure()).Get() && id == m_SecondLastId)
        count = m_SecondCount;
    else
        return 0.0f;
    // A count of 0 does not settle this by itself, since a step whose uses are 0 would match it.
    if (!ability->Diminishes())
        return 0.0f;
    Ref<RepeatPenaltyStep> step = FindStep(count);
    return step.Get() != nullptr ? step->Reduction : 0.0f;
}

int32_t RepeatUseTracker::ReduceInt(int32_t amount, Ref<Stats> stats, Ref<AbilityDefinition> ability, int32_t step, int32_t minimum)
{
    const float reduction = GetReduction(std::move(stats), std::move(ability));
    // With a reduction of 0.1, 10 becomes 9, but 3 becomes 2.7 and rounds back to 3, which the
    // next test catches.
    const int32_t reduced = NuvroEngine::Mathf::Max(minimum, NearestAmount((1.0f - reduction) * float(amount)));
    // The amount can also be unchanged because the minimum held it there; the result is then the
    // minimum again.
    if (amount >= 1 && reduction > 0.0f && reduced == amount)
        return int32_t(std::max<int64_t>(minimum, int64_t(amount) - step));
    return reduced;
}

float RepeatUseTracker::ReduceFloat(Ref<Stats> stats, Ref<AbilityDefinition> ability, float amount, float step, float minimum)
{
    const float reduction = GetReduction(std::move(stats), std::move(ability));
    const float reduced = NuvroEngine::Mathf::Max(minimum, (1.0f - reduction) * amount);
    // Compared approximately because a tiny fraction can vanish in float: 10 reduced by 1e-9 is
    // still 10, and a step of 0.5 makes it 9.5.
    if (amount > 0.0f && reduction > 0.0f && NuvroEngine::Mathf::Approximately(reduced, amount))
        return NuvroEngine::Mathf::Max(minimum, reduced - step);
    return reduced;
}
} // namespace Game::Abilities

namespace
{
void TraverseRepeatUseTracker(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The event's handlers refer to script objects and the event is not among the fields
    // registered below, so its references are reported to the visitor here.
    static_cast<Game::Abilities::RepeatUseTracker*>(object)->m_Changed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::RepeatUseTracker, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "RepeatUseTracker")
{
    using Game::Abilities::RepeatUseTracker;
    c.Traverse(&TraverseRepeatUseTracker);
    c.Field("battle", &RepeatUseTracker::m_Battle);
    c.Field("firstLastId", &RepeatUseTracker::m_FirstLastId);
    c.Field("firstCount", &RepeatUseTracker::m_FirstCount);
    c.Field("secondLastId", &RepeatUseTracker::m_SecondLastId);
    c.Field("secondCount", &RepeatUseTracker::m_SecondCount);
    c.Method("Dispose", &RepeatUseTracker::Dispose);
    c.Method("OnAbilityFinished", &RepeatUseTracker::OnAbilityFinished);
    c.Method("OnStageFinished", &RepeatUseTracker::OnStageFinished);
    c.Method("GetReduction", &RepeatUseTracker::GetReduction);
    c.Method("ReduceInt", &RepeatUseTracker::ReduceInt);
    c.Method("ReduceFloat", &RepeatUseTracker::ReduceFloat);
    c.Method("FindStep", &RepeatUseTracker::FindStep);
}
